#include "game/board/columns.h"

#include "game/game.h"

namespace game {

namespace {

// A tile whose frame cycle is turned by k (taken modulo the number of turned cycles), so that
// tiles numbered one after another along a line seem to flow.
Entity highlight_tile(const std::vector<Frames>& rotations, double x, double y, std::int64_t k) {
  const Frames& r =
      rotations[static_cast<std::size_t>(floor_mod(k, static_cast<std::int64_t>(rotations.size())))];
  return ecs::entity({with(c_position, x, y), with(c_sprite, r->front()),
                      with(c_animation_cycle, r, 1000.0),
                      with(c_transform, &game_pos_to_screen_pos_x), with(c_offset, -20.0)});
}

}  // namespace

Entity spawn_highlight_tile_x(Game& g, double x, double y, std::int64_t k) {
  return highlight_tile(g.tables.highlight_frames_rotations, x, y, k);
}

Entity spawn_red_highlight_tile_x(Game& g, double x, double y, std::int64_t k) {
  return highlight_tile(g.tables.red_highlight_frames_rotations, x, y, k);
}

Entity spawn_blue_highlight_tile_x(Game& g, double x, double y, std::int64_t k) {
  return highlight_tile(g.tables.blue_highlight_frames_rotations, x, y, k);
}

}  // namespace game

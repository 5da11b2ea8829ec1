#include "game/board/health_markers.h"

#include <cmath>

#include "assets/images.h"
#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/game.h"
#include "game/world/positions.h"

namespace game {

namespace {

constexpr double health_marker_x_offset = 2.0;
constexpr double health_marker_y_offset = -1.6;
constexpr double health_marker_spacing = 9.0 / 16.0;
constexpr double health_marker_duration = 200.0;
constexpr double parked_x = -3.0;

enum class MarkerKind { full, empty };

// A filled heart lies on top of the outline in its slot.  The outlines are opaque, and at equal
// depth the pool's older entities would be drawn last, so the filled hearts are raised a little.
constexpr double full_marker_depth_offset = 0.01;

Entity create_health_marker_entity(MarkerKind kind) {
  const bool full = kind == MarkerKind::full;
  Entity e = ecs::entity({with(c_position, parked_x, health_marker_y_offset),
                          with(c_sprite, Sprite(sprite_x(full ? assets::small_heart_health_bar_img
                                                              : assets::small_heart_empty_img))),
                          with(c_transform, Transform(game_pos_to_screen_pos_x))});
  if (full) ecs::add_component(e, c_offset, full_marker_depth_offset);
  return e;
}

double slot_x(int k) {
  return health_marker_x_offset + (k - 1) * health_marker_spacing;
}

// Brings one row up to date with n (the health or the cap): missing slots are fetched from the
// pool, hearts glide to their slots (filled ones hop on arrival) or away to the parking place.
void update_row(Game& g, std::optional<std::map<int, Entity>>& row, PoolType type, double n,
                bool hop_on_arrival) {
  if (!row) row.emplace();
  const int have = static_cast<int>(row->size());
  const double wanted = std::floor(n);
  for (int k = have + 1; k <= wanted; ++k) (*row)[k] = get_pool_entity(g.pool, type);
  for (const auto& [k, marker] : *row) {
    if (!marker || !ecs::entity_has_component_p(marker, c_position)) continue;
    const double x = get_position(marker)->x;
    if (k <= n && x != slot_x(k)) {
      DuremePtr move = move_x(g, marker, health_marker_duration, slot_x(k), health_marker_y_offset);
      start_x(hop_on_arrival ? sequentially(g, {move, hop_x(g, marker)}) : move);
    } else if (k > n && x != parked_x) {
      start_x(move_x(g, marker, health_marker_duration, parked_x, health_marker_y_offset));
    }
  }
}

}  // namespace

Entity create_full_marker(Game&) {
  return create_health_marker_entity(MarkerKind::full);
}

Entity create_empty_marker(Game&) {
  return create_health_marker_entity(MarkerKind::empty);
}

void reset_health_marker_entity(Game&, const Entity& marker) {
  set_position(marker, parked_x, health_marker_y_offset);
}

void init_health_markers(Game& g) {
  g.board.full_health_markers.emplace();
  g.board.empty_health_markers.emplace();
}

void update_full_health_markers(Game& g) {
  const Entity& p = g.the_player;
  if (!p || !ecs::entity_has_component_p(p, c_health)) return;
  update_row(g, g.board.full_health_markers, PoolType::full_health,
             ecs::entity_component(p, c_health), true);
}

void update_empty_health_markers(Game& g) {
  const Entity& p = g.the_player;
  if (!p || !ecs::entity_has_component_p(p, c_health_cap)) return;
  update_row(g, g.board.empty_health_markers, PoolType::empty_health,
             ecs::entity_component(p, c_health_cap), false);
}

}  // namespace game

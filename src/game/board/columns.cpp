/*
 * Builds columns, singly or in random runs, and the animated highlight tiles. spawn_column_runs_x
 * draws a start, a step and a length for each run and hands them to spawn_column_run_x, which
 * walks from cell to cell and calls spawn_column_x where a column fits. The draws come from
 * g.rules, so adding, dropping or reordering one changes what the same random sequence builds.
 */
#include "game/board/columns.h"

#include <algorithm>
#include <stdexcept>

#include "game/board/occupancy.h"
#include "game/game.h"

namespace game {

namespace {

// A tile whose frame cycle is turned by k (taken modulo the number of turned cycles), so that
// tiles numbered one after another along a line seem to flow.
Entity highlight_tile(const std::vector<Frames>& rotations, double x, double y, std::int64_t k) {
  // With 4 turned cycles, k = 6 picks cycle 2. Neither rotations nor the picked cycle may be
  // empty.
  const Frames& r = rotations[static_cast<std::size_t>(
      floor_mod(k, static_cast<std::int64_t>(rotations.size())))];
  return ecs::entity({with(c_position, x, y), with(c_sprite, r->front()),
                      with(c_animation_cycle, r, 1000.0),
                      with(c_transform, &game_pos_to_screen_pos_x), with(c_offset, -20.0)});
}

}  // namespace

Entity spawn_column_x(Game& g, double x, double y, double health) {
  const std::vector<Sprite>& looks = g.tables.column_sprites;
  const double last = static_cast<double>(looks.size()) - 1;
  // Health 1 picks the first look and each further point the next, clamped at both ends: with 3
  // looks, health 2.5 gives index 1 and health 10 gives index 2. The table must hold at least one
  // look.
  const auto index = static_cast<std::size_t>(std::max(0.0, std::min(health - 1, last)));
  return ecs::entity(
      {with(c_position, x, y), with(c_board_position, x, y), with(c_sprite, looks[index]),
       with(c_transform, Transform(game_pos_to_screen_pos_x)), with(c_health, health),
       with(t_impassable), with(t_blocking), with(t_column), with(c_health_sprite_map, looks, 3),
       with(c_valence, 1.0), with(c_defense, make_combat_data_x(0, 0, 0.75))});
}

std::vector<Entity> spawn_column_run_x(Game& g, int x, int y, PointFunction step, int n,
                                       const CellPredicate& pred) {
  std::vector<Entity> created;
  Point p{x, y};
  // Counts from n down to 0, so n + 1 cells are tried: n = 2 tries three. A cell that fails the
  // test is skipped and the run goes on past it.
  for (int k = n; k >= 0; --k) {
    const Point next = step(p);
    // The board test comes first, so the occupancy lookup and pred only see cells on the board. An
    // empty pred accepts them all.
    if (point_on_board_p(p.x, p.y) && living_thing_at(g, p.x, p.y).none() &&
        (!pred || pred(p.x, p.y))) {
      const double health = 1 + static_cast<double>(g.rules.random_integer(2));
      created.push_back(spawn_column_x(g, p.x, p.y, health));
    }
    p = next;
  }
  return created;
}

std::vector<Entity> spawn_column_runs_x(Game& g, int n, const CellPredicate& pred) {
  if (n < 1)
    throw std::invalid_argument("The number of column runs to choose from must be at least 1.");
  std::vector<Entity> created;
  // Gives 5 to n + 4 runs: n = 3 makes 5, 6 or 7.
  const std::int64_t runs = 5 + g.rules.random_integer(n);
  for (std::int64_t i = 0; i < runs; ++i) {
    const int x = static_cast<int>(g.rules.random_integer(board_size));
    const int y = static_cast<int>(g.rules.random_integer(board_size));
    const PointFunction step =
        point_functions_x[static_cast<std::size_t>(g.rules.random_integer(4))];
    // m is 2 to 6, so a run tries 3 to 7 cells.
    const int m = 2 + static_cast<int>(g.rules.random_integer(5));
    const std::vector<Entity> run = spawn_column_run_x(g, x, y, step, m, pred);
    created.insert(created.end(), run.begin(), run.end());
  }
  return created;
}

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

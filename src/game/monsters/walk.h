#pragma once
// Read-only walks over the living things (entities with a board position and health), in the
// system's order, for the monsters' own queries.  The callback must not change any system's
// membership.  Main thread only.
#include "ecs/system.h"
#include "game/game.h"
#include "game/monsters/monster.h"

namespace game {

// f(entity, board position, health) for every member of living-on-board.
template <class F>
void for_each_living(Game& g, F&& f) {
  ecs::system_for_each_entity_x(
      [&](const Entity& e, PosRef& p, double& h) {
        f(e, *p, h);
        return ecs::WalkResult::next;
      },
      g.sys.living_on_board);
}

// The shared grid, reset, with the cell of every living thing that keep(entity) accepts
// forbidden.
template <class Keep>
ecs::Grid& grid_forbidding(Game& g, Keep&& keep) {
  ecs::Grid& grid = g.monsters.pathfinding_grid;
  ecs::grid_reset(grid);
  for_each_living(g, [&](const Entity& e, const Pos& p, double) {
    if (!keep(e)) return;
    const int x = cell_coordinate(p.x), y = cell_coordinate(p.y);
    if (ecs::grid_on_p(grid, x, y)) ecs::grid_forbid_single(grid, x, y);
  });
  return grid;
}

}  // namespace game

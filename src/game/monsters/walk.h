#pragma once
// Read-only walks over the living things (board position and health) in the system's order, for
// the monsters' own queries; callbacks must not add or remove components, entities or
// members.  A walk visits every living thing (about 0.3 us on a busy board), so a decision
// asking about many cells reads them once into a CellTable.  Main thread only.
#include <array>
#include <cmath>

#include "ecs/system.h"
#include "game/game.h"
#include "game/monsters/monster.h"

namespace game {

// f(entity, board position, health) for every member of living-on-board.
template <class F>
void for_each_living(Game& g, F&& f) {
  ecs::system_for_each_entity_read_only([&](const Entity& e, PosRef& p, double& h) { f(e, *p, h); },
                                        g.sys.living_on_board);
}

// f(entity, board position) for every member of living-on-board (reads only the position).
template <class F>
void for_each_living_position(Game& g, F&& f) {
  ecs::system_for_each_entity_read_only(
      [&](const Entity& e) { f(e, *ecs::entity_component(e, c_board_position)); },
      g.sys.living_on_board.id);
}

// What living_thing_at answers for every cell, read in one walk: the first living thing in the
// system's order standing on the cell.  Valid until a board position changes.
class CellTable {
 public:
  explicit CellTable(Game& g) {
    for_each_living_position(g, [&](const Entity& e, const Pos& p) {
      if (p.x != std::floor(p.x) || p.y != std::floor(p.y)) return;
      const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
      if (x < 0 || x >= 18 || y < 0 || y >= 18) return;
      const ecs::EntityRecord*& slot = first_[static_cast<std::size_t>(x + 18 * y)];
      if (!slot) slot = e.get();
    });
  }
  // Who stands on the cell (null: nobody); the cell must be on the board.
  const ecs::EntityRecord* at(int x, int y) const {
    return first_[static_cast<std::size_t>(x + 18 * y)];
  }

 private:
  std::array<const ecs::EntityRecord*, 18 * 18> first_{};
};

// The shared grid, reset, with the cell of every living thing that keep(entity) accepts
// forbidden.
template <class Keep>
ecs::Grid& grid_forbidding(Game& g, Keep&& keep) {
  ecs::Grid& grid = g.monsters.pathfinding_grid;
  ecs::grid_reset(grid);
  for_each_living_position(g, [&](const Entity& e, const Pos& p) {
    if (!keep(e)) return;
    const int x = cell_coordinate(p.x), y = cell_coordinate(p.y);
    if (ecs::grid_on_p(grid, x, y)) ecs::grid_forbid_single(grid, x, y);
  });
  return grid;
}

}  // namespace game

#pragma once
// The monsters' part of a game's state: the one path-finding grid every search shares.
#include "ecs/grid.h"

namespace game {

struct MonsterState {
  ecs::Grid pathfinding_grid = ecs::make_grid(18, 18);
};

}  // namespace game

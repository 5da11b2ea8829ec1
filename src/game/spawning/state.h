#pragma once
// The spawning area's part of a game's state: the schedule and the gates.  The schedule holds
// no state of its own; the gates are rebuilt by init_gates for every new game.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ecs/heap.h"
#include "game/spawning/schedule.h"
#include "game/world/entity_model.h"

namespace game {

// The gate at each position (x, y) outside the board.
using GateTable = std::map<std::pair<int, int>, Entity>;
// Ordered by gate id, smallest on top: the next gate to fill is effectively a random one.
using GateHeap = ecs::Heap<Entity, std::function<bool(const Entity&, const Entity&)>>;
bool gate_id_less(const Entity& a, const Entity& b);

struct SpawnState {
  SpawnScheme spawn_scheme;
  GateTable gates;
  GateHeap empty_gates = ecs::make_heap<Entity>(gate_id_less, 72);
  std::vector<Entity> full_gates;  // the most recently filled first
};

}  // namespace game

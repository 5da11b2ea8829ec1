#pragma once
// The monsters' part of a game's state: the one path-finding grid every search shares, the
// scratch heap in which skeleton archers (and spectral mages) rank their firing squares, and
// the slot through which the drops of dying monsters make their items.
#include <functional>

#include "ecs/grid.h"
#include "ecs/heap.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

// A firing square the archer could take, with its score (lower is better).
struct ArcherCandidate {
  double score = 0.0;
  double x = 0.0;
  double y = 0.0;
};
using ArcherHeap =
    ecs::Heap<ArcherCandidate, std::function<bool(const ArcherCandidate&, const ArcherCandidate&)>>;

struct MonsterState {
  ecs::Grid pathfinding_grid = ecs::make_grid(18, 18);
  // Emptied at the start of every firing-square choice; carries nothing between calls.
  ArcherHeap skeleton_archer_heap = ecs::make_heap<ArcherCandidate>(
      [](const ArcherCandidate& a, const ArcherCandidate& b) { return a.score < b.score; }, 40);
  // Makes the item of a tag on a cell.  Items are the spawning area's, above this one: it fills
  // the slot when the game loads (spawning/items.h, spawn_item_of).
  std::function<Entity(Game&, ItemTag, double, double)> spawn_item;
};

}  // namespace game

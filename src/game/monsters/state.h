#pragma once
// The monsters' part of a game's state: the one path-finding grid every search shares, and the
// scratch heap in which skeleton archers (and spectral mages) rank their firing squares.
#include <functional>

#include "ecs/grid.h"
#include "ecs/heap.h"

namespace game {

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
};

}  // namespace game

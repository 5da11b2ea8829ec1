#pragma once
// The skeleton archer: each turn it walks one step towards a firing square on one of the four
// diagonals through the player, at least its minimum distance away; standing on it, it shoots
// along the diagonal and hits the nearest living thing there (perhaps a monster in between).
// The firing squares are ranked in the game's shared archer heap.
#include "game/monsters/monster.h"
#include "game/monsters/state.h"

namespace game {

struct SkeletonArcherOptions {
  int min_distance = 4;  // 1 to 8
  double move_duration = 150.0;
};

// The score of a candidate firing square (cx, cy): its distance to the archer times its
// distance to the player, 26 more when another living thing stands on it; none off the board.
std::optional<ArcherCandidate> skeleton_archer_targer_position_score(Game& g, const Entity& archer,
                                                                     double px, double py,
                                                                     double mx, double my,
                                                                     double cx, double cy);

class SkeletonArcher : public PlainMonster {
 public:
  SkeletonArcher(Game& g, Entity entity, const SkeletonArcherOptions& o = {});

  std::string kind() const override { return "skeleton-archer"; }
  int get_min_distance() const { return min_distance_; }
  void set_min_distance(int n) { min_distance_ = n; }
  // The shot: the arrow flies, then the hit.
  DuremePtr act_arrived() override;
  // The best firing square: the lowest score over the diagonal rings from the minimum distance
  // to 8; of equal scores the one ranked first in the heap.
  Pos get_target_position() override;

 private:
  int min_distance_;
};

}  // namespace game

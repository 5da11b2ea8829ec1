#pragma once
// The common skeleton: walks towards the player around columns like a fast monster; when a
// creature stands in its way it looks for a way around every creature, and when there is none
// it steps straight at the player (x first, then y) and strikes whatever stands in that cell.
// The three behaviours are states tried in that order within each step.
#include "game/monsters/monster.h"

namespace game {

enum class SkeletonState { normal, blocked, desperate, give_up };

struct SmartSkeletonOptions {
  double move_duration = 150.0;
  SkeletonState state = SkeletonState::normal;
  int speed = 1;
};

class SmartSkeleton : public FastStatefulMonster<SkeletonState> {
 public:
  SmartSkeleton(Game& g, Entity entity, const SmartSkeletonOptions& o = {});

  std::string kind() const override { return "skeleton"; }
  DuremePtr act() override;
  DuremePtr act_entity(const Entity& thing) override;
  // A new turn: the step count and the grid.  No path is planned here, since every step plans
  // its own.
  void reset() override;

  ecs::Grid& get_grid_desperate();  // nothing forbidden
  ecs::Grid& get_grid_blocked();    // every living thing's cell forbidden
  // By state: normal, only columns forbidden; blocked and desperate as above.
  ecs::Grid& get_grid() override;
  // Outside the desperate state a path planned afresh at every step; in it the straight step.
  std::optional<Pos> get_next_position() override;

  // One step; when there is no path or a creature is in the way, fallback runs in state
  // fallback_state instead (in the desperate state the creature is struck).
  DuremePtr act_once_or_fallback(SkeletonState fallback_state,
                                 const std::function<DuremePtr()>& fallback);
  DuremePtr act_once_default();
  DuremePtr act_once_blocked();
  DuremePtr act_once_desperate();
  DuremePtr act_once();
};

}  // namespace game

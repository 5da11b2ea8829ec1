#pragma once
// The skeleton valkyrie, one half of a pair with an undead knight: while both live it takes the
// square 4 cells above the player (below when that is off the board) and hops there, waiting for
// the knight's charge to throw the player at it.  Without a partner it hunts the player.  It
// strikes whatever blocks its next step.
#include "game/monsters/monster.h"

namespace game {

class UndeadKnight;

struct SkeletonValkyrieOptions {
  double move_duration = 150.0;
  int speed = 3;
  bool state = false;
};

class SkeletonValkyrie : public FastStatefulMonster<bool> {
 public:
  SkeletonValkyrie(Game& g, Entity entity, const SkeletonValkyrieOptions& o = {});

  std::string kind() const override { return "skeleton-valkyrie"; }
  // The partner while it is alive or still waiting in its gate; a partner whose entity is dead
  // or gone dissolves the pair on both sides and gives none.
  std::shared_ptr<UndeadKnight> get_partner();
  void set_partner(const std::shared_ptr<UndeadKnight>& p) { partner_ = p; }
  Pos get_target_position() override;
  DuremePtr act_arrived() override;  // hops in place
  DuremePtr act_entity(const Entity& thing) override;
  DuremePtr act_player(const Entity& player) override;
  DuremePtr act_column(const Entity& column) override;

 private:
  DuremePtr strike(const Entity& thing);
  std::weak_ptr<UndeadKnight> partner_;
};

// The partner check of both kinds: true while the partner's entity is alive or waits in a gate.
bool partner_present_p(const PlainMonster& partner);

}  // namespace game

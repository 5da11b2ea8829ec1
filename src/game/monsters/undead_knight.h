#pragma once
// The undead knight, the other half of the valkyrie's pair: while both live it takes the square
// 4 cells on the other side of the player and, when the line knight -> player -> valkyrie is
// clear, charges: it dashes at the player, the player is thrown along the line towards the
// valkyrie and the valkyrie strikes the player.  Without a partner it hunts the player.  It
// strikes whatever blocks its next step.
#include "game/combat/dash.h"
#include "game/monsters/monster.h"

namespace game {

class SkeletonValkyrie;

struct UndeadKnightOptions {
  double move_duration = 150.0;
  bool state = false;
  int speed = 1;
};

// The collision handler of the charge: the knight stops before what it hit, the hit thing is
// shaken and thrown on along the line, and the partner (its entity given) strikes the player.
EntityHandler undead_knight_collision_handler(const Entity& partner);

class UndeadKnight : public FastStatefulMonster<bool> {
 public:
  UndeadKnight(Game& g, Entity entity, const UndeadKnightOptions& o = {});

  std::string kind() const override { return "undead-knight"; }
  // As the valkyrie's.
  std::shared_ptr<SkeletonValkyrie> get_partner();
  void set_partner(const std::shared_ptr<SkeletonValkyrie>& p) { partner_ = p; }
  Pos get_target_position() override;
  DuremePtr act_arrived() override;  // the charge when lined up, else waits
  DuremePtr act_entity(const Entity& thing) override;
  DuremePtr act_player(const Entity& player) override;
  DuremePtr act_column(const Entity& column) override;

 private:
  std::weak_ptr<SkeletonValkyrie> partner_;
};

}  // namespace game

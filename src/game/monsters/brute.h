#pragma once
// The brute: one step a turn; around columns until it is within distance 3 of the player, then
// along the shortest path whoever stands on it, striking whatever is in its way.  Its picture
// follows its health once its step of the turn has been animated.
#include "game/monsters/monster.h"

namespace game {

// health <= 1: the damaged brute; 2: the plain one; more: the unhurt one.
Sprite brute_health_to_sprite(Game& g, double health);

class Brute : public PlainMonster {
 public:
  Brute(Game& g, Entity entity, double move_duration = 150.0);

  std::string kind() const override { return "brute"; }
  DuremePtr act() override;
  DuremePtr act_entity(const Entity& thing) override;  // strikes it
  // Within distance 3 of its target nothing is forbidden; farther away only columns.
  ecs::Grid& get_grid() override;
};

}  // namespace game

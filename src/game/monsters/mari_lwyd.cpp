/*
 * Derives the steps per turn from current health, which the inherited step loop reads once a turn
 * and the move duration reads at each step.
 */
#include "game/monsters/mari_lwyd.h"

#include "game/board/occupancy.h"
#include "game/game.h"

namespace game {

MariLwyd::MariLwyd(Game& g, Entity entity, const MariLwydOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, 1, o.state) {}

int MariLwyd::get_speed() {
  if (!alive_p(entity_)) return 1;
  const double health = ecs::entity_component(entity_, c_health);
  if (health == 3) return 1;
  if (health == 2) return 2;
  if (health == 1) return 3;
  return 1;
}

}  // namespace game

/*
 * Steers the valkyrie by whether its knight still counts as present. get_target_position asks
 * get_partner on each call, so a lost knight turns the next target back into the plain one. The
 * three handlers for a blocked step all end in strike.
 */
#include "game/monsters/skeleton_valkyrie.h"

#include "game/board/hop_shake.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/undead_knight.h"
#include "game/world/geometry.h"

namespace game {

bool partner_present_p(const PlainMonster& partner) {
  const Entity& e = partner.get_entity();
  return alive_p(e) || waiting_in_gate_p(e);
}

SkeletonValkyrie::SkeletonValkyrie(Game& g, Entity entity, const SkeletonValkyrieOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, o.speed, o.state) {}

std::shared_ptr<UndeadKnight> SkeletonValkyrie::get_partner() {
  std::shared_ptr<UndeadKnight> p = partner_.lock();
  if (!p) {
    // The knight object itself is gone here, so only this side's link is left to clear.
    set_partner(nullptr);
    return nullptr;
  }
  if (partner_present_p(*p)) return p;
  set_partner(nullptr);
  p->set_partner(nullptr);
  return nullptr;
}

Pos SkeletonValkyrie::get_target_position() {
  const Pos t = PlainMonster::get_target_position();
  // This question can change state: get_partner unlinks both halves when the knight is no longer
  // present.
  if (!get_partner()) return t;
  const Pos above = offset_position(t, Direction::up, 4);
  if (position_on_board_p(above)) return above;
  return offset_position(t, Direction::down, 4);
}

DuremePtr SkeletonValkyrie::act_arrived() {
  return hop_x(g_, entity_);
}

DuremePtr SkeletonValkyrie::strike(const Entity& thing) {
  return attack_x(g_, entity_, thing);
}

DuremePtr SkeletonValkyrie::act_entity(const Entity& thing) {
  return strike(thing);
}
DuremePtr SkeletonValkyrie::act_player(const Entity& player) {
  return strike(player);
}
DuremePtr SkeletonValkyrie::act_column(const Entity& column) {
  return strike(column);
}

}  // namespace game

/*
 * Moves the undead knight as half of a pair. get_target_position picks the side of the player
 * opposite the valkyrie's goal, act_arrived tests the line and starts the dash, and the collision
 * handler turns the impact into slide, throw and strike. Planning goes through get_partner, which
 * drops a lost partner.
 */
#include "game/monsters/undead_knight.h"

#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/skeleton_valkyrie.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

constexpr double charge_length = 20;
constexpr double charge_speed = 0.025;  // cells per ms

}  // namespace

EntityHandler undead_knight_collision_handler(const Entity& partner) {
  return [partner](Game& g, const Entity& dasher, Direction d, double, double speed,
                   const Entity& thing, const Pos& stop) {
    // Distance over speed keeps the slide at the dash's pace: 3 cells at 0.025 cells per ms take
    // 120 ms.
    const double length = pos_distance(get_board_position_copy(dasher), stop);
    DuremePtr slide = move_x(g, dasher, length / speed, stop.x, stop.y);
    DuremePtr thrown =
        in_parallel(g, {shake_x(g, thing), dash_x(g, thing, d, charge_length, speed)});
    AttackOptions slice8;
    slice8.ersatz_attack = make_combat_data_x(0, 0, 8);
    DuremePtr strike = attack_x(g, partner, g.the_player, slice8);
    return sequentially(g, {slide, thrown, strike});
  };
}

UndeadKnight::UndeadKnight(Game& g, Entity entity, const UndeadKnightOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, o.speed, o.state) {}

std::shared_ptr<SkeletonValkyrie> UndeadKnight::get_partner() {
  std::shared_ptr<SkeletonValkyrie> p = partner_.lock();
  if (!p) {
    set_partner(nullptr);
    return nullptr;
  }
  // Here the object still exists but no longer counts as present, so the link is cut on both sides
  // and the valkyrie forgets this knight too.
  if (partner_present_p(*p)) return p;
  set_partner(nullptr);
  p->set_partner(nullptr);
  return nullptr;
}

Pos UndeadKnight::get_target_position() {
  const std::shared_ptr<SkeletonValkyrie> partner = get_partner();
  if (!partner) return PlainMonster::get_target_position();
  const Pos tp = partner->get_target_position();
  const Pos t = PlainMonster::get_target_position();
  // With the player at (9, 9) and the valkyrie bound for (9, 5), the knight takes (9, 13). With
  // the player at y 15 the same offset gives 19, off the board, so it heads for the player
  // instead.
  const Pos c = offset_position(t, tp.y < t.y ? Direction::down : Direction::up, 4);
  return position_on_board_p(c) ? c : t;
}

DuremePtr UndeadKnight::act_arrived() {
  const Pos me = get_my_position();
  const Pos pp = get_board_position_copy(g_.the_player);
  const std::optional<Direction> dir = pos_diff_to_direction(me, pp);
  const std::shared_ptr<SkeletonValkyrie> partner = get_partner();
  if (!dir || !partner) return trivial_dureme(g_);
  const auto first = get_thing_collided_with(g_, me, *dir, charge_length);
  // This search starts from the player's cell in the same direction, so anything standing between
  // player and valkyrie is found first and the knight waits.
  const auto second = get_thing_collided_with(g_, pp, *dir, charge_length);
  const Entity& pe = partner->get_entity();
  if (first && first->thing == g_.the_player && second && second->thing == pe)
    return dash_x(g_, entity_, *dir, charge_length, charge_speed, dash_wall_collision_handler_null,
                  undead_knight_collision_handler(pe));
  return trivial_dureme(g_);
}

DuremePtr UndeadKnight::act_entity(const Entity& thing) {
  return attack_x(g_, entity_, thing);
}
DuremePtr UndeadKnight::act_player(const Entity& player) {
  return attack_x(g_, entity_, player);
}
DuremePtr UndeadKnight::act_column(const Entity& column) {
  return attack_x(g_, entity_, column);
}

}  // namespace game

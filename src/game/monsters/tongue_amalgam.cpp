/*
 * Plays the tongue amalgam's turn: act runs up to get_speed() steps, each an ordinary monster step
 * or a spit that ends the turn. A walk gets its goal from get_target_position, which draws between
 * the stored random cell and the player, and act_arrived replaces that cell.
 */
#include "game/monsters/tongue_amalgam.h"

#include "game/board/hop_shake.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

std::function<bool(const Pos&, const Pos&)> nearer_to(const Pos& p) {
  return [p](const Pos& a, const Pos& b) { return pos_distance(a, p) < pos_distance(b, p); };
}

TongueAmalgam::TongueAmalgam(Game& g, Entity entity, const TongueAmalgamOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, o.speed, o.state),
      random_target_(random_cell()) {}

// Two separate statements fix the order of the draws from the rules stream, x before y; as
// arguments of one call their order would be unspecified.
Pos TongueAmalgam::random_cell() {
  const auto x = g_.rules.random_integer(18);
  const auto y = g_.rules.random_integer(18);
  return make_pos_x(static_cast<double>(x), static_cast<double>(y));
}

DuremePtr TongueAmalgam::act() {
  reset();
  std::vector<DuremePtr> steps;
  for (int n = get_speed(); n > 0; --n) {
    if (!alive_p(g_.the_player) || !alive_p(entity_)) break;
    if (should_spit_p()) {
      // The spit returns before incr_turn, so the cooldown stays at 15: fifteen counted steps
      // bring it to 0, and the step after them may spit again.
      bump_cooldown();
      return spit_x(g_, entity_, get_board_position_copy(g_.the_player));
    }
    DuremePtr d = monster_act();
    incr_turn();
    steps.push_back(std::move(d));
  }
  return sequentially(g_, std::move(steps));
}

void TongueAmalgam::incr_turn(int amount) {
  decr_spit_cooldown();
  FastStatefulMonster::incr_turn(amount);
}

bool TongueAmalgam::should_spit_p() {
  if (get_spit_cooldown() > 0) return false;
  return pos_distance(get_board_position_copy(g_.the_player), get_my_position()) < 4;
}

Pos TongueAmalgam::get_target_position() {
  const AmalgamHeading h =
      tongue_amalgam_position_pile[static_cast<std::size_t>(g_.rules.random_integer(5))];
  if (h == AmalgamHeading::towards_random_point) return get_random_target();
  return PlainMonster::get_target_position();
}

DuremePtr TongueAmalgam::act_arrived() {
  set_random_target(random_cell());
  return hop_x(g_, entity_);
}

}  // namespace game

/*
 * Builds a bloat's turn as a list of duremes run one after another. Before each step the burst
 * chance is tested; a burst ends the turn, otherwise the bloat acts and the chance rises. Meeting
 * the player bursts it without a draw.
 */
#include "game/monsters/bloat.h"

#include "game/board/hop_shake.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/walk.h"

namespace game {

Bloat::Bloat(Game& g, Entity entity, const BloatOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, 2, o.state),
      explode_pct_(o.explode_pct),
      explode_pct_incr_(o.explode_pct_incr) {}

DuremePtr Bloat::act() {
  reset();
  std::vector<DuremePtr> steps;
  for (int n = get_speed(); n > 0; --n) {
    // Checked again for each step, since an earlier one may have killed either.
    if (!alive_p(g_.the_player) || !alive_p(entity_)) break;
    // With the default options the first two tests use chances of 0 and 0.005.
    if (should_explode_p()) {
      steps.push_back(explode_x(g_, entity_));
      break;
    }
    DuremePtr d = monster_act();
    incr_turn();
    incr_explode_pct();
    steps.push_back(std::move(d));
  }
  return sequentially(g_, std::move(steps));
}

DuremePtr Bloat::act_player(const Entity&) {
  return explode_x(g_, entity_);
}

DuremePtr Bloat::act_entity(const Entity&) {
  return hop_x(g_, entity_);
}

ecs::Grid& Bloat::get_grid() {
  return grid_forbidding(g_, [](const Entity&) { return true; });
}

void Bloat::incr_explode_pct(std::optional<double> amount) {
  set_explode_pct(get_explode_pct() + amount.value_or(get_explode_pct_incr()));
}

bool Bloat::should_explode_p() {
  return g_.rules.random_real() < get_explode_pct();
}

}  // namespace game

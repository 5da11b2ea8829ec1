/*
 * Settles combat as a call runs and hands back the animation as a dureme to start later. The
 * single-target attack_x is the centre: it works out the damage, takes it from the target, lets a
 * killer absorb health and passes a dead target to die_x; the list form and explode_x both go
 * through it. Since health and kill marks change while the durements are being built, a later call
 * in the same loop already sees the kills of an earlier one. The order of building therefore
 * matters even where the results play in parallel.
 */
#include "game/combat/attack.h"

#include <cmath>

#include "assets/images.h"
#include "game/board/drawing.h"
#include "game/board/dust_mark.h"
#include "game/board/effects.h"
#include "game/board/hop_shake.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

using CombatField = double CombatData::*;
constexpr CombatField combat_data_accessors[] = {&CombatData::magic, &CombatData::bash,
                                                 &CombatData::slice};

}  // namespace

// Kinds are compared one by one and never summed. Attack 0/10/4 against defence 0/3/5
// (magic/bash/slice) gives differences 0, 7 and -1, so the result is 7; a defence that is higher
// throughout gives 0, not healing.
double calculate_damage(const CombatData& attack, const CombatData& defense) {
  double best = 0.0;  // every kind's damage is at least 0
  for (CombatField f : combat_data_accessors) {
    const double d = attack.*f - defense.*f;
    if (best < d) best = d;
  }
  return best;
}

DuremePtr attack_x(Game& g, const Entity& attacker, const std::vector<Entity>& targets,
                   const AttackOptions& options) {
  // Each hit is settled in turn here, before any is played. A target that is no longer alive when
  // its turn comes, such as one listed twice and killed the first time, adds only a trivial
  // dureme.
  std::vector<DuremePtr> hits;
  for (const Entity& t : targets) hits.push_back(attack_x(g, attacker, t, options));
  return in_parallel(g, std::move(hits));
}

DuremePtr attack_x(Game& g, const Entity& attacker, const Entity& target,
                   const AttackOptions& options) {
  if (!alive_p(attacker) || !alive_p(target)) return trivial_dureme(g);
  DuremePtr hop_shake = hop_and_shake_x(g, {attacker, target});
  const CombatData attack =
      options.ersatz_attack ? *options.ersatz_attack : ecs::entity_component(attacker, c_attack);
  const CombatData defense =
      options.ersatz_defense ? *options.ersatz_defense : ecs::entity_component(target, c_defense);
  const double n = calculate_damage(attack, defense);
  // The damage must land before the lines below: show_damage, the absorption and the death test
  // all come after it, and the last two ask whether the target is still alive.
  damage(target, n);
  DuremePtr shown = pop_text(g, target, number_text(n));
  DuremePtr sprite = show_damage(g, target);
  DuremePtr absorbed = calculate_absorb_dureme(g, attacker, target);
  DuremePtr hit = in_parallel(g, {hop_shake, shown, sprite, absorbed});
  if (alive_p(target) || options.defer_death) return hit;
  // die_x runs now, while the sequence is being built, so the mark and the death hooks take effect
  // at once; only the fall waits for the hit to finish playing.
  return sequentially(g, {hit, die_x(g, target)});
}

DuremePtr calculate_absorb_dureme(Game& g, const Entity& attacker, const Entity& target) {
  // The target must already be dead, so this has to follow damage(). An attacker that killed
  // itself fails the first test and absorbs nothing.
  if (!alive_p(attacker) || alive_p(target) || !health_absorbing_p(attacker))
    return trivial_dureme(g);
  const double v = get_valence(target);
  // Written as a negation so that a NaN valence is turned away along with zero and negative ones.
  if (!(v > 0.0)) return trivial_dureme(g);
  heal(attacker, v);
  DuremePtr shown = pop_text(g, attacker, signed_number_text(v), core::SkyBlue);
  // The particles leave from where the body lies when the hit is played, even when the body
  // has been deleted by then.
  TweenEnd from = Pos{};
  if (ecs::entity_has_component_p(target, c_position)) {
    PosRef body = ecs::entity_component(target, c_position);
    from = std::function<Pos()>([body] { return *body; });
  }
  // The healing is exact but particles are whole: a valence of 2.5 heals 2.5 and sends 3
  // particles.
  DuremePtr particles = absorb_effect(g, from, attacker, 0.005, static_cast<int>(std::ceil(v)));
  return in_parallel(g, {shown, particles});
}

DuremePtr die_x(Game& g, const Entity& e) {
  // Both conditions are needed: an entity that is marked but still has its health component goes
  // on to its hooks and fall, without being marked again.
  if (to_delete_p(e) && !ecs::entity_has_component_p(e, c_health)) return trivial_dureme(g);
  if (!to_delete_p(e)) mark_as_to_delete(e);
  std::vector<DuremePtr> hooks = call_death_hooks(e);  // they read the body where it fell
  DuremePtr fall = die_effect_x(g, e, std::nullopt, 35.0, 211.0);
  // The player's body stays for the kill screen, which clears the board.
  if (!player_p(e)) delete_when_fallen(g, e, fall);
  std::vector<DuremePtr> parts{fall};
  for (DuremePtr& d : hooks) parts.push_back(std::move(d));
  return in_parallel(g, std::move(parts));
}

bool player_alive_p(Game& g) {
  const Entity& p = g.the_player;
  return p && ecs::entity_has_component_p(p, c_health) && ecs::entity_component(p, c_health) > 0.0;
}

int get_bolt_range(Game& g) {
  return player_on_dust_mark_p(g) ? 9 : 6;
}

std::vector<Entity> bolt_ents(Game& g, const Entity& e, Direction d, std::optional<int> range) {
  const int reach = range ? *range : get_bolt_range(g);
  const PosFunction next = direction_to_next_pos(d);
  std::vector<Entity> hits;
  // The search begins one cell beyond e, so e is never among its own targets.
  Pos p = next(get_board_position_copy(e));
  // Empty cells use up range as well: with a range of 6 the sixth cell is the last one looked at,
  // whatever lies between. A range of 0 or less finds nothing.
  for (int n = reach; n > 0; --n, p = next(p)) {
    const Occupant o = living_thing_at_pos(g, p);
    if (o.out_of_bounds()) break;
    if (o.none()) continue;
    if (blocking_p(o.entity)) break;
    hits.push_back(o.entity);
  }
  return hits;
}

std::vector<Entity> collect_explosion_targets(Game& g, const Pos& p) {
  std::vector<Entity> targets;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& at, double&) {
        // A diagonal neighbour is at about 1.414 and counts, while two cells in a straight line
        // are at 2 and do not. The cell p itself, at 0, is left out.
        const double d = pos_distance(*at, p);
        if (alive_p(e) && d > 0.0 && d < 1.45) targets.insert(targets.begin(), e);
      },
      g.sys.living_on_board);
  return targets;
}

DuremePtr explode_x(Game& g, const Entity& e) {
  if (!alive_p(e)) return trivial_dureme(g);  // a burst needs a living body
  // The centre and the targets are fixed before the first hit, so deaths caused by the blast
  // cannot change who is struck.
  const Pos at = get_board_position_copy(e);
  const std::vector<Entity> targets = collect_explosion_targets(g, at);
  const CombatData blast = make_combat_data_x(0.0, 10.0, 0.0);
  std::vector<DuremePtr> hits;
  AttackOptions options;
  options.ersatz_attack = blast;
  for (const Entity& t : targets) hits.push_back(attack_x(g, e, t, options));
  // Set only after the loop, since the same options served the neighbours, whose deaths attack_x
  // does play.
  options.defer_death = true;  // e dies below, after the others
  DuremePtr self_hit = attack_x(g, e, e, options);
  std::vector<DuremePtr> all{explode_effect(g, at.x, at.y), self_hit};
  all.insert(all.end(), hits.begin(), hits.end());
  DuremePtr burst = in_parallel(g, std::move(all));
  // A missing health component counts as 0, so e then goes to die_x, which returns a trivial
  // dureme if that death has already been played.
  if (ecs::entity_component_or(e, c_health, 0.0) > 0.0)
    return sequentially(g, {burst, trivial_dureme(g)});
  return sequentially(g, {burst, die_x(g, e)});
}

DuremePtr spit_x(Game& g, const Entity& spitter, const Pos& target) {
  const Pos from = get_apparent_position(g, spitter, true);
  Entity mucus = spawn_mucus_x(g, target.x, target.y);
  // The mucus is on its cell from this call on; without a sprite it has nothing to draw until the
  // landing gives it one.
  if (ecs::entity_has_component_p(mucus, c_sprite)) ecs::remove_component(mucus, c_sprite);
  DuremePtr hop = hop_x(g, spitter, 0.5, 200.0);
  DuremePtr landed = make_dureme_x(g);
  // A strong pointer in the dureme's own start closure would make it keep itself alive; the weak
  // one is locked only once it starts.
  std::weak_ptr<Dureme> self = landed;
  on_start(landed, [&g, self, mucus, from, target] {
    DuremePtr ball = arrow_effect(g, from.x, from.y, target.x, target.y,
                                  Sprite(sprite_x(assets::slime_ball_zero_img)));
    // The flying ball holds the landing: nothing else may refer to it once it has started.
    on_end(ball, [&g, s = self.lock(), mucus] {
      // The mucus may have lost its position while the ball was in flight; it then gets no sprite,
      // but the landing still ends so that whatever waits for it can go on.
      if (ecs::entity_has_component_p(mucus, c_position))
        ecs::add_component(mucus, c_sprite, g.tables.mucus_frames->front());
      if (s) end_x(s);
    });
    start_x(ball);
  });
  return in_parallel(g, {hop, landed});
}

DuremePtr add_to_user_data_list(const DuremePtr& d, const std::vector<Entity>& items) {
  d->user_data.insert(d->user_data.end(), items.begin(), items.end());
  return d;
}

void delay_player_turn(Game& g, const DuremePtr& d) {
  g.combat.and_then_player_turn = in_parallel(g, {g.combat.and_then_player_turn, d});
}

DuremePtr die_and_delete_x(Game& g, const Entity& e) {
  DuremePtr d = die_x(g, e);
  on_end(d, [e] { ecs::delete_(e); });
  return d;
}

DuremePtr delete_dureme_x(Game& g, const Entity& e) {
  DuremePtr d = trivial_dureme(g);
  on_start(d, [e] { ecs::delete_(e); });
  return d;
}

}  // namespace game

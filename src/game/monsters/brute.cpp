/*
 * Adds a change of picture to the end of a brute's ordinary step. The picture is chosen from the
 * health as soon as the step has been built, but is put on only when the sequence reaches the
 * change.
 */
#include "game/monsters/brute.h"

#include "game/combat/attack.h"
#include "game/game.h"

namespace game {

Sprite brute_health_to_sprite(Game& g, double health) {
  const auto& s = g.tables.brute_sprites;  // damaged, plain, unhurt
  if (health <= 1) return s[0];
  if (health == 2) return s[1];
  return s[2];
}

Brute::Brute(Game& g, Entity entity, double move_duration)
    : PlainMonster(g, std::move(entity), move_duration) {}

DuremePtr Brute::act() {
  DuremePtr step = monster_act();
  const Sprite look = brute_health_to_sprite(g_, ecs::entity_component_or(entity_, c_health, 0.0));
  DuremePtr change = make_dureme_x(g_);
  // The callback is attached to change itself, so a strong pointer in it would make change keep
  // itself alive.
  std::weak_ptr<Dureme> weak = change;
  on_start(change, [e = entity_, look, weak] {
    // A brute deleted meanwhile has no picture left to change.
    if (ecs::entity_has_component_p(e, c_sprite)) ecs::entity_component_set(e, c_sprite, look);
    if (auto d = weak.lock()) end_x(d);
  });
  return sequentially(g_, {step, change});
}

DuremePtr Brute::act_entity(const Entity& thing) {
  return attack_x(g_, entity_, thing);
}

ecs::Grid& Brute::get_grid() {
  if (get_distance_from_target() <= 3) return get_empty_grid(g_);
  return PlainMonster::get_grid();
}

}  // namespace game

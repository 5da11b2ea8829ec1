#pragma once
// Every hit of the game goes through attack_x: the damage rule, the health change and kill at
// once, and a dureme that plays the hit.  Also deaths, the bolt's line search, explosions and
// spit.
#include <optional>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct Game;

double calculate_damage(const CombatData& attack, const CombatData& defense);

struct AttackOptions {
  std::optional<CombatData> ersatz_attack;   // in place of the attacker's c-attack
  std::optional<CombatData> ersatz_defense;  // in place of the target's c-defense
  bool defer_death = false;                  // the caller plays the target's death
};
DuremePtr attack_x(Game& g, const Entity& attacker, const Entity& target,
                   const AttackOptions& options = {});
// All targets at once (an empty list changes nothing).
DuremePtr attack_x(Game& g, const Entity& attacker, const std::vector<Entity>& targets,
                   const AttackOptions& options = {});
DuremePtr die_x(Game& g, const Entity& e);
DuremePtr calculate_absorb_dureme(Game& g, const Entity& attacker, const Entity& target);
bool player_alive_p(Game& g);
int get_bolt_range(Game& g);
// The living things the bolt strikes, nearest first.
std::vector<Entity> bolt_ents(Game& g, const Entity& e, Direction d,
                              std::optional<int> range = std::nullopt);
DuremePtr explode_x(Game& g, const Entity& e);
std::vector<Entity> collect_explosion_targets(Game& g, const Pos& p);
DuremePtr spit_x(Game& g, const Entity& spitter, const Pos& target);

}  // namespace game

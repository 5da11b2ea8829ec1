#pragma once
// Every hit of the game goes through attack_x: the damage rule, the health change and kill at
// once, and a dureme that plays the hit.  Also deaths, the bolt's line search, explosions and
// spit.  Health, kill tags and death hooks change when these are called; only the animation
// waits for the returned dureme.  Main thread only.
#include <optional>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct Game;

// The largest of max(0, attack - defence) over magic, bash and slice.
double calculate_damage(const CombatData& attack, const CombatData& defense);

struct AttackOptions {
  std::optional<CombatData> ersatz_attack;   // in place of the attacker's c-attack
  std::optional<CombatData> ersatz_defense;  // in place of the target's c-defense
  bool defer_death = false;                  // the caller plays the target's death
};
// Nothing happens (a dureme that ends at once) when the attacker or the target is not alive.
// Without ersatz data the attacker's c-attack and the target's c-defense are read (the engine's
// missing-component error when absent).
DuremePtr attack_x(Game& g, const Entity& attacker, const Entity& target,
                   const AttackOptions& options = {});
// All targets in order, played at once (an empty list changes nothing).
DuremePtr attack_x(Game& g, const Entity& attacker, const std::vector<Entity>& targets,
                   const AttackOptions& options = {});
// Marks e for deletion, runs its death hooks and sends its body off the board; once there, the
// body is deleted (the player's stays for the kill screen).  An entity whose death has already
// been played (marked and without health) is left alone: its hooks never run twice.
DuremePtr die_x(Game& g, const Entity& e);
// The health a health-absorbing attacker takes from a target it has just killed (the target's
// valence, when above 0); a dureme that ends at once otherwise.
DuremePtr calculate_absorb_dureme(Game& g, const Entity& attacker, const Entity& target);
bool player_alive_p(Game& g);
// 9 on the dust mark, otherwise 6.
int get_bolt_range(Game& g);
// The living things the bolt strikes, nearest first: every one within range cells up to the
// board edge or the first thing that blocks (which is not struck).
std::vector<Entity> bolt_ents(Game& g, const Entity& e, Direction d,
                              std::optional<int> range = std::nullopt);
// A bash-10 blast on the eight cells around e, in the order of collect_explosion_targets, then
// on e itself against its own defence; e dies after the others when that empties its health.
DuremePtr explode_x(Game& g, const Entity& e);
// The living things at distance 0 < d < 1.45 from p: the reverse of the board's order.
std::vector<Entity> collect_explosion_targets(Game& g, const Pos& p);
// The mucus lands on target at once (unseen until the slime ball arrives).
DuremePtr spit_x(Game& g, const Entity& spitter, const Pos& target);

// Kept for scripts.
// Appends the entities to the dureme's user data; returns the dureme.
DuremePtr add_to_user_data_list(const DuremePtr& d, const std::vector<Entity>& items);
// and-then-player-turn := that and d in parallel.
void delay_player_turn(Game& g, const DuremePtr& d);
// die_x, and the entity deleted when the death has played.
DuremePtr die_and_delete_x(Game& g, const Entity& e);
// A dureme that deletes the entity when it starts and ends at once.
DuremePtr delete_dureme_x(Game& g, const Entity& e);

}  // namespace game

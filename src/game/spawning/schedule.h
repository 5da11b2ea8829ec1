#pragma once
// The spawn schedule: once per turn, which monsters enter, which taunts show, when a heart
// container appears.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/world/timeouts.h"

namespace game {

struct Game;

using SpawnAction = std::function<void(std::int64_t)>;
struct SpawnEntry {
  TurnPredicate predicate;
  SpawnAction action;
};
using SpawnScheme = std::vector<SpawnEntry>;  // run from the front

SpawnScheme make_standard_spawn_scheme(Game& g);
void execute_spawn_scheme(Game& g, const SpawnScheme& scheme, std::int64_t turn);
// An action that puts one monster made by spawner on a random free edge cell into a gate.
using Spawner = std::function<Entity(Game&, double, double)>;
SpawnAction spawn_at_empty_spot(Game& g, Spawner spawner);
// An undead knight and a skeleton valkyrie, partners, on two random free edge cells, each put
// into a gate (the valkyrie first).
void spawn_undead_knight_valkyrie_at_empty_position(Game& g, std::int64_t turn);
int calculate_tome_interval(Game& g, std::int64_t turn);

}  // namespace game

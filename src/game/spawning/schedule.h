#pragma once
// The spawn schedule: once per turn, which monsters enter, which taunts show, when a heart
// container appears.  A schedule is a list of (predicate, action) entries of the turn count,
// run from the front; it holds no state, so one schedule serves every game.  New monsters are
// made on a free edge cell and handed to the gates.  Chances, cells and skeleton variants come
// from the rules stream, the choice among a row's taunts from the cosmetic stream.  Main
// thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/timeouts.h"

namespace game {

struct Game;

using SpawnAction = std::function<void(std::int64_t)>;
struct SpawnEntry {
  TurnPredicate predicate;
  SpawnAction action;
};
using SpawnScheme = std::vector<SpawnEntry>;  // run from the front

// Each entry is put at the front in turn, so the entry given last runs first.  An entry whose
// predicate or action is empty raises "Match failed:".
SpawnScheme make_spawn_scheme(const std::vector<SpawnEntry>& entries = {});
SpawnScheme spawn_scheme_add(SpawnScheme scheme, const std::vector<SpawnEntry>& entries);
SpawnScheme spawn_scheme_add_one(SpawnScheme scheme, TurnPredicate predicate, SpawnAction action);
// For each entry from the front: its action runs when its predicate holds for the turn, before
// the next entry is tested (so later entries see what earlier ones made).
void execute_spawn_scheme(Game& g, const SpawnScheme& scheme, std::int64_t turn);
// The 25 rows of the game's schedule.
SpawnScheme make_standard_spawn_scheme(Game& g);

// base + increment * floor(turn / 1000); the increment is a tenth of the base by default.
Probability growing_probability(double base, std::optional<double> increment = std::nullopt);
std::function<double(std::int64_t)> growing_number(double base, double increment = 1.0);
// True on turns whose place in the cycle (turn mod loop) is at least start, and then with
// probability p (drawn only when the cycle test passes).
TurnPredicate w_prob_from_turn_each_loop(Game& g, Probability p, std::int64_t start,
                                         std::int64_t loop = 1000);
TurnPredicate w_prob_from_turn_each_loop(Game& g, double p, std::int64_t start,
                                         std::int64_t loop = 1000);

// The continuous rows' chances and the first turn of each 1,000-turn cycle they run from.
double skeleton_probability(std::int64_t turn);
// Every item lying on the board adds the base chance once more.
double lamb_probability(Game& g, std::int64_t turn);
double brute_probability(std::int64_t turn);
double archer_probability(std::int64_t turn);
double bloat_probability(std::int64_t turn);
double tongue_probability(std::int64_t turn);
double knight_valks_probability(std::int64_t turn);
double lithoxoos_probability(std::int64_t turn);
double spectral_mage_probability(std::int64_t turn);
inline constexpr std::int64_t start_lambs = 100;
inline constexpr std::int64_t start_brutes = 200;
inline constexpr std::int64_t start_archers = 300;
inline constexpr std::int64_t start_bloats = 400;
inline constexpr std::int64_t start_tongues = 500;
inline constexpr std::int64_t start_knights_valks = 600;
inline constexpr std::int64_t start_lithoxoos = 700;
inline constexpr std::int64_t start_spectral_mages = 900;

// Spawners are called with a free cell and return the new monster.
using Spawner = std::function<Entity(Game&, double, double)>;
// An action that puts one monster made by spawner on a random free edge cell into a gate;
// with no free edge cell it shows "THE ARENA IS THRONGED." and makes nothing.
SpawnAction spawn_at_empty_spot(Game& g, Spawner spawner);
// An action that makes up to count monsters that way, each on a cell drawn after the previous
// one was placed; it stops quietly when no free edge cell is left.
SpawnAction spawn_many_at_empty_spots(Game& g, int count, Spawner spawner);
SpawnAction spawn_many_at_empty_spots(Game& g, std::function<int(std::int64_t)> count,
                                      Spawner spawner);
// The skeleton row: a skeleton made at (1, 1) and put into a gate; from turn 1,000 on it may be
// armoured (health 4), fast (speed 2) or both.  With no gate free it stays at (1, 1), and when
// that cell is taken too it is not made.
void looped_skeleton_spawner(Game& g, std::int64_t turn);
// An undead knight and a skeleton valkyrie, partners, on two random free edge cells, each put
// into a gate (the valkyrie first).  Two creatures never share a cell: with no free gate the
// two take different cells, and when there are not two free cells for them neither is made.
void spawn_undead_knight_valkyrie_at_empty_position(Game& g, std::int64_t turn);

// A text, or texts of which one is shown (an empty list shows "???").
using SplashTexts = std::variant<std::string, std::vector<std::string>>;
SpawnAction d_splash(Game& g, SplashTexts texts);
SpawnAction d_splash_many(Game& g, std::vector<SplashTexts> texts);

// The lore book a tome found in this 100-turn stretch of the cycle belongs to.
int calculate_tome_interval(Game& g, std::int64_t turn);

}  // namespace game

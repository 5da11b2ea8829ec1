/*
 * Decides each turn which monsters, taunts and heart containers appear. Predicates built from the
 * turn count and the rules stream are paired with actions, and the standard scheme lists these
 * pairs; running it tests each predicate and fires its action before moving on. Most monster
 * actions draw a free edge cell, call a spawner there and pass the result to a gate. The order of
 * entries and of draws inside an action is part of the behaviour, because they share one rules
 * stream. Actions keep a reference to the game, which has to outlive them.
 */
#include "game/spawning/schedule.h"

#include <utility>

#include "core/match.h"
#include "ecs/heap.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/board/splash.h"
#include "game/game.h"
#include "game/monsters/spawners.h"
#include "game/spawning/gates.h"
#include "game/spawning/items.h"
#include "game/world/geometry.h"
#include "game/world/lore.h"

namespace game {

namespace {

// The cell the skeleton row makes its skeletons on before they go into a gate.
constexpr double skeleton_x = 1, skeleton_y = 1;

double grown(double base, std::int64_t turn) {
  return growing_probability(base)(turn);
}

bool gate_free_p(Game& g) {
  return !ecs::heap_empty_p(g.spawning.empty_gates);
}

// Makes one monster on a free edge cell and puts it into a gate; false when no cell was free.
bool spawn_one_at_empty_spot(Game& g, const Spawner& spawner) {
  // The cell has to be free even though the monster is meant for a gate: when put_monster_in_gate
  // finds no gate, the monster stays on this cell.
  const std::optional<Pos> cell = random_empty_edge_position(g);
  if (!cell) return false;
  put_monster_in_gate(g, spawner(g, cell->x, cell->y));
  return true;
}

void spawn_many(Game& g, int count, const Spawner& spawner) {
  // The spawning happens in the loop condition. The count is tested first, so a count of 0 draws
  // nothing, and the first failed spawn ends the loop. With no gate free and two free edge cells,
  // a batch of 4 makes two monsters and stops at the third try.
  for (int made = 0; made < count && spawn_one_at_empty_spot(g, spawner); ++made) {
  }
}

Spawner at_cell(Entity (*spawner)(Game&, double, double)) {
  return spawner;
}

}  // namespace

// ---- building and running a schedule --------------------------------------------------------

SpawnScheme make_spawn_scheme(const std::vector<SpawnEntry>& entries) {
  return spawn_scheme_add({}, entries);
}

SpawnScheme spawn_scheme_add(SpawnScheme scheme, const std::vector<SpawnEntry>& entries) {
  // Inserting at the front reverses the list: entries A, B, C end up as C, B, A.
  for (const SpawnEntry& e : entries)
    scheme = spawn_scheme_add_one(std::move(scheme), e.predicate, e.action);
  return scheme;
}

SpawnScheme spawn_scheme_add_one(SpawnScheme scheme, TurnPredicate predicate, SpawnAction action) {
  // Caught while the scheme is built; an empty function would otherwise throw only when its entry
  // is run.
  if (!predicate || !action) core::match_failed(core::Value::boolean(false));
  scheme.insert(scheme.begin(), SpawnEntry{std::move(predicate), std::move(action)});
  return scheme;
}

void execute_spawn_scheme(Game&, const SpawnScheme& scheme, std::int64_t turn) {
  for (const SpawnEntry& e : scheme)
    if (e.predicate(turn)) e.action(turn);
}

// ---- chances ----------------------------------------------------------------------------------

Probability growing_probability(double base, std::optional<double> increment) {
  const double step = increment ? *increment : 0.1 * base;
  return [base, step](std::int64_t turn) {
    // Grows in steps, not smoothly. With base 0.12 and the default step 0.012, turn 999 still
    // gives 0.12 and turn 2,500 gives 0.12 + 2 * 0.012 = 0.144.
    return base + step * static_cast<double>(floor_div(turn, 1000));
  };
}

std::function<double(std::int64_t)> growing_number(double base, double increment) {
  return growing_probability(base, increment);
}

TurnPredicate w_prob_from_turn_each_loop(Game& g, Probability p, std::int64_t start,
                                         std::int64_t loop) {
  // A place in the cycle never reaches loop, so the upper bound excludes nothing and only start
  // matters. With start 600 and loop 1,000, turn 1,650 (place 650) passes and turn 2,100 (place
  // 100) does not. The cycle test must stay first, or failing turns would use up a draw.
  return andf({between_inclusive_mod(start, loop, loop), w_prob(std::move(p), g.rules)});
}

TurnPredicate w_prob_from_turn_each_loop(Game& g, double p, std::int64_t start, std::int64_t loop) {
  return andf({between_inclusive_mod(start, loop, loop), w_prob(p, g.rules)});
}

double skeleton_probability(std::int64_t turn) {
  return grown(0.12, turn);
}
double brute_probability(std::int64_t turn) {
  return grown(0.03833333333333333, turn);
}
double archer_probability(std::int64_t turn) {
  return grown(0.00125, turn);
}
double bloat_probability(std::int64_t turn) {
  return grown(0.00125, turn);
}
double tongue_probability(std::int64_t turn) {
  return grown(0.0125, turn);
}
// Very rare: over turns 600 to 999 of the first cycle, 400 draws at 0.000125 give 0.05 pairs on
// average.
double knight_valks_probability(std::int64_t turn) {
  return grown(0.000125, turn);
}
double lithoxoos_probability(std::int64_t turn) {
  return grown(0.00125, turn);
}
double spectral_mage_probability(std::int64_t turn) {
  return grown(0.00125, turn);
}

double lamb_probability(Game& g, std::int64_t turn) {
  // On turn 1,500 p is 0.0022; with four items on the board the result is 0.0022 + 4 * 0.0022 =
  // 0.011.
  const double p = grown(0.002, turn);
  return p + number_of_items_on_board(g) * p;
}

// ---- actions ----------------------------------------------------------------------------------

SpawnAction spawn_at_empty_spot(Game& g, Spawner spawner) {
  return [&g, spawner = std::move(spawner)](std::int64_t) {
    if (!spawn_one_at_empty_spot(g, spawner)) splash_now(g, "THE ARENA IS THRONGED.");
  };
}

SpawnAction spawn_many_at_empty_spots(Game& g, int count, Spawner spawner) {
  return [&g, count, spawner = std::move(spawner)](std::int64_t) { spawn_many(g, count, spawner); };
}

SpawnAction spawn_many_at_empty_spots(Game& g, std::function<int(std::int64_t)> count,
                                      Spawner spawner) {
  // The count is worked out once, when the action runs and before the first monster is made, so it
  // can follow the turn.
  return [&g, count = std::move(count), spawner = std::move(spawner)](std::int64_t turn) {
    spawn_many(g, count(turn), spawner);
  };
}

void looped_skeleton_spawner(Game& g, std::int64_t turn) {
  SkeletonOptions o;
  if (turn >= 1000) {
    // The draws are chained, each made only if the one before failed. On turn 3,400 q is 0.15:
    // armoured 0.15, fast 0.85 * 0.15 = 0.1275, both about 0.108, plain about 0.614. Before turn
    // 1,000 nothing is drawn here.
    const double q = static_cast<double>(floor_div(turn, 1000)) / 20.0;
    if (g.rules.random_real() < q) {
      o.health = 4;
    } else if (g.rules.random_real() < q) {
      o.speed = 2;
    } else if (g.rules.random_real() < q) {
      o.speed = 2;
      o.health = 4;
    }
  }
  // With no gate to go to the skeleton would stay on its cell: never on a taken one.
  if (!gate_free_p(g) && !living_thing_at(g, skeleton_x, skeleton_y).none()) return;
  put_monster_in_gate(g, spawn_skeleton_x(g, skeleton_x, skeleton_y, o));
}

void spawn_undead_knight_valkyrie_at_empty_position(Game& g, std::int64_t) {
  // Both cells are drawn before either is tested. They may be equal while a gate is free: with one
  // gate left the valkyrie takes it and the knight stays alone on the cell.
  const std::optional<Pos> first = random_empty_edge_position(g);
  std::optional<Pos> second = random_empty_edge_position(g);
  if (!first || !second) return;
  // Both stay on the board when no gate is free, so they must not share a cell.
  if (!gate_free_p(g) && pos_equal_p(*first, *second)) {
    second.reset();
    // The list is already shuffled, so the first cell that differs from the valkyrie's is a random
    // choice among the others.
    for (const Pos& p : shuffled_empty_edge_positions_on_board(g))
      if (!pos_equal_p(p, *first)) {
        second = p;
        break;
      }
    if (!second) return;
  }
  const Entity knight = spawn_undead_knight(g, second->x, second->y);
  const Entity valkyrie = spawn_skeleton_valkyrie(g, first->x, first->y);
  // Partners are linked before either goes to a gate. The knight is made first but the valkyrie is
  // placed first, so she gets the last free gate.
  make_partners(valkyrie, knight);
  put_monster_in_gate(g, valkyrie);
  put_monster_in_gate(g, knight);
}

SpawnAction d_splash(Game& g, SplashTexts texts) {
  return [&g, texts = std::move(texts)](std::int64_t) {
    if (const auto* one = std::get_if<std::string>(&texts)) {
      splash_now(g, *one);
      return;
    }
    const auto& many = std::get<std::vector<std::string>>(texts);
    // Tested before vector_one_of, which needs an element to pick. The cosmetic stream keeps the
    // choice of wording from shifting the rules draws.
    if (many.empty()) {
      splash_now(g, "???");
      return;
    }
    splash_now(g, vector_one_of(many, g.cosmetic));
  };
}

SpawnAction d_splash_many(Game& g, std::vector<SplashTexts> texts) {
  std::vector<SpawnAction> actions;
  for (SplashTexts& t : texts) actions.push_back(d_splash(g, std::move(t)));
  return [actions = std::move(actions)](std::int64_t turn) {
    for (const SpawnAction& a : actions) a(turn);
  };
}

int calculate_tome_interval(Game& g, std::int64_t turn) {
  // Turn 1,340 has place 340 in the cycle, so stretch 3; with two books that wraps to book 1. The
  // fragment count has to be above zero, and with more than ten books only 0 to 9 come up.
  const std::int64_t stretch = floor_div(floor_mod(turn, 1000), 100);
  return static_cast<int>(floor_mod(stretch, lore::lore_data_fragment_count(g.screens.lore_data)));
}

// ---- the game's schedule ----------------------------------------------------------------------

SpawnScheme make_standard_spawn_scheme(Game& g) {
  using Texts = std::vector<std::string>;
  auto every = [&g](Probability p, std::int64_t start) {
    return w_prob_from_turn_each_loop(g, std::move(p), start);
  };
  auto one_at_a_time = [&g](Entity (*spawner)(Game&, double, double)) {
    return spawn_at_empty_spot(g, at_cell(spawner));
  };
  auto batch = [&g](int count, Entity (*spawner)(Game&, double, double)) {
    return spawn_many_at_empty_spots(g, count, at_cell(spawner));
  };
  auto knight_and_valkyrie = [&g](std::int64_t turn) {
    spawn_undead_knight_valkyrie_at_empty_position(g, turn);
  };
  // These rows run from the bottom up, so the skeleton row comes last. On turn 200 the brute
  // chance is drawn first, then the batch of two is made, then the taunt shows. Moving a row
  // changes the order of the rules draws and which monsters get the remaining gates.
  return make_spawn_scheme({
      // 1: skeletons on every turn.
      {w_prob(Probability(skeleton_probability), g.rules),
       [&g](std::int64_t turn) { looped_skeleton_spawner(g, turn); }},
      // 2: a heart container on turns 10, 110, 210, ... on a random free cell.
      {on_exactly_mod(10, 100),
       [&g](std::int64_t) {
         // Unlike the monsters, the container goes straight onto the board without a gate; with no
         // free cell the turn passes without one and without a message.
         if (const std::optional<Pos> cell = random_empty_position(g))
           spawn_heart_container_x(g, cell->x, cell->y);
       }},
      {every([&g](std::int64_t turn) { return lamb_probability(g, turn); }, start_lambs),
       one_at_a_time(spawn_lamb_x)},
      {on_exactly(200), d_splash(g, Texts{"YOUR CREATIONS STILL WALK", "RELEASE THE BRUTES!"})},
      {on_exactly(200), batch(2, spawn_brute_x)},
      {every(brute_probability, start_brutes), one_at_a_time(spawn_brute_x)},
      {on_exactly(300),
       d_splash(g, Texts{"NOW PIERCE THY FORMER MASTER", "LET FLY THINE BONE ARROWS"})},
      {on_exactly(300), batch(4, spawn_skeleton_archer_x)},
      {every(archer_probability, start_archers), one_at_a_time(spawn_skeleton_archer_x)},
      {on_exactly(400),
       d_splash(g, Texts{"ARE THEY YET DISTENDED??", "THESE SWOLLEN BEASTS WILL END YOU!!!"})},
      {on_exactly(400), batch(2, spawn_bloat_x)},
      {on_exactly(402), batch(1, spawn_bloat_x)},
      {every(bloat_probability, start_bloats), one_at_a_time(spawn_bloat_x)},
      {on_exactly(500),
       d_splash(g, Texts{"LOOSE THOSE SICKENING AMALGAMS", "THE BEASTS OF TONGUES!!!"})},
      {on_exactly(500), batch(2, spawn_tongue_amalgam_x)},
      {every(tongue_probability, start_tongues), one_at_a_time(spawn_tongue_amalgam_x)},
      {on_exactly(600), d_splash(g, Texts{"WE GROW TIRED OF YOUR LONG SURVIVAL.",
                                          "RELEASE THE KNIGHT AND VALKYRIE."})},
      {on_exactly(600), knight_and_valkyrie},
      {every(knight_valks_probability, start_knights_valks), knight_and_valkyrie},
      {on_exactly(700),
       d_splash(g, Texts{"SEND IN THE STONE MAGI.", "LITHOXOI END THIS EXECUTION."})},
      {on_exactly(700), batch(2, spawn_lithoxoos_x)},
      {every(lithoxoos_probability, start_lithoxoos), one_at_a_time(spawn_lithoxoos_x)},
      {on_exactly(900),
       d_splash(g, Texts{"EVEN THE DEAD HANKOR FOR REVENGE.", "SPECTRAL MAGES...", "???"})},
      {on_exactly(900), batch(4, spawn_spectral_mage_x)},
      {every(spectral_mage_probability, start_spectral_mages),
       one_at_a_time(spawn_spectral_mage_x)},
  });
}

}  // namespace game

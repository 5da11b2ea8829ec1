/*
 * Tests the spawn schedule, a list of entries that each pair a turn test with an action, run one
 * after another for a given turn. The actions make monsters on free cells and move them into
 * gates, lay items or show taunts, so results are read from the waiting monsters, the board and
 * the shown texts. Gates and edge cells are limited resources, and many tests fill them first to
 * see what an action does when one or both run out. Two separate random streams are steered by
 * queues: one for the rules and one for the choice of taunts.
 */
#include "game/spawning/schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "assets/images.h"
#include "core/match.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/monsters/monster.h"
#include "game/monsters/skeleton_valkyrie.h"
#include "game/monsters/spawners.h"
#include "game/monsters/undead_knight.h"
#include "game/spawning/gates.h"
#include "game/spawning/items.h"
#include "game/spawning/spawning_fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;
using Strings = std::vector<std::string>;

constexpr const char* chant = "ANTIAMNOS, ANTIAMNOS WE SING.";
constexpr const char* thronged = "THE ARENA IS THRONGED.";

class Schedule : public SpawningTest {
 protected:
  // Adds up comparison results, each true counting as one.
  int count_items(ItemTag tag) {
    int n = 0;
    for (ItemTag t : items_on_board()) n += t == tag;
    return n;
  }
};

TEST_F(Schedule, EntriesGivenLastRunFirstAndSeeWhatEarlierOnesDid) {
  std::vector<int> ran;
  bool made = false;
  // The condition is copied into the entry because the argument is gone once this helper returns;
  // the log and the flag are captured by reference so that all the entries share them.
  auto entry = [&](int n, std::function<bool()> when = nullptr) {
    return SpawnEntry{[when](std::int64_t) { return !when || when(); },
                      [&ran, &made, n](std::int64_t) {
                        ran.push_back(n);
                        made = true;
                      }};
  };
  SpawnScheme s = make_spawn_scheme({entry(1), entry(2, [&] { return made; }), entry(3)});
  s = spawn_scheme_add(s, {entry(4)});
  // This entry accepts turn 7 alone, so its absence from the log for turn 6 shows that added
  // entries are still tested against the turn.
  s = spawn_scheme_add_one(
      s, [](std::int64_t t) { return t == 7; }, [&](std::int64_t) { ran.push_back(5); });
  execute_spawn_scheme(g(), s, 6);
  EXPECT_EQ(ran, (std::vector<int>{4, 3, 2, 1}));  // 2 sees what 4 and 3 did
  ran.clear();
  made = false;
  // Entry 2 is now tested first, while the flag is still false, so it is passed over. Entry 1 sets
  // the flag afterwards, and the scheme does not go back to entry 2.
  execute_spawn_scheme(g(), make_spawn_scheme({entry(1), entry(2, [&] { return made; })}), 6);
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_TRUE(make_spawn_scheme().empty());
  // A missing turn test or a missing action is refused when the scheme is built, not later when
  // its turn comes.
  EXPECT_THROW(make_spawn_scheme({SpawnEntry{nullptr, [](std::int64_t) {}}}), core::MatchFailure);
  EXPECT_THROW(spawn_scheme_add_one(
                   {}, [](std::int64_t) { return true; }, nullptr),
               core::MatchFailure);
}

// Every chance drawn is 0, so every row whose turn test passes fires; the table shows which
// rows those are and the order they run in (row 25 first).
TEST_F(Schedule, StandardRowsFireOnTheirTurnsFromTheLastRowUp) {
  const std::string S = "skeleton", B = "brute", L = "lamb", A = "skeleton-archer", Bl = "bloat",
                    T = "tongue-amalgam", V = "skeleton-valkyrie", K = "undead-knight",
                    Li = "lithoxoos", M = "spectral-mage";
  struct Row {
    std::int64_t turn;
    Strings kinds;  // in the order they were made
    Strings texts;
    int hearts;
  } rows[] = {
      {0, {S}, {}, 0},
      {10, {S}, {}, 1},
      {99, {S}, {}, 0},
      {100, {L, S}, {chant}, 0},
      {110, {L, S}, {chant}, 1},
      {200, {B, B, B, L, S}, {"YOUR CREATIONS STILL WALK", chant}, 0},
      {201, {B, L, S}, {chant}, 0},
      {300, {A, A, A, A, A, B, L, S}, {"NOW PIERCE THY FORMER MASTER", chant}, 0},
      {400, {Bl, Bl, Bl, A, B, L, S}, {"ARE THEY YET DISTENDED??", chant}, 0},
      {402, {Bl, Bl, A, B, L, S}, {chant}, 0},
      {500, {T, T, T, Bl, A, B, L, S}, {"LOOSE THOSE SICKENING AMALGAMS", chant}, 0},
      {600, {V, K, V, K, T, Bl, A, B, L, S}, {"WE GROW TIRED OF YOUR LONG SURVIVAL.", chant}, 0},
      {700, {Li, Li, Li, V, K, T, Bl, A, B, L, S}, {"SEND IN THE STONE MAGI.", chant}, 0},
      {900,
       {M, M, M, M, M, Li, V, K, T, Bl, A, B, L, S},
       {"EVEN THE DEAD HANKOR FOR REVENGE.", chant},
       0},
      {1050, {S}, {}, 0},             // 50 into the cycle: only skeletons
      {1200, {B, L, S}, {chant}, 0},  // the cycle's brutes, not turn 200's batch
      {1999, {M, Li, V, K, T, Bl, A, B, L, S}, {chant}, 0},
      {2010, {S}, {}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.turn);
    // Starts every row with empty gates; otherwise the monsters of earlier turns would still be
    // among the waiting kinds.
    init_gates(g());
    g().shown_texts.clear();
    // Hearts from earlier rows stay on the board, so the row is judged by the increase.
    const int hearts = count_items(ItemTag::heart_container);
    // More zeros than a turn needs, since gate ids are drawn from this stream as well; the rest is
    // cleared at the end of the row.
    rules.reals.assign(300, 0.0);
    cosmetic.integers.assign(30, 0);  // the first of each row's taunts
    execute_spawn_scheme(g(), g().spawning.spawn_scheme, r.turn);
    EXPECT_EQ(waiting_kinds(), r.kinds);
    EXPECT_EQ(g().shown_texts, r.texts);
    EXPECT_EQ(count_items(ItemTag::heart_container) - hearts, r.hearts);
    rules.reals.clear();
    cosmetic.integers.clear();
  }
}

TEST_F(Schedule, ChancesGrowByATenthEveryThousandTurns) {
  // The base grows by a tenth of itself for each full thousand turns: 0.00125 at turn 2500 is
  // multiplied by 1.2 and gives 0.0015. The second argument replaces the tenth, so 1.0 with 0.5
  // reaches 2.5 at turn 3999, with no cap at 1. growing_number adds one for each thousand instead,
  // so 3 becomes 5 at turn 2000.
  struct Row {
    Probability p;
    std::int64_t turn;
    double expected;
  } rows[] = {
      {growing_probability(0.12), 0, 0.12},       {growing_probability(0.12), 999, 0.12},
      {growing_probability(0.12), 1000, 0.132},   {growing_probability(0.00125), 2500, 0.0015},
      {growing_probability(1.0, 0.5), 3999, 2.5}, {growing_number(3), 2000, 5},
      {skeleton_probability, 1050, 0.132},        {brute_probability, 200, 0.03833333333333333},
      {tongue_probability, 5000, 0.01875},        {knight_valks_probability, 1000, 0.0001375},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.turn << " " << r.expected);
    EXPECT_DOUBLE_EQ(r.p(r.turn), r.expected);
  }
  // Each item lying on the board adds the lambs' base chance once more.
  EXPECT_DOUBLE_EQ(lamb_probability(g(), 1000), 0.0022);
  spawn_skull(g(), 3, 3);
  spawn_entrails(g(), 3, 4);
  // Two items lie on the board, so the base chance counts three times.
  EXPECT_DOUBLE_EQ(lamb_probability(g(), 1000), 3 * 0.0022);
}

TEST_F(Schedule, ACycleRowDrawsItsChanceOnlyFromItsStartInEachCycle) {
  const TurnPredicate brutes = w_prob_from_turn_each_loop(g(), brute_probability, 200);
  // At turn 999 the chance is about 0.0383, so 0.038 fires and 0.039 does not. At turn 1200 it has
  // grown to about 0.0422, which lets 0.042 through and stops 0.043. Turns 199 and 1050 come
  // before turn 200 of their cycle and must draw nothing, or every later draw of the stream would
  // shift.
  struct Row {
    std::int64_t turn;
    double draw;
    bool fires;
    int drawn;
  } rows[] = {
      {199, 0.0, false, 0},    {200, 0.0, true, 1},   {999, 0.038, true, 1},
      {999, 0.039, false, 1},  {1050, 0.0, false, 0}, {1200, 0.042, true, 1},
      {1200, 0.043, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.turn << " " << r.draw);
    rules.reals = {r.draw};
    const int before = rules.reals_drawn;
    EXPECT_EQ(brutes(r.turn), r.fires);
    EXPECT_EQ(rules.reals_drawn - before, r.drawn);
    rules.reals.clear();
  }
}

TEST_F(Schedule, SkeletonsFromTurnThousandMayBeArmouredFastOrBoth) {
  // The variants are tried in the order armoured, fast, both, each with its own draw, and the
  // first hit ends the search. At turn 1000 each draw has to be below 0.05 and at turn 2500 below
  // 0.1. Before turn 1000 no variant is tried, so the one draw counted in the first row belongs to
  // the gate.
  struct Row {
    std::int64_t turn;
    std::vector<double> draws;
    const assets::ImageDescriptor& look;
    double health;
    int drawn;  // the variant's draws
  } rows[] = {
      {999, {0.0}, assets::morsin_skeleton_img, 2, 0},
      {1000, {0.04}, assets::morsin_skeleton_armored_img, 4, 1},
      {1000, {0.05, 0.04}, assets::morsin_skeleton_fast_img, 2, 2},
      {1000, {0.05, 0.05, 0.04}, assets::morsin_skeleton_armored_fast_img, 4, 3},
      {1000, {0.05, 0.05, 0.05}, assets::morsin_skeleton_img, 2, 3},
      {2500, {0.09}, assets::morsin_skeleton_armored_img, 4, 1},
      {2500, {0.1, 0.1, 0.1}, assets::morsin_skeleton_img, 2, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.turn << " " << r.draws.front());
    rules.reals.assign(r.draws.begin(), r.draws.end());
    const int before = rules.reals_drawn;
    looped_skeleton_spawner(g(), r.turn);
    EXPECT_EQ(rules.reals_drawn - before, r.drawn + 1);  // and the gate's new id
    // The monsters of earlier rows are still waiting, so the newest has to be picked out: its gate
    // is at the front of full_gates, while the monster itself is last in the waiting list.
    const Entity gate = g().spawning.full_gates.front();
    const Entity s = waiting_monsters().back();
    EXPECT_TRUE(shows(s, r.look));
    // A waiting monster has no health component, so its health is read from the gate.
    EXPECT_EQ(get_meta_number(gate, MetaKey::stashed_health), r.health);
    rules.reals.clear();
  }
}

TEST_F(Schedule, SkeletonsWithNoGateStayOnTheirCellButNeverShareIt) {
  fill_gates();
  // The skeleton is made on (1, 1) and would go from there into a gate; with none free it simply
  // stays.
  looped_skeleton_spawner(g(), 5);
  const Occupant first = living_thing_at(g(), 1, 1);
  ASSERT_TRUE(first.is_entity());
  EXPECT_EQ(monster_of(first.entity)->kind(), "skeleton");
  const int living = living_count();
  looped_skeleton_spawner(g(), 6);
  // The second call finds (1, 1) taken and makes nothing, so the skeleton already there is neither
  // replaced nor joined by another.
  EXPECT_EQ(living_count(), living);
  EXPECT_EQ(living_thing_at(g(), 1, 1).entity, first.entity);
}

TEST_F(Schedule, AFullEdgeThrongsTheContinuousRowsAndQuietsTheBatches) {
  // The gates are left free here. A monster needs an empty edge cell before it can be offered to a
  // gate, so a full edge alone stops these rows.
  fill_edge();
  const int living = living_count();
  spawn_at_empty_spot(g(), spawn_brute_x)(250);
  EXPECT_EQ(g().shown_texts, Strings{thronged});
  g().shown_texts.clear();
  spawn_many_at_empty_spots(g(), 2, spawn_brute_x)(200);
  spawn_many_at_empty_spots(
      g(), [](std::int64_t) { return 3; }, spawn_bloat_x)(400);
  spawn_undead_knight_valkyrie_at_empty_position(g(), 600);
  spawn_at_empty_spot(g(), spawn_lamb_x)(150);
  // One line for five calls: the two batches and the pair stay silent, and the lamb row reports
  // the crowd instead of chanting.
  EXPECT_EQ(g().shown_texts, Strings{thronged});  // the lamb's chant is not sung either
  EXPECT_TRUE(waiting_kinds().empty());
  EXPECT_EQ(living_count(), living);
}

TEST_F(Schedule, ABatchStopsWhenTheEdgeRunsOut) {
  // With the gates full as well, whatever is made has to stay on its cell, where it can be looked
  // up.
  fill_gates();
  fill_edge();
  const std::vector<Pos> left = {{0, 5}, {17, 9}};
  for (const Pos& p : left) ecs::delete_(living_thing_at_pos(g(), p).entity);
  // Asks for four with two cells open: both are used and the remainder is dropped without a text.
  spawn_many_at_empty_spots(g(), 4, spawn_skeleton_archer_x)(300);
  for (const Pos& p : left) {
    const Occupant o = living_thing_at_pos(g(), p);
    ASSERT_TRUE(o.is_entity());
    EXPECT_EQ(monster_of(o.entity)->kind(), "skeleton-archer");
  }
  EXPECT_TRUE(g().shown_texts.empty());
}

TEST_F(Schedule, KnightAndValkyrieArePartnersOnTwoCellsOrNotMadeAtAll) {
  // With gates free both wait in gates, the valkyrie first.
  spawn_undead_knight_valkyrie_at_empty_position(g(), 600);
  EXPECT_EQ(waiting_kinds(), (Strings{"skeleton-valkyrie", "undead-knight"}));
  const std::vector<Entity> pair = waiting_monsters();
  const auto valkyrie = std::dynamic_pointer_cast<SkeletonValkyrie>(monster_of(pair[0]));
  ASSERT_TRUE(valkyrie);
  // The partner link is compared with the very knight that waits in the next place, not just with
  // some knight.
  EXPECT_EQ(MonsterPtr(valkyrie->get_partner()), monster_of(pair[1]));

  // No gate free and the two draws land on the same cell: the knight takes the other one.
  fill_gates();
  fill_edge();
  // Two neighbouring cells are opened, exactly enough for the pair.
  for (const Pos& p : {Pos{0, 5}, Pos{0, 6}}) ecs::delete_(living_thing_at_pos(g(), p).entity);
  rules.integers = {0, 1, 0, 1};  // both draws pick (0, 5)
  spawn_undead_knight_valkyrie_at_empty_position(g(), 600);
  rules.integers.clear();
  const Occupant v = living_thing_at(g(), 0, 5), k = living_thing_at(g(), 0, 6);
  ASSERT_TRUE(v.is_entity() && k.is_entity());
  EXPECT_EQ(monster_of(v.entity)->kind(), "skeleton-valkyrie");
  EXPECT_EQ(monster_of(k.entity)->kind(), "undead-knight");

  // One free cell is not enough for the two.
  ecs::delete_(v.entity);
  const int living = living_count();
  spawn_undead_knight_valkyrie_at_empty_position(g(), 600);
  EXPECT_EQ(living_count(), living);
  EXPECT_TRUE(living_thing_at(g(), 0, 5).none());
}

TEST_F(Schedule, HeartContainersGoOnAFreeCellOrNowhere) {
  const auto heart_row = [&](std::int64_t turn) {
    // A scheme is stored in the order it runs, with row 25 at index 0, so row 2 is found at 25 - 2
    // = 23. Running it in a scheme of its own keeps the other rows from adding anything.
    execute_spawn_scheme(g(), {g().spawning.spawn_scheme[23]}, turn);  // row 2
  };
  fill_board();
  ecs::delete_(living_thing_at(g(), 4, 7).entity);
  heart_row(10);
  ASSERT_EQ(items_on_board(), std::vector<ItemTag>{ItemTag::heart_container});
  EXPECT_TRUE(get_item_at(g(), 4, 7));
  // The first heart still lies on (4, 7), the one cell without a living thing, so the second lands
  // on top of it and the count rises to 2.
  heart_row(110);  // an item does not take a cell
  EXPECT_EQ(items_on_board().size(), 2u);
  blocker(4, 7);
  heart_row(210);  // a full board: skipped
  EXPECT_EQ(items_on_board().size(), 2u);
}

TEST_F(Schedule, TauntsShowOneOfTheirTexts) {
  struct Row {
    // Holds either one line or a list to pick from; an empty list shows question marks instead of
    // failing.
    SplashTexts texts;
    std::int64_t pick;
    std::string shown;
  } rows[] = {
      {std::string("A LINE"), 0, "A LINE"},
      {Strings{"FIRST", "SECOND"}, 1, "SECOND"},
      {Strings{"FIRST", "SECOND"}, 0, "FIRST"},
      {Strings{}, 0, "???"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shown);
    g().shown_texts.clear();
    // The pick is queued in the cosmetic stream, the one that the choice of a taunt draws from.
    cosmetic.integers = {r.pick};
    d_splash(g(), r.texts)(0);
    EXPECT_EQ(g().shown_texts, Strings{r.shown});
    cosmetic.integers.clear();
  }
  g().shown_texts.clear();
  // Unlike a list inside one taunt, where a single line is picked, each taunt given here is shown,
  // in the order given.
  d_splash_many(g(), {std::string("ONE"), std::string("TWO")})(0);
  EXPECT_EQ(g().shown_texts, (Strings{"ONE", "TWO"}));
}

TEST_F(Schedule, TomesBelongToTheBookOfTheirStretchOfTheCycle) {
  // The collection holds one book, so every stretch maps to it.
  for (std::int64_t turn : {0, 99, 150, 999, 1950, -50}) {
    SCOPED_TRACE(turn);
    // Turns past the first cycle and a negative turn have to give a valid book index too.
    EXPECT_EQ(calculate_tome_interval(g(), turn), 0);
  }
}

// The first 1,000 turns, five times over on a seeded stream: every monster the schedule makes is
// counted and taken away at once, so that gates and cells never run out.
TEST_F(Schedule, FirstThousandTurnsMatchTheExpectedCounts) {
  constexpr int runs = 5;
  std::map<std::string, int> made;
  int hearts = 0;
  for (int run = 0; run < runs; ++run) {
    for (std::int64_t turn = 0; turn < 1000; ++turn) {
      g().turn_counter = turn;
      execute_spawn_scheme(g(), g().spawning.spawn_scheme, turn);
      for (const Entity& m : waiting_monsters()) {
        ++made[monster_of(m)->kind()];
        // Deleting the monster does not free its gate by itself; that happens in the release pass
        // below, which therefore has to follow on every turn.
        ecs::delete_(m);
      }
      gate_release_dureme(g());  // frees the gates of the monsters taken away
      std::vector<Entity> items;
      ecs::system_for_each_entity(
          [&](const Entity& e, PosRef&, ItemData& d) {
            hearts += d.tag == ItemTag::heart_container;
            // Items are gathered first and deleted after the walk, so the walk does not change the
            // set it is going through.
            items.push_back(e);
          },
          g().sys.items_on_board);
      // A heart left lying would be counted again on the next turn, and any item left would raise
      // the lambs' chance.
      for (const Entity& e : items) ecs::delete_(e);
    }
  }
  // All 72 gates are free again, so no run left one occupied.
  EXPECT_EQ(g().spawning.empty_gates.size, 72u);
  struct Expectation {
    const char* kind;
    // The mean is trials times chance: 1000 turns at 0.12 give 120 skeletons, while brutes have
    // 800 turns from turn 200 on plus the batch of two, about 32.7.
    double mean, sd;  // per 1,000 turns
  } expected[] = {
      {"skeleton", 120.0, std::sqrt(1000 * 0.12 * 0.88)},
      {"brute", 2 + 800 * 0.03833333333333333, std::sqrt(800 * 0.0383 * 0.9617)},
  };
  for (const Expectation& e : expected) {
    SCOPED_TRACE(e.kind);
    const double n = made[e.kind];
    // Variances add over the runs, so the deviation grows with the square root of their number.
    // For skeletons the band is 600 give or take about 92, for brutes about 163 give or take 49.
    EXPECT_NEAR(n, runs * e.mean, 4 * e.sd * std::sqrt(double(runs)));
  }
  // Exact, because hearts follow the turn and not a draw: one on turns 10, 110 and so on up to
  // 910.
  EXPECT_EQ(hearts, runs * 10);
}

}  // namespace
}  // namespace game_testing

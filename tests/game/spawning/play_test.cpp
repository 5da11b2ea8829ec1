// A long headless game with the schedule running: the arena fills through the gates, monsters
// die and drop their items, and the board stays consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "core/events.h"
#include "ecs/registry.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/headless.h"
#include "game/support/fixture.h"
#include "game/world/body.h"
#include "support/temp_dir.h"

namespace {

using namespace game;
using game_testing::shared_cell;

int count_items(Game& g, ItemTag tag) {
  int n = 0;
  ecs::system_for_each_entity([&](const Entity&, PosRef&, ItemData& d) { n += d.tag == tag; },
                              g.sys.items_on_board);
  return n;
}

TEST(SpawningPlay, TwoThousandInvincibleTurnsKeepOneThingPerCell) {
  testing_support::TempDir dir;
  HeadlessGame h(20261217, dir.path().string(), 120.0);
  Game& g = h.game();
  g.invincible_mode = true;
  SeededRng player_choice(77);
  constexpr int arrows[] = {core::EVENT_KEYUP, core::EVENT_KEYDOWN, core::EVENT_KEYLEFT,
                            core::EVENT_KEYRIGHT};
  const auto arrow = [&] { return arrows[player_choice.random_integer(4)]; };
  std::size_t most_entities = 0, entities_at_1000 = 0;
  // More than a full board with its items, the pools, the screen's controls and a turn's
  // effects (this game stays under 500).
  constexpr std::size_t entity_bound = 1000;
  // Killed things still on their way out once a turn has played out (the fall of a kill made
  // after the player's action may still be under way).
  constexpr std::size_t killed_bound = 20;
  std::size_t most_marked = 0;
  int inputs = 0, tomes = 0;
  while (g.turn_counter < 2000 && inputs < 8000) {
    // Steps (a step into a monster strikes it) and now and then a pass.
    h.key(player_choice.random_real() < 0.15 ? ' ' : arrow());
    h.settle(400);
    ++inputs;
    // Every turn's animation ends (a member nobody holds would leave input blocked for good).
    ASSERT_TRUE(h.idle()) << "turn " << g.turn_counter;
    ASSERT_TRUE(player_alive_p(g)) << "turn " << g.turn_counter;
    ASSERT_EQ(shared_cell(g), "") << "turn " << g.turn_counter;
    tomes += count_items(g, ItemTag::tome);
    // Nothing of a turn stays behind: the killed leave the game, every animation built is
    // played, and its carriers go.
    const LiveCounts live = live_counts(g);
    ASSERT_LE(live.entities, entity_bound) << "turn " << g.turn_counter;
    ASSERT_LE(live.marked_for_deletion, killed_bound) << "turn " << g.turn_counter;
    most_marked = std::max(most_marked, live.marked_for_deletion);
    ASSERT_EQ(live.never_started_duremes, 0u) << "turn " << g.turn_counter;
    const std::size_t entities = live.entities;
    most_entities = std::max(most_entities, entities);
    if (g.turn_counter == 1000) entities_at_1000 = entities;
    // The debug mode tops the health up by 10 at a turn's start; a crowd can still take more
    // in one turn, which this test is not about.
    if (get_health(g.the_player) < 30) heal(g.the_player, 30 - get_health(g.the_player));
  }
  EXPECT_EQ(g.turn_counter, 2000);
  EXPECT_EQ(tomes, 0);  // tomes come only from eggs, which hold only what lay on the board
  // Monsters, items and effects come and go; pooled effects are reused.
  EXPECT_LT(most_entities, 3000u);
  EXPECT_LT(ecs::live_entities().size(), entities_at_1000 + 1000);
  std::cout << "play: at most " << most_entities << " entities, " << entities_at_1000
            << " at turn 1000, " << ecs::live_entities().size() << " at the end, at most "
            << most_marked << " killed on their way out\n";
}

}  // namespace

#include "game/flow/turn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/events.h"
#include "flow_fixture.h"
#include "game/flow/end_game.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

constexpr int up = core::EVENT_KEYUP, right = core::EVENT_KEYRIGHT, escape = core::EVENT_KEYESCAPE;

class TurnDriver : public FlowTest {
 protected:
  // The calls from the first of name on.
  std::vector<std::string> calls_from(const std::string& name) const {
    auto it = std::find(calls.begin(), calls.end(), name);
    return {it, calls.end()};
  }
  // A dureme that notes the game time it started at.
  DuremePtr noting_start(double ms, std::optional<double>& started) {
    DuremePtr d = timed_dureme(g(), ms);
    on_start(d, Procedure([this, &started] { started = g().now_ms; }));
    return d;
  }
};

// What the driver does with each kind of chord result, from keys through the whole frame.
TEST_F(TurnDriver, ResultFlagTable) {
  struct Row {
    const char* name;
    std::function<void()> setup;
    std::vector<int> keys;
    bool world_turn, markers, game_ends;
  };
  // clang-format off
  const Row rows[] = {
      {"(any false false false): an empty chord", {}, {'Q'}, false, false, false},
      {"(any false false false): a waiting chord", {}, {'z'}, false, false, false},
      {"(any false d false): the cancel's hop", {}, {'z', escape}, false, true, false},
      {"(true true d s): a turn", {}, {' '}, true, true, false},
      {"(false true d s): the player was dead", [this] {
         damage(g().the_player, 10);
       }, {' '}, false, false, true},
      {"the player killed between turns makes no move", [this] {
         ecs::remove_component(g().the_player, c_health);
       }, {'c', core::EVENT_KEYLEFT}, false, false, true},
      {"a turn that brings no animation: nothing happened", [this] {
         g().flow.services.move_pos_x = [](Game&, const Entity&, double, const Pos&) {
           return DuremePtr();
         };
       }, {right}, false, false, false},
      {"the lore viewer's reading, player alive", [this] {
         g().top_level_state = TopLevelState::lore_reading;
       }, {right}, false, true, false},
      {"the kill screen's reading, player gone", [this] {
         g().top_level_state = TopLevelState::kill_screen;
         ecs::remove_component(g().the_player, c_health);
       }, {'Q'}, false, false, false},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    if (r.setup) r.setup();
    for (int k : r.keys) key(k);
    EXPECT_EQ(called("update_monsters"), r.world_turn);
    EXPECT_EQ(called("update_full_health_markers"), r.markers);
    EXPECT_EQ(!g().flow.accepting_input, r.game_ends);
    settle();
    EXPECT_FALSE(g().flow.buffering_input);
    EXPECT_EQ(called("kill_screen_button"), r.game_ends);
  }
}

TEST_F(TurnDriver, WorldTurnOrder) {
  ecs::entity({with(c_turn_hook, std::vector<TurnHook>{
                                     [this](const Entity&) { calls.push_back("turn_hook"); }})});
  monsters_dureme = timed_dureme(g(), 300.0);
  key(' ');
  EXPECT_EQ(calls_from("turn_hook"),
            (std::vector<std::string>{"turn_hook", "execute_spawn_scheme 1", "update_monsters",
                                      "gate_release_dureme", "update_full_health_markers",
                                      "update_empty_health_markers"}));
  EXPECT_TRUE(g().flow.buffering_input);
  run_for(250.0);
  EXPECT_FALSE(called("update_items_on_board"));  // the moves are still being shown
  settle();
  EXPECT_EQ(calls.back(), "update_items_on_board");
  EXPECT_FALSE(g().flow.buffering_input);
}

// After a plain step with nothing next to the new cell the monsters move alongside the
// player; after a step next to a monster they wait for it; near gates wait for everything.
TEST_F(TurnDriver, SequentialAndParallelParts) {
  struct Row {
    const char* name;
    bool monster_beside, gates_near;
    double monsters_at, gates_at;  // game time after the key's frame began
  };
  // clang-format off
  const Row rows[] = {
      {"a plain step", false, false, 0, 0},
      {"a step next to a monster", true, false, 100, 0},
      {"a gate release near the player", true, true, 100, 400},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    if (r.monster_beside) thing(11, 9);
    std::optional<double> monsters, gates;
    monsters_dureme = noting_start(300.0, monsters);
    DuremePtr gate = noting_start(50.0, gates);
    g().flow.services.gate_release_dureme = [&](Game&) { return GateRelease{r.gates_near, gate}; };
    const double t0 = g().now_ms;
    key(right);  // a 100 ms step
    settle();
    ASSERT_TRUE(monsters && gates);
    // Timeouts are strict and frames 16 ms long: a stage starts within a frame of its time.
    EXPECT_GE(*monsters - t0, r.monsters_at);
    EXPECT_LT(*monsters - t0, r.monsters_at + 20.0);
    EXPECT_GE(*gates - t0, r.gates_at);
    EXPECT_LT(*gates - t0, r.gates_at + 40.0);
  }
}

// Input is blocked before the hook that frees it is attached: a turn whose every part has
// already ended leaves input free.
TEST_F(TurnDriver, ATurnThatHasAlreadyEndedLeavesInputFree) {
  auto ended = [](Game& gg) {
    DuremePtr d = make_dureme_x(gg);
    end_x(d);
    return d;
  };
  FlowServices& s = g().flow.services;
  s.move_pos_x = [ended](Game& gg, const Entity&, double, const Pos&) { return ended(gg); };
  s.gate_release_dureme = [ended](Game& gg) { return GateRelease{false, ended(gg)}; };
  monsters_dureme = ended(g());
  key(right);
  EXPECT_EQ(g().turn_counter, 1);
  EXPECT_TRUE(called("update_items_on_board"));
  EXPECT_FALSE(g().flow.buffering_input);
  key(right);  // taken in the very next frame
  EXPECT_EQ(g().turn_counter, 2);
}

TEST_F(TurnDriver, InvincibleModeTopsUpBelowTwenty) {
  g().invincible_mode = true;
  ecs::entity_component(g().the_player, c_health_cap) = 30.0;  // the caps leave it alone
  damage(g().the_player, 5);
  key(' ');
  EXPECT_EQ(player_health(), 15.0);
  settle();
  heal(g().the_player, 5);
  key(' ');
  EXPECT_EQ(player_health(), 20.0);
}

// The player raises a column with one health left: the turn plays out, input is refused
// meanwhile, and the kill screen opens 100 ms after the turn's animation.
TEST_F(TurnDriver, DeathEndsTheGameAfterTheTurnsAnimation) {
  damage(g().the_player, 9);
  monsters_dureme = timed_dureme(g(), 1000.0);
  key('c');
  const double wall0 = clock.ms;  // the game clock restarts at the kill screen
  key(up);
  EXPECT_FALSE(g().flow.accepting_input);
  EXPECT_TRUE(called("reset_splash_queue"));
  EXPECT_FALSE(called("update_full_health_markers"));
  key(' ');  // refused
  EXPECT_TRUE(g().flow.input_buffer.empty());
  while (g().top_level_state == TopLevelState::gameplay && clock.ms - wall0 < 3000.0) frame();
  EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_GE(clock.ms - wall0, 1100.0);
  EXPECT_LT(clock.ms - wall0, 1140.0);
  EXPECT_EQ(stored_last(g()), 1);
  EXPECT_EQ(calls_of("text YOU DIED AFTER 1 TURNS.").size(), 10u);
}

}  // namespace
}  // namespace game_testing

namespace game_testing {
namespace {

// An animation dropped before it ends (its carrier deleted mid-way) can never end: the turn is
// finished in the next frame all the same, and a death in it still reaches the kill screen.
TEST_F(TurnDriver, ATurnWhoseAnimationIsDroppedStillFinishes) {
  monsters_dureme = make_dureme_x(g());  // started by the turn, never ended
  key(right);
  for (int i = 0; i < 10; ++i) frame();  // the player's step is over
  EXPECT_TRUE(g().flow.buffering_input);
  monsters_dureme = nullptr;  // nothing holds the monsters' move any more
  frame();
  EXPECT_FALSE(g().flow.buffering_input);
  key(right);
  EXPECT_EQ(g().turn_counter, 2);

  damage(g().the_player, 9);
  monsters_dureme = make_dureme_x(g());
  key('c');
  key(up);
  for (int i = 0; i < 10; ++i) frame();
  monsters_dureme = nullptr;
  for (int i = 0; i < 40 && g().top_level_state == TopLevelState::gameplay; ++i) frame();
  EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_EQ(stored_last(g()), 3);
}

}  // namespace
}  // namespace game_testing

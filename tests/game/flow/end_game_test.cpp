#include "game/flow/end_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "core/events.h"
#include "flow_fixture.h"
#include "game/board/dust_mark.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/store.h"
#include "support/log_capture.h"

namespace game_testing {
namespace {

using namespace game;

class EndGame : public FlowTest {
 protected:
  // Ends the game at turn n (the last turn's animation already over) and runs frames until
  // the kill screen shows.
  void die_at(std::int64_t n) {
    g().top_level_state = TopLevelState::gameplay;
    g().turn_counter = n;
    end_game(g(), nullptr);
    for (int i = 0; i < 50 && g().top_level_state != TopLevelState::kill_screen; ++i) frame();
    ASSERT_EQ(g().top_level_state, TopLevelState::kill_screen);
  }
  bool stored(const char* key) { return db_ref(g().db, core::Value::symbol(key)).has_value(); }
};

TEST_F(EndGame, BestIsNeverLoweredAcrossGames) {
  struct Row {
    std::int64_t turns, last, best;
  };
  // clang-format off
  const Row games[] = {{5, 5, 5}, {3, 3, 5}, {5, 5, 5}, {8, 8, 8}};
  for (const Row& r : games) {
    SCOPED_TRACE(r.turns);
    calls.clear();
    die_at(r.turns);
    EXPECT_EQ(stored_last(g()), r.last);
    EXPECT_EQ(stored_best(g()), r.best);
    EXPECT_EQ(calls_of("text (BEST: " + std::to_string(r.best) + ")").size(), 10u);
  }
}

// Whatever the settings store holds as the best, a death never leaves a lower best behind: a
// count the game can read is raised or kept (a real beyond the range reads as the largest
// count, so a death never beats it), and a best it cannot read, or a file it cannot read, is
// kept whole in a copy before the store is written.
TEST_F(EndGame, NoStoredBestIsEverLoweredByADeath) {
  namespace fs = std::filesystem;
  const std::string largest = std::to_string(std::numeric_limits<std::int64_t>::max());
  struct Row {
    const char* stored;      // the whole file before the death
    std::int64_t turns;      // of the game that ends
    const char* best_after;  // the best stored after it, as written
    const char* shown;       // the kill screen's best
    bool copy_kept;          // the file before, whole in dbal2.corrupt
  };
  const Row rows[] = {
      {"((best . 1e308))", 40, "1e308", largest.c_str(), false},
      {"((best . +inf.0))", 40, "+inf.0", largest.c_str(), false},
      {"((best . 1e19))", 40, "1e19", largest.c_str(), false},
      {"((best . 9223372036854775807))", 40, "9223372036854775807", largest.c_str(), false},
      {"((best . 12.5))", 12, "12.5", "12", false},
      {"((best . 12.5))", 13, "13", "13", false},
      {"((best . -inf.0))", 4, "4", "4", false},
      {"((best . -7))", 0, "0", "0", false},
      {"((best . +nan.0))", 4, "4", "4", true},
      {"((best . \"100\"))", 4, "4", "4", true},
      {"((best 1 2 3))", 0, "1", "1", false},  // (best 1 2 3): the value is 1
      {"((best . 99999999999999999999))", 4, "4", "4", true},  // no integer holds it: damaged
      {"((best . 5)) ((best . 6) (kept . \"x\"))", 3, "5", "5", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.stored) + " then a death at " + std::to_string(r.turns));
    restart();
    const fs::path db = g().db;
    std::ofstream(db) << r.stored;
    testing_support::LogCapture log;
    calls.clear();
    die_at(r.turns);
    const std::optional<core::Value> best = db_ref(db.string(), core::Value::symbol("best"));
    ASSERT_TRUE(best);
    EXPECT_EQ(*best, core::Value::read(r.best_after));
    EXPECT_EQ(db_ref(db.string(), core::Value::symbol("last")), core::Value(r.turns));
    EXPECT_EQ(calls_of(std::string("text (BEST: ") + r.shown + ")").size(), 10u);
    const fs::path copy = db.string() + ".corrupt";
    EXPECT_EQ(fs::exists(copy), r.copy_kept);
    if (r.copy_kept) {
      std::ifstream in(copy);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), r.stored);
      int said = 0;
      for (const auto& l : log.lines()) said += l.message.find("it was kept as ") != std::string::npos;
      EXPECT_EQ(said, 1);
      EXPECT_TRUE(log.contains("WARNING", "it was kept as " + copy.string()));
    }
    fs::remove(copy);
  }
}

TEST_F(EndGame, AGameOfNoTurnStoresLastZeroAndNoBest) {
  db_set(g().db, core::Value::symbol("mute-state"), core::Value::keyword("muted"));
  die_at(0);
  EXPECT_TRUE(stored("last"));
  EXPECT_EQ(stored_last(g()), 0);
  EXPECT_FALSE(stored("best"));  // 0 is not greater than the default 0
  EXPECT_TRUE(stored("mute-state"));  // the other keys are kept
  EXPECT_EQ(calls_of("text (BEST: 0)").size(), 10u);
}

TEST_F(EndGame, KillScreenShowsTheScoreShakingOverAnEmptyScreen) {
  g().board.dust_mark = ecs::entity({with(c_position, 1.0, 1.0), with(c_board_position, 1.0, 1.0)});
  Entity mark = g().board.dust_mark;
  g().sound.music = 5;
  g().sound.deathloop = 6;
  die_at(12);
  EXPECT_FALSE(g().board.dust_mark);
  EXPECT_FALSE(ecs::entity_has_component_p(mark, c_position));
  const std::string died = "text YOU DIED AFTER 12 TURNS. at 160,260 centred on screen";
  EXPECT_EQ(calls_of("text YOU DIED AFTER 12 TURNS."), std::vector<std::string>(10, died));
  EXPECT_EQ(calls_of("text (BEST: 12)"),
            std::vector<std::string>(10, "text (BEST: 12) at 160,240 centred on screen"));
  EXPECT_EQ(calls_of("shake_now 300000 3.000000").size(), 20u);
  EXPECT_EQ(calls_of("kill_screen_button").size(), 1u);
  EXPECT_FALSE(ecs::entity_has_component_p(g().the_player, c_health));  // every entity dropped
  EXPECT_LT(g().now_ms, 20.0);  // the clock started again
  EXPECT_FALSE(g().flow.buffering_input);
  EXPECT_TRUE(g().chord.empty());
  const auto& shown = g().shown_texts;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "YOU DIED AFTER 12 TURNS."), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "(BEST: 12)"), 1);
  // The game music stops and the kill screen's loop plays.
  std::vector<std::pair<SoundCall::Kind, std::optional<int>>> music;
  for (const auto& c : sound.calls)
    if (c.kind != SoundCall::Kind::load) music.emplace_back(c.kind, c.id);
  EXPECT_EQ(music, (std::vector<std::pair<SoundCall::Kind, std::optional<int>>>{
                       {SoundCall::Kind::stop, 5}, {SoundCall::Kind::loop, 6}}));
}

TEST_F(EndGame, KillScreenIsSilentWithSoundOff) {
  g().sound.sound_state = SoundState::muted;
  g().sound.music = 5;
  g().sound.deathloop = 6;
  die_at(1);
  for (const auto& c : sound.calls) EXPECT_EQ(c.kind, SoundCall::Kind::load);
}

// Input is refused for the first 300 ms of the kill screen's game time: a key at 100 ms is
// lost; a key at 400 ms leaves the kill screen and a new game is built 300 ms later.
TEST_F(EndGame, KillScreenRefusesInputForItsFirst300Ms) {
  die_at(4);
  run_for(100.0);
  key('z');
  EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_TRUE(g().flow.input_buffer.empty());
  run_for(400.0 - g().now_ms);
  ASSERT_TRUE(g().flow.accepting_input);
  const double t = g().now_ms;
  key('z');
  EXPECT_FALSE(g().flow.accepting_input);
  while (!called("reinit_game") && g().now_ms < t + 1000.0) frame();
  EXPECT_GE(g().now_ms - t, 300.0);
  EXPECT_LT(g().now_ms - t, 300.0 + 20.0);
  EXPECT_EQ(g().top_level_state, TopLevelState::gameplay);
  EXPECT_TRUE(g().flow.accepting_input);
}

TEST_F(EndGame, KeysDuringTheDeathAnimationAreLost) {
  DuremePtr last = timed_dureme(g(), 500.0);
  start_x(last);
  end_game(g(), last);
  EXPECT_FALSE(g().flow.accepting_input);
  EXPECT_TRUE(g().flow.buffering_input);
  key('z');
  run_for(550.0);
  EXPECT_EQ(g().top_level_state, TopLevelState::gameplay);  // 100 ms after the animation
  EXPECT_TRUE(g().flow.input_buffer.empty());
  EXPECT_TRUE(g().chord.empty());
  run_for(100.0);
  EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_EQ(calls_of("reset_splash_queue").size(), 1u);
}

TEST_F(EndGame, ControlHintsTwoSecondsApart) {
  splash_controls(g());
  std::vector<double> at;
  const double t0 = g().now_ms;
  while (g().now_ms < t0 + 9000.0) {
    const std::size_t n = calls.size();
    frame();
    if (calls.size() > n) at.push_back(g().now_ms - t0);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "splash ARROW KEYS TO MOVE/POINT coloured small",
                       "splash 1-5 TO USE ITEMS coloured small",
                       "splash COLUMNS(C)/LIGHTNING(Z) REDUCE HEALTH coloured small",
                       "splash LIGHTNING ABSORBS HEALTH coloured small",
                       "splash LINE UP MONSTERS TO GAIN MORE coloured small"}));
  ASSERT_EQ(at.size(), 5u);
  for (std::size_t i = 0; i < at.size(); ++i) {
    EXPECT_GT(at[i], help_wait(static_cast<int>(i)));
    EXPECT_LE(at[i], help_wait(static_cast<int>(i)) + 16.0);
  }
}

TEST_F(EndGame, SplashExceptionShowsTheFailure) {
  splash_exception(g(), std::runtime_error("the music would not start"));
  EXPECT_EQ(calls, std::vector<std::string>{"splash the music would not start"});
}

}  // namespace
}  // namespace game_testing

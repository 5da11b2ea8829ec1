#include "game/flow/new_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/game.h"
#include "game/support/fixture.h"

namespace game_testing {
namespace {

using namespace game;
namespace fs = std::filesystem;

class NewGame : public GameTest {
 protected:
  std::vector<double> pending() const {
    std::vector<double> due;
    for (const auto& [t, callbacks] : game->callback_table) due.push_back(t);
    return due;
  }
  void write_script(const std::string& name, const std::string& text) {
    fs::create_directories(dir.path() / "scripts");
    std::ofstream(dir.path() / "scripts" / (name + ".lua")) << text;
  }
};

TEST_F(NewGame, TheFirstGameStartsTheClock) {
  clock.ms = 5000;
  game_init_procedure(g());
  EXPECT_EQ(g().last_tick, 5000.0);
  EXPECT_EQ(g().now_ms, 0.0);
  // The health markers' first update and the end of the first load.
  EXPECT_EQ(pending(), (std::vector<double>{180.0, 3000.0}));
  EXPECT_TRUE(g().flow.first_load);
  run_for(3001);
  EXPECT_FALSE(g().flow.first_load);
}

TEST_F(NewGame, AGameAfterTheKillScreenHasOnlyItsOwnTimeouts) {
  game_init_procedure(g());
  run_for(3100);
  timeout_x(g(), 50, [] { ADD_FAILURE() << "a timeout of the old game ran"; });
  // What the kill screen does: drop the timeouts and restart the clock.
  reset_simple_timeouts(g());
  init_time_info(g(), clock);
  run_for(200);
  const double before = g().now_ms;
  reinit_game(g());
  EXPECT_EQ(g().now_ms, before) << "a later game keeps the running clock";
  EXPECT_EQ(pending(), (std::vector<double>{before + 180.0}));
  EXPECT_TRUE(g().flow.accepting_input);
  EXPECT_FALSE(g().flow.buffering_input);
}

TEST_F(NewGame, ScriptsRunBeforeTheFirstGameAndAfterEachGame) {
  write_script("pre-init", "game.invincible_mode = true\n");
  write_script("post-init", "game.turn_counter = game.turn_counter + 1\n");
  int starts = 0;
  add_to_hook(g().hooks, HookName::start, make_hook_procedure([&] {
                ++starts;
                EXPECT_EQ(g().turn_counter, starts) << "the start hook runs after post-init";
              }));
  game_init_procedure(g());
  EXPECT_TRUE(g().invincible_mode);
  g().invincible_mode = false;
  reinit_game(g());
  EXPECT_FALSE(g().invincible_mode) << "pre-init runs once";
  EXPECT_EQ(g().turn_counter, 2);
  EXPECT_EQ(starts, 2);
}

TEST_F(NewGame, ReinitDropsTheOldGamesEntitiesAndStopsTheDeathLoop) {
  game_init_procedure(g());
  g().sound.deathloop = 7;
  Entity old = ecs::entity({with(c_position, 1.0, 1.0), with(c_health, 3.0)});
  sound.calls.clear();
  reinit_game(g());
  EXPECT_FALSE(ecs::entity_has_component_p(old, c_position));
  ASSERT_FALSE(sound.calls.empty());
  EXPECT_EQ(sound.calls[0].kind, SoundCall::Kind::stop);
  EXPECT_EQ(sound.calls[0].id, 7);
}

TEST_F(NewGame, TheBottomHalfOfTheArena) {
  for (int y = 0; y < 18; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(position_in_bottom_half_of_arena(4, y), y > 8);
  }
}

}  // namespace
}  // namespace game_testing

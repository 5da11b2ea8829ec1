// The real program on a private Xvfb: its window, its new game on screen, its start-up
// scripts and a script's failure.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/window_shot.h"
#include "game/support/program_folder.h"
#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/x_harness.h"

// After GoogleTest: Xlib's macros collide with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using game_testing::install;
using game_testing::log_text;
using game_testing::write_script;
using testing_support::TempDir;
using testing_support::XClient;
using testing_support::XvfbServer;

// The new game on screen: the arena (floor, walls and gates, the player, the columns) in the
// upper two thirds, the controls and the hearts below it.
TEST(Program, OpensItsWindowAndShowsTheNewGame) {
  testing_support::AlsaHarness alsa;  // the program's sound goes to a file device
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = install(dir.path());
  write_script(dir.path(), "post-init", "print('post-init ran at turn ' .. game.turn_counter)\n");
  auto game = game_testing::start_program(exe, xvfb.display_name());
  XClient client(xvfb.display_name());
  auto w = game_testing::program_window(client, *game);
  ASSERT_TRUE(w) << game->stderr_text();
  EXPECT_EQ(w->width, 320);
  EXPECT_EQ(w->height, 480);
  // The first frames come slowly in the sanitizer build.
  game_testing::WindowShot shot;
  testing_support::wait_until([&] {
    game->drain(100);
    client.sync();
    shot = game_testing::grab_window(client.display(), w->id);
    return !shot.ok() || shot.lit_share(0, 320) >= 0.5;
  });
  ASSERT_TRUE(shot.ok());
  if (const char* folder = std::getenv("MORROWGAST_SCREENSHOTS")) {
    fs::create_directories(folder);
    game_testing::write_png(shot, (fs::path(folder) / "program-new-game.png").string());
  }
  EXPECT_GT(shot.lit_share(16, 304), 0.9) << "the floor covers the arena";
  EXPECT_GT(shot.lit_share(330, 480), 0.02) << "the controls below the arena";
  EXPECT_LT(shot.lit_share(330, 480), 0.9) << "on black";
  game->send_signal(SIGTERM);
  EXPECT_EQ(game->wait_exit(), 0) << game->stderr_text();
  const std::string log = log_text(dir.path());
  EXPECT_NE(log.find("[SYSTEM]"), std::string::npos);
  EXPECT_NE(log.find(": script: post-init ran at turn 0\n"), std::string::npos) << log;
}

TEST(Program, AScriptErrorEndsTheProgramWithItsFileLineAndMessage) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = install(dir.path());
  write_script(dir.path(), "pre-init", "game.turn_counter = 1\ngame.turn_counter = = 2\n");
  auto game = game_testing::start_program(exe, xvfb.display_name());
  EXPECT_EQ(game->wait_exit(), 1) << game->stderr_text();
  const std::string log = log_text(dir.path());
  EXPECT_NE(log.find("[ERROR]"), std::string::npos) << log;
  EXPECT_NE(log.find("scripts/pre-init.lua:2: unexpected symbol near '='"), std::string::npos)
      << log;
  EXPECT_NE(log.find(": HALT\n"), std::string::npos) << log;
}

}  // namespace

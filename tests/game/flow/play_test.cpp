// The real program on a private Xvfb, played with XTEST key presses: a move, a column, bolts
// until the player dies, the kill screen and the restart.  Screenshots of each stage go to
// the folder MORROWGAST_SCREENSHOTS when it is set.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/support/program_folder.h"
#include "game/world/store.h"
#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/x_harness.h"
#include "window_shot.h"

// After GoogleTest: Xlib defines macros (None, Bool) that GoogleTest uses as names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace game_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::WindowInfo;
using testing_support::XClient;
using testing_support::XvfbServer;

// Why the program has ended, when it has: its exit status, its log and what it wrote.
std::optional<std::string> ended(ChildProcess& game, const fs::path& dir) {
  const std::optional<int> status = game.wait_exit(0);
  if (!status) return std::nullopt;
  return "the program ended with status " + std::to_string(*status) + "\n" + log_text(dir) +
         game.stderr_text();
}

// The program must run until the test ends it: an earlier end fails the test.
#define STOP_IF_ENDED() \
  if (const auto why = ended(game, dir.path())) FAIL() << *why

TEST(GamePlay, MoveColumnBoltDieAndRestartInTheRealProgram) {
  testing_support::AlsaHarness alsa;  // the program's sound goes to a file device
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  fs::create_directory(dir.path() / "log");  // logging on, to read a failure
  // A player who has finished the tutorial: no cards over the board.
  game::db_set((dir.path() / "db-tutorial").string(), core::Value::symbol("stage"),
               core::Value::keyword("done"));
  const fs::path exe = dir.path() / "morrowgast";
  fs::copy_file(MORROWGAST_PATH, exe);
  ChildProcess game({exe.string()},
                    {{"DISPLAY", xvfb.display_name()}, {"MESA_SHADER_CACHE_DISABLE", "true"}});
  XClient client(xvfb.display_name());
  // The window, unless the program ends first (the sanitizer build starts slowly under load).
  const std::optional<WindowInfo> w = program_window(client, game);
  if (!w) {
    STOP_IF_ENDED();
    FAIL() << "no window\n" << log_text(dir.path()) << game.stderr_text();
  }
  client.move_pointer(w->x + 160, w->y + 240);  // the keyboard follows the pointer
  Player play(client, *w, "flow-");
  // The arena drawn (the first frames come slowly in the sanitizer build), at rest: the wait
  // button the player compares with.
  const WindowShot start = play.until(
      "1-start", [](const WindowShot& s) { return s.ok() && s.lit_share(0, 320) > 0.5; }, true);
  STOP_IF_ENDED();
  ASSERT_TRUE(start.ok());
  EXPECT_GT(start.lit_share(0, 320), 0.5);  // the arena is drawn
  play.remember_wait_button(start);

  // Each input is sent once the program has shown the effect of the one before.
  play.key(XK_Right);  // a step, or a bump into a starting column
  play.settle("2-moved");
  STOP_IF_ENDED();
  play.ask_direction("3-column-waits", XK_c);
  play.give_direction("3-column", XK_Up);
  STOP_IF_ENDED();
  play.ask_direction("4-bolt-waits", XK_z);
  play.key(XK_Left);
  // The lightning lasts 150 ms of game time, after a frame or two of the slow sanitizer build:
  // a burst of shots to look at.
  for (int i = 0; i < 8; ++i) {
    play.shot("4-bolt-" + std::to_string(i));
    pause_ms(40);
  }
  play.answer("5-after-bolt", [&play](const WindowShot& s) { return play.wait_shown(s); });
  STOP_IF_ENDED();

  // Bolts into the empty board cost health; fire until the player is gone.
  const auto over = [&dir] { return stored(dir.path(), "last").has_value(); };
  const unsigned long dirs[] = {XK_Left, XK_Down, XK_Right, XK_Up};
  for (int i = 0; i < 60 && !over(); ++i) {
    play.ask_direction("6-bolt-waits", XK_z, over);
    if (over()) break;
    play.give_direction("6-bolt", dirs[i % 4], over);
    STOP_IF_ENDED();
  }
  const auto last = stored(dir.path(), "last");
  ASSERT_TRUE(last) << log_text(dir.path());
  // Only the two lines in the middle ("YOU DIED AFTER n TURNS." above "(BEST: b)"): white
  // text on black, nothing above or below.
  const WindowShot kill = play.until("6-kill-screen", [](const WindowShot& s) {
    return s.lit_share(0, 180) < 0.01 && s.bright_share(190, 270) > 0.02 &&
           s.lit_share(300, 480) < 0.01;
  });
  EXPECT_LT(kill.lit_share(0, 180), 0.01);
  EXPECT_GT(kill.bright_share(190, 270), 0.02);
  EXPECT_LT(kill.lit_share(300, 480), 0.01);
  EXPECT_EQ(stored(dir.path(), "best"), *last > 0 ? last : std::nullopt);
  std::printf("kill screen: YOU DIED AFTER %lld TURNS. (BEST: %lld)\n",
              static_cast<long long>(*last),
              static_cast<long long>(stored(dir.path(), "best").value_or(0)));

  // A new game 300 ms after the key, its hearts in place after 400 more.
  const WindowShot again = play.leave_kill_screen(
      "7-new-game", [](const WindowShot& s) { return s.lit_share(0, 320) > 0.5; });
  STOP_IF_ENDED();
  EXPECT_GT(again.lit_share(0, 320), 0.5);

  game.send_signal(SIGTERM);
  EXPECT_EQ(game.wait_exit(), 0) << game.stderr_text();
  EXPECT_EQ(log_text(dir.path()).find("HALT"), std::string::npos) << log_text(dir.path());
}

}  // namespace
}  // namespace game_testing

// The screens in the real program on a private Xvfb: the first start shows the tutorial's first
// card over the arena with the HUD and the hearts; a click on the lore button opens the viewer
// on the first help page, the right arrow turns to the second, a second click closes it.  A
// first game played through the tutorial shows its nine cards.
// Screenshots of each stage go to the folder MORROWGAST_SCREENSHOTS when it is set.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/flow/window_shot.h"
#include "game/support/program_folder.h"
#include "game/world/store.h"
#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/x_harness.h"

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

// The mean colour of a box of the shot (rows from the top).
std::array<double, 3> mean_rgb(const WindowShot& s, int x0, int y0, int x1, int y1) {
  std::array<double, 3> sum{0, 0, 0};
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
                             static_cast<std::size_t>(x)) *
                            3;
      for (int c = 0; c < 3; ++c)
        sum[static_cast<std::size_t>(c)] += s.rgb[i + static_cast<std::size_t>(c)];
      ++n;
    }
  for (double& v : sum) v /= n;
  return sum;
}

// The share of pixels of a box that differ between two shots.
double changed_share(const WindowShot& a, const WindowShot& b, int y0, int y1) {
  std::size_t n = 0, changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < a.width; ++x, ++n) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                             static_cast<std::size_t>(x)) *
                            3;
      if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2])
        ++changed;
    }
  return n ? static_cast<double>(changed) / static_cast<double>(n) : 0.0;
}

// The real program, started in a fresh folder (with a log folder, to read a failure) on a
// private Xvfb and a sound file device, its window found and the pointer over its middle (the
// keyboard follows the pointer).
class ScreensWindow : public ::testing::Test {
 protected:
  void start_program() {
    ASSERT_TRUE(xvfb.ok());
    fs::create_directory(dir.path() / "log");
    const fs::path exe = dir.path() / "morrowgast";
    fs::copy_file(MORROWGAST_PATH, exe);
    program.emplace(std::vector<std::string>{exe.string()},
                    std::vector<ChildProcess::EnvChange>{{"DISPLAY", xvfb.display_name()}});
    client.emplace(xvfb.display_name());
    window = program_window(*client, *program);
    ASSERT_TRUE(window) << "no window\n" << log_text(dir.path()) << program->stderr_text();
    client->move_pointer(window->x + 160, window->y + 240);
    shots.emplace(*client, *window, "screens-");
  }
  // Ends the program as SIGTERM does: exit status 0 and no failure in its log.
  void stop() {
    program->send_signal(SIGTERM);
    EXPECT_EQ(program->wait_exit(), 0) << program->stderr_text();
    EXPECT_EQ(log_text(dir.path()).find("HALT"), std::string::npos) << log_text(dir.path());
  }

  XvfbServer xvfb{1024, 768};
  testing_support::AlsaHarness alsa;  // the game opens its sound output
  TempDir dir;
  std::optional<ChildProcess> program;
  std::optional<XClient> client;
  std::optional<WindowInfo> window;
  std::optional<Player> shots;
};

TEST_F(ScreensWindow, FirstStartShowsTheTutorialAndTheLoreButtonOpensTheHelpBook) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Player& screens = *shots;

  // Card 1 has slid in over the top rows of the arena; the HUD is below.  Each shot waits
  // until the screen shows what it looks for and has come to rest (the slides have ended).
  const WindowShot start = screens.until(
      "1-first-start",
      [](const WindowShot& s) {
        return s.ok() && s.lit_share(24, 140) > 0.95 && s.lit_share(420, 480) > 0.5 &&
               s.lit_share(355, 415) > 0.4;
      },
      true);
  ASSERT_TRUE(start.ok());
  ASSERT_EQ(start.width, 320);
  ASSERT_EQ(start.height, 480);
  EXPECT_GT(start.lit_share(24, 140), 0.95);  // the card (basalt panel, not the dark floor)
  EXPECT_GT(start.lit_share(420, 480), 0.5);  // the lower button row
  EXPECT_GT(start.lit_share(355, 415), 0.4);  // the upper button row
  EXPECT_EQ(game::db_ref((dir.path() / "db-tutorial").string(), core::Value::symbol("stage")),
            core::Value::keyword("move"));

  // The lore button (top left, 24 x 24) opens the help book on its first page.
  screens.tap({12, 12});
  // Paper over the whole screen: light, warm.
  const auto paper_over_all = [&start](const WindowShot& s) {
    const auto rgb = mean_rgb(s, 40, 100, 280, 380);
    return rgb[0] > 120.0 && rgb[0] > rgb[2] && s.lit_share(0, 480) > 0.95 &&
           changed_share(start, s, 0, 480) > 0.8;
  };
  const WindowShot page1 = screens.until("2-help-page-1", paper_over_all, true);
  const auto paper = mean_rgb(page1, 40, 100, 280, 380);
  EXPECT_GT(paper[0], 120.0);
  EXPECT_GT(paper[0], paper[2]);
  EXPECT_GT(page1.lit_share(0, 480), 0.95);
  EXPECT_GT(changed_share(start, page1, 0, 480), 0.8);

  screens.key(XK_Right);
  const WindowShot page2 = screens.until(
      "3-help-page-2",
      [&page1](const WindowShot& s) { return changed_share(page1, s, 60, 460) > 0.05; }, true);
  EXPECT_GT(changed_share(page1, page2, 60, 460), 0.05);  // another page
  const auto lore =
      game::db_ref((dir.path() / "db-lore").string(),
                   core::Value::list({core::Value::keyword("fragment-index"), core::Value(0)}));
  EXPECT_EQ(lore, core::Value(1));  // the reading position is stored at once

  // The button now sits in the bottom right corner; a click there closes the viewer.
  screens.tap({308, 468});
  const WindowShot closed = screens.until(
      "4-closed",
      [&start](const WindowShot& s) {
        return changed_share(start, s, 240, 480) < 0.5 && s.lit_share(420, 480) > 0.5;
      },
      true);
  EXPECT_LT(changed_share(start, closed, 240, 480), 0.5);  // the HUD is back as it was
  EXPECT_GT(closed.lit_share(420, 480), 0.5);

  stop();
}

// A first game played through the tutorial by a new player: each of the nine cards slides in
// over the upper arena while the lower arena (rows 9 to 17, the start cell), the turn counter
// and the buttons stay in sight.  Cards 4, 5 and 6 follow one another with no turn between
// them, as do card 9 and its leaving: the lower screen stays the same through each.
TEST_F(ScreensWindow, TheNineCardsOfAFirstGameLeaveTheLowerArenaInSight) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Player& screens = *shots;

  const std::string store = (dir.path() / "db-tutorial").string();
  const auto stage = [&store] { return game::db_ref(store, core::Value::symbol("stage")); };
  // Waits until the stored stage is `name`.
  const auto until_stage = [&stage](const char* name) {
    return testing_support::wait_until([&] { return stage() == core::Value::keyword(name); });
  };
  // Rows from the top: the card's panel and the game below it (the character on the start
  // cell (9, 9) reaches up to row 153).
  constexpr int panel_from = 24, panel_to = 140, game_from = 153;
  std::optional<WindowShot> last;
  // The card once the screen has come to rest: its slide (300 ms) and the turn's animation
  // have ended.  The stage is stored before the card reaches the screen (seconds later, under
  // load).
  const auto card_shot = [&](int n) {
    WindowShot s = screens.until(
        "card-" + std::to_string(n),
        [&last](const WindowShot& w) {
          return w.lit_share(panel_from, panel_to) > 0.95 && w.lit_share(420, 480) > 0.5 &&
                 (!last || changed_share(*last, w, panel_from, panel_to) > 0.05);
        },
        true);
    last = s;
    EXPECT_GT(s.lit_share(panel_from, panel_to), 0.95) << "card " << n;
    EXPECT_GT(s.lit_share(420, 480), 0.5) << "card " << n;  // the lower button row
    return s;
  };

  // Each key is sent once the screen has shown the effect of the one before: a card at rest,
  // or the wait button turned cancel (a column, a bolt or an item waits for its direction).
  ASSERT_TRUE(until_stage("move")) << log_text(dir.path());
  card_shot(1);
  screens.key(XK_Up);  // row 8 holds no column during the tutorial: a step
  ASSERT_TRUE(until_stage("column"));
  card_shot(2);
  screens.ask_direction("card-2-column-waits", XK_c);
  screens.key(XK_Up);  // a column at (9, 7)
  ASSERT_TRUE(until_stage("bolt"));
  card_shot(3);
  screens.ask_direction("card-3-bolt-waits", XK_z);
  screens.key(XK_Left);
  ASSERT_TRUE(until_stage("bolt-notes"));
  const WindowShot card4 = card_shot(4);
  ASSERT_TRUE(until_stage("bolt-notes-2"));
  const WindowShot card5 = card_shot(5);
  ASSERT_TRUE(until_stage("bump"));
  const WindowShot card6 = card_shot(6);
  EXPECT_LT(changed_share(card4, card5, game_from, 480), 0.01);
  EXPECT_LT(changed_share(card5, card6, game_from, 480), 0.01);
  EXPECT_GT(changed_share(card4, card5, panel_from, panel_to), 0.05);  // another card
  screens.key(XK_Up);                                                  // into the column
  card_shot(7);
  ASSERT_TRUE(until_stage("items"));
  card_shot(8);
  screens.ask_direction("card-8-chip-waits", XK_3);
  screens.key(XK_Left);  // a bone chip
  ASSERT_TRUE(until_stage("done"));
  const WindowShot card9 = card_shot(9);
  const WindowShot gone = screens.until("card-9-gone", [&card9](const WindowShot& s) {
    return changed_share(card9, s, panel_from, panel_to) > 0.3;
  });
  EXPECT_GT(changed_share(card9, gone, panel_from, panel_to), 0.3);
  EXPECT_LT(changed_share(card9, gone, game_from, 480), 0.01);

  stop();
}

}  // namespace
}  // namespace game_testing

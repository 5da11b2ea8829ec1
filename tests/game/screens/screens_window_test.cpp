// The screens in the real program on a private Xvfb: the first start shows the tutorial's first
// card over the arena with the HUD and the hearts; a click on the lore button opens the viewer
// on the first help page, the right arrow turns to the second, a second click closes it.  A
// first game played through the tutorial shows its nine cards, each over the half of the arena
// away from the player; a column's prompt under card 2 shows the player and the four arrows;
// the help book turned to its last page says that every page is read.
// Screenshots of each stage go to the folder MORROWGAST_SCREENSHOTS when it is set.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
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
        return s.ok() && s.lit_share(24, 130) > 0.95 && s.lit_share(420, 480) > 0.5 &&
               s.lit_share(355, 415) > 0.4;
      },
      true);
  ASSERT_TRUE(start.ok());
  ASSERT_EQ(start.width, 320);
  ASSERT_EQ(start.height, 480);
  EXPECT_GT(start.lit_share(24, 130), 0.95);  // the card (basalt panel, not the dark floor)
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
// over the half of the arena away from the player, while the player's half, the turn counter
// and the buttons stay in sight.  Card 1 comes over the upper half (the player starts on (9, 9),
// in the lower one); the first step takes the player to (9, 8), and cards 2 to 9 come over the
// lower half.  Cards 4, 5 and 6 follow one another with no turn between them, as do card 9 and
// its leaving: the player's half stays the same through each.
TEST_F(ScreensWindow, TheNineCardsOfAFirstGameLeaveThePlayersHalfOfTheArenaInSight) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Player& screens = *shots;

  const std::string store = (dir.path() / "db-tutorial").string();
  const auto stage = [&store] { return game::db_ref(store, core::Value::symbol("stage")); };
  // Waits until the stored stage is `name`.
  const auto until_stage = [&stage](const char* name) {
    return testing_support::wait_until([&] { return stage() == core::Value::keyword(name); });
  };
  // Rows from the top: a card's panel over either half, and the player's half with the hearts
  // (the player on (9, 8) and the cell below it end at row 177).
  struct Rows {
    int from, to;
  };
  constexpr Rows over_upper{24, 130}, over_lower{199, 305}, players_half{0, 177};
  std::optional<WindowShot> last;
  // The card once the screen has come to rest: its slide (300 ms) and the turn's animation
  // have ended.  The stage is stored before the card reaches the screen (seconds later, under
  // load).
  const auto card_shot = [&](int n, Rows panel) {
    WindowShot s = screens.until(
        "card-" + std::to_string(n),
        [&last, panel](const WindowShot& w) {
          return w.lit_share(panel.from, panel.to) > 0.95 && w.lit_share(420, 480) > 0.5 &&
                 (!last || changed_share(*last, w, panel.from, panel.to) > 0.05);
        },
        true);
    last = s;
    EXPECT_GT(s.lit_share(panel.from, panel.to), 0.95) << "card " << n;
    EXPECT_GT(s.lit_share(420, 480), 0.5) << "card " << n;  // the lower button row
    return s;
  };

  // Each key is sent once the screen has shown the effect of the one before: a card at rest,
  // or the wait button turned cancel (a column, a bolt or an item waits for its direction).
  ASSERT_TRUE(until_stage("move")) << log_text(dir.path());
  const WindowShot card1 = card_shot(1, over_upper);
  const auto player_on = [](const WindowShot& s, int x, int y) {
    const Box b = cell_box(x, y);
    return count(s, b.x0, b.y0, b.x1, b.y1, robe_blue) > 20;
  };
  EXPECT_TRUE(player_on(card1, 9, 9));
  screens.key(XK_Up);  // row 8 holds no column during the tutorial: a step
  ASSERT_TRUE(until_stage("column"));
  const WindowShot card2 = card_shot(2, over_lower);
  EXPECT_TRUE(player_on(card2, 9, 8));
  EXPECT_GT(changed_share(card1, card2, over_upper.from, over_upper.to), 0.5);  // card 1 left
  screens.ask_direction("card-2-column-waits", XK_c);
  screens.key(XK_Up);  // a column at (9, 7)
  ASSERT_TRUE(until_stage("bolt"));
  card_shot(3, over_lower);
  screens.ask_direction("card-3-bolt-waits", XK_z);
  screens.key(XK_Left);
  ASSERT_TRUE(until_stage("bolt-notes"));
  const WindowShot card4 = card_shot(4, over_lower);
  ASSERT_TRUE(until_stage("bolt-notes-2"));
  const WindowShot card5 = card_shot(5, over_lower);
  ASSERT_TRUE(until_stage("bump"));
  const WindowShot card6 = card_shot(6, over_lower);
  EXPECT_LT(changed_share(card4, card5, players_half.from, players_half.to), 0.01);
  EXPECT_LT(changed_share(card5, card6, players_half.from, players_half.to), 0.01);
  EXPECT_GT(changed_share(card4, card5, over_lower.from, over_lower.to), 0.05);  // another card
  screens.key(XK_Up);                                                            // into the column
  card_shot(7, over_lower);
  ASSERT_TRUE(until_stage("items"));
  card_shot(8, over_lower);
  screens.ask_direction("card-8-chip-waits", XK_3);
  screens.key(XK_Left);  // a bone chip
  ASSERT_TRUE(until_stage("done"));
  const WindowShot card9 = card_shot(9, over_lower);
  const WindowShot gone = screens.until("card-9-gone", [&card9](const WindowShot& s) {
    return changed_share(card9, s, over_lower.from, over_lower.to) > 0.3;
  });
  EXPECT_GT(changed_share(card9, gone, over_lower.from, over_lower.to), 0.3);
  EXPECT_LT(changed_share(card9, gone, players_half.from, players_half.to), 0.01);

  stop();
}

// Card 2 over a player who has walked three rows up, into the upper half of the arena: a
// column's prompt there shows the player and all four arrows.  (The card used to cover the
// upper half whatever the player did.)
TEST_F(ScreensWindow, TheSecondCardLeavesThePlayerAndTheFourArrowsInSight) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Player& screens = *shots;
  const auto player_on = [](int x, int y) {
    return [x, y](const WindowShot& s) {
      const Box b = cell_box(x, y);
      return count(s, b.x0, b.y0, b.x1, b.y1, robe_blue) > 20;
    };
  };
  const WindowShot start = screens.until("arrows-1-start", player_on(9, 9), true);
  ASSERT_TRUE(player_on(9, 9)(start)) << log_text(dir.path());
  screens.remember_wait_button(start);
  // No column stands in the upper half during the tutorial: three steps up.
  for (int y : {8, 7, 6}) {
    screens.key(XK_Up);
    screens.until("arrows-2-at-row-" + std::to_string(y), player_on(9, y), true);
  }
  screens.ask_direction("arrows-3-column-waits", XK_c);

  // The arrows fly out to the board's edges and bob there (64 x 64 pictures, gold).
  const auto gold = [](Rgb p) { return p.r > 200 && p.g > 180 && p.b < 170 && p.r - p.b > 80; };
  struct Arrow {
    const char* name;
    Box box;  // where it rests, 8 pixels to spare on each side
  };
  const Arrow arrows[] = {{"up", {128, 9, 208, 89}},
                          {"down", {128, 233, 208, 313}},
                          {"left", {8, 121, 88, 201}},
                          {"right", {248, 121, 320, 201}}};
  const auto arrow_shown = [&gold](const WindowShot& s, const Arrow& a) {
    return count(s, a.box.x0, a.box.y0, a.box.x1, a.box.y1, gold) > 400;
  };
  const WindowShot prompt = screens.until("arrows-4-prompt", [&](const WindowShot& s) {
    return player_on(9, 6)(s) && std::all_of(std::begin(arrows), std::end(arrows),
                                             [&](const Arrow& a) { return arrow_shown(s, a); });
  });
  EXPECT_TRUE(screens.cancel_shown(prompt));
  EXPECT_TRUE(player_on(9, 6)(prompt)) << "the player on (9, 6)";
  for (const Arrow& a : arrows) EXPECT_TRUE(arrow_shown(prompt, a)) << "the " << a.name << " arrow";
  EXPECT_EQ(game::db_ref((dir.path() / "db-tutorial").string(), core::Value::symbol("stage")),
            core::Value::keyword("column"))
      << "card 2 is the one that shows";

  stop();
}

// The help book turned through to its last page: that page's header counts it as read, as the
// viewer opened again says ("(All read)", every page viewed).  It used to say "(1 unread)"
// until the viewer was opened again.
TEST_F(ScreensWindow, TheLastPageTurnedToReadsAllRead) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Player& screens = *shots;
  const WindowShot start = screens.until(
      "lore-1-start", [](const WindowShot& s) { return s.ok() && s.lit_share(420, 480) > 0.5; },
      true);
  // The header's third line, the unread count: 12-pixel text at the top left of the page.
  constexpr Box unread_line{0, 22, 120, 38};
  const auto header = [&](const WindowShot& s) {
    return count(s, unread_line.x0, unread_line.y0, unread_line.x1, unread_line.y1,
                 [](Rgb p) { return p.r < 90 && p.g < 90 && p.b < 90; });
  };
  const auto paper = [](const WindowShot& s) {
    const auto rgb = mean_rgb(s, 40, 100, 280, 380);
    return rgb[0] > 120.0 && rgb[0] > rgb[2] && s.lit_share(0, 480) > 0.95;
  };
  screens.tap(lore_button);
  WindowShot page = screens.until(
      "lore-2-page-1",
      [&](const WindowShot& s) { return paper(s) && changed_share(start, s, 0, 480) > 0.8; }, true);
  ASSERT_TRUE(paper(page));
  for (int n = 2; n <= 4; ++n) {
    screens.key(XK_Right);
    const WindowShot before = page;
    page = screens.until(
        "lore-3-page-" + std::to_string(n),
        [&](const WindowShot& s) { return paper(s) && changed_share(before, s, 60, 460) > 0.05; },
        true);
    ASSERT_GT(changed_share(before, page, 60, 460), 0.05) << "page " << n;
  }
  const WindowShot last = page;
  EXPECT_GT(header(last), 20) << "a header line";

  // Closed and opened again: the same page, every page viewed.
  screens.tap(lore_button_open);
  screens.until(
      "lore-4-closed",
      [&](const WindowShot& s) { return !paper(s) && s.lit_share(420, 480) > 0.5; }, true);
  screens.tap(lore_button);
  const WindowShot again = screens.until(
      "lore-5-opened-again", [&](const WindowShot& s) { return paper(s); }, true);
  EXPECT_LT(changed_share(last, again, 60, 460), 0.01) << "the same page";
  EXPECT_EQ(differing(last, again, unread_line.x0, unread_line.y0, unread_line.x1, unread_line.y1),
            0)
      << "the header of the last page as turned to is the one of every page viewed";

  stop();
}

}  // namespace
}  // namespace game_testing

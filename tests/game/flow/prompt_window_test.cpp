// The aiming prompt through the real program's window, as a player meets it: c asks for a
// column's direction (the wait button turns CANCEL), the lore button opens the viewer and a
// second click closes it; the column still waits (CANCEL shows), and the next arrow places it:
// the wait button shows WAIT again, a turn is counted and the player has not moved.  The program
// on a private Xvfb, XTEST keys and clicks, the window's pixels read back.  With
// MORROWGAST_SCREENSHOTS set, every shot goes to that folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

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
using testing_support::TempDir;
using testing_support::WindowInfo;
using testing_support::XClient;
using testing_support::XvfbServer;

TEST(AimingPromptWindow, AColumnWaitsThroughTheLoreViewerAndTheNextArrowPlacesIt) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  testing_support::AlsaHarness alsa;  // the game opens its sound output
  TempDir dir;
  const fs::path exe = install(dir.path());
  // A player who has finished the tutorial: no card over the board.
  game::db_set((dir.path() / "db-tutorial").string(), core::Value::symbol("stage"),
               core::Value::keyword("done"));
  // The first game's script says which cells beside the player's (9, 9) are free, so that the
  // column has a cell to stand on.
  write_script(dir.path(), "post-init", free_neighbours_lua);

  // Mesa runs no threads of its own.
  const auto program = start_program(exe, xvfb.display_name(), {{"LP_NUM_THREADS", "0"}});
  XClient client(xvfb.display_name());
  const std::optional<WindowInfo> w = program_window(client, *program);
  ASSERT_TRUE(w) << "no window\n" << log_text(dir.path()) << program->stderr_text();
  client.move_pointer(w->x + 160, w->y + 240);  // the keyboard follows the pointer
  Player play(client, *w, "prompt-");

  // The first frame: the board and the HUD, the player on (9, 9).
  const Box start_cell = cell_box(9, 9);
  const WindowShot start = play.until(
      "1-start",
      [&](const WindowShot& s) {
        return s.ok() && s.lit_share(16, 300) > 0.9 &&
               count(s, start_cell.x0, start_cell.y0, start_cell.x1, start_cell.y1, robe_blue) > 20;
      },
      true);
  ASSERT_GT(start.lit_share(16, 300), 0.9) << log_text(dir.path());
  play.remember_wait_button(start);
  ASSERT_TRUE(play.wait_shown(start));
  const std::string log = log_text(dir.path());
  std::optional<std::pair<const char*, unsigned long>> open;
  for (auto side : {std::pair{"up", XK_Up}, std::pair{"left", XK_Left},
                    std::pair{"right", XK_Right}, std::pair{"down", XK_Down}})
    if (!open && said_free(log, side.first)) open = side;
  ASSERT_TRUE(open) << "no free cell beside (9, 9)\n" << log;

  // c: the column waits for its direction.
  play.ask_direction("2-column-waits", XK_c);
  const WindowShot waiting = play.shot("2-column-waits");

  // The lore viewer opens over the board, and closes again.
  play.tap(lore_button);
  const WindowShot page = play.until(
      "3-viewer-open",
      [&](const WindowShot& s) {
        return differing(waiting, s, 0, 40, 320, 300) > 320 * 260 / 2 &&
               count(s, lore_button_open.x - 10, lore_button_open.y - 10, lore_button_open.x + 10,
                     lore_button_open.y + 10, lit) > 40;
      },
      true);
  EXPECT_GT(differing(waiting, page, 0, 40, 320, 300), 320 * 260 / 2) << "a page over the board";
  play.tap(lore_button_open);
  // Closed: the page has slid away from the board and the controls under it, and the wait
  // button shows whole again.  (The window never comes to rest while the column waits: its hint
  // arrows bob.)
  const auto viewer_closed = [&](const WindowShot& s) {
    return differing(page, s, 0, 40, 320, 300) > 320 * 260 / 2 &&
           differing(page, s, 0, 300, 320, 480) > 320 * 180 / 2 &&
           (play.cancel_shown(s) || play.wait_shown(s));
  };
  const WindowShot closed = play.until("4-viewer-closed", viewer_closed);
  EXPECT_TRUE(viewer_closed(closed)) << "the board and the controls again";
  EXPECT_TRUE(play.cancel_shown(closed)) << "the column still waits: CANCEL";

  // The arrow places the column: WAIT again, a turn counted, the player still on (9, 9).
  play.key(open->second);
  const WindowShot placed = play.answer("5-column-placed", [&](const WindowShot& s) {
    return play.wait_shown(s) && counted_since(closed)(s);
  });
  EXPECT_TRUE(play.wait_shown(placed)) << "the wait button shows WAIT";
  EXPECT_FALSE(play.cancel_shown(placed));
  EXPECT_TRUE(counted_since(closed)(placed)) << "the column took a turn";
  const WindowShot after = play.until(
      "6-at-rest", [](const WindowShot&) { return true; }, true);
  EXPECT_GT(count(after, start_cell.x0, start_cell.y0, start_cell.x1, start_cell.y1, robe_blue), 20)
      << "the player did not step to the " << open->first;

  program->send_signal(SIGTERM);
  EXPECT_EQ(program->wait_exit(), 0) << program->stderr_text();
  EXPECT_EQ(log_text(dir.path()).find("HALT"), std::string::npos) << log_text(dir.path());
}

}  // namespace
}  // namespace game_testing

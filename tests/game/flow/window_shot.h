#pragma once
// Reading back a window of an X server (for the tests that play the real program): its
// pixels as RGB rows from the top, writing them as a PNG, and a player that sends keys, taps
// and swipes only once the program has shown the effect of the input before.  Xlib stays out
// of this header.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/support/program_folder.h"
#include "support/x_harness.h"

struct _XDisplay;

namespace game_testing {

struct WindowShot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, 3 bytes a pixel
  bool ok() const { return width > 0 && height > 0; }
  // The share of pixels in rows [y0, y1) (from the top) brighter than level in every channel.
  double bright_share(int y0, int y1, int level = 200) const;
  // The share of pixels in rows [y0, y1) that are not black.
  double lit_share(int y0, int y1) const;
};

WindowShot grab_window(_XDisplay* display, unsigned long window);
bool write_png(const WindowShot& shot, const std::string& path);

// ---- pixels ----------------------------------------------------------------------------------

struct Rgb {
  int r, g, b;
};
Rgb pixel(const WindowShot& s, int x, int y);

// A window rectangle [x0, x1) × [y0, y1) (rows from the top) and a point of the window.
struct Box {
  int x0, y0, x1, y1;
};
struct Point {
  int x, y;
};

// Pixels of the window rectangle [x0, x1) × [y0, y1) (rows from the top) that pass the test.
int count(const WindowShot& s, int x0, int y0, int x1, int y1,
          const std::function<bool(Rgb)>& test);
// Pixels that differ (by more than a little in some channel) between two shots.
int differing(const WindowShot& a, const WindowShot& b, int x0, int y0, int x1, int y1);

// Colours: anything not black; white; the player's robe, a clear blue unlike the grey floor
// and the bone-white monsters; bone, the skeletons' warm white unlike the cool grey of the
// columns.
bool lit(Rgb p);
bool bright(Rgb p);
bool robe_blue(Rgb p);
bool bone(Rgb p);

// The window rectangle of board cell (cx, cy) with room above it for a 24-unit sprite and its
// hop: board (x, y) is drawn with its lower left corner at window (16x + 16, 33 + 16y).
Box cell_box(int cx, int cy);

// The HUD's turn counter (SURVIVED) and the button that is wait or cancel.
constexpr Box counter_box{100, 319, 220, 333}, wait_box{96, 353, 224, 417};
// The HUD in window coordinates (rows from the top): the centre of each control.
constexpr Point column_button{64, 385}, wait_button{160, 385}, bolt_button{256, 385};
constexpr Point skull_button{32, 449}, dust_button{96, 449}, chip_button{160, 449},
    entrails_button{224, 449}, eyeball_button{288, 449};
constexpr Point lore_button{12, 12}, sound_button{308, 12};
// While the lore viewer is open, its button waits in the lower right corner.
constexpr Point lore_button_open{308, 468};
// Where a swipe on the board starts.
constexpr Point board_middle{160, 160};

// A turn has been counted since the shot before (which must outlive the test).
std::function<bool(const WindowShot&)> counted_since(const WindowShot& before);

// ---- the program -----------------------------------------------------------------------------

// Part of a start-up script: in the first game it writes to the log which cells beside the
// player's start cell (9, 9) no living thing holds ("script: free up", "script: free left"...):
// a skeleton put there and taken away again (a starting column's cell refuses it).
extern const char* const free_neighbours_lua;
// Whether the log says that the cell on that side ("up", "down", "left", "right") was free.
bool said_free(const std::string& log, const std::string& side);

// ---- the player ------------------------------------------------------------------------------

// How long the player waits for the program to answer an input: the sanitizer build on a loaded
// machine draws a few frames a second.
constexpr int answer_ms = 30000;
// A key sent while the program's input queue was full (two events) is dropped; one that has not
// shown its effect after this long is sent again where a second one does no harm.
constexpr int resend_ms = 5000;

// The program takes at most two waiting events (a tap is two: press and release), one per frame
// and none while a turn's animation plays; what comes on top of a full queue is dropped.  So the
// player sends input only when nothing of the last input is still waiting: after its effect has
// shown on the screen.  With MORROWGAST_SCREENSHOTS set, every shot goes to that folder as
// <prefix><name>.png.
class Player {
 public:
  Player(testing_support::XClient& client, testing_support::WindowInfo w, std::string prefix);
  const std::string& folder() const { return folder_; }

  WindowShot shot(const std::string& name);
  void key(unsigned long sym);
  // A press and release at one point of the window.
  void tap(Point p) { swipe(p, p); }
  // A press at a, the pointer moved to b, a release there.
  void swipe(Point a, Point b);
  // A swipe from the middle of the board towards the arrow key's direction.
  void swipe_towards(unsigned long arrow);
  // Shots every 100 ms until one passes the test (and, when asked, the window has come to rest:
  // the same in five shots in a row, half a second) or timeout_ms have passed; the last one.
  // With `again`, that is sent once more every resend_ms while no shot has passed.
  WindowShot until(const std::string& name, const std::function<bool(const WindowShot&)>& test,
                   bool rest = false, int timeout_ms = answer_ms,
                   const std::function<void()>& again = nullptr);
  // Waits for what the test looks for; a failure names the step when the program never shows it.
  WindowShot answer(const std::string& name, const std::function<bool(const WindowShot&)>& test,
                    const std::function<void()>& again = nullptr);
  // The picture of the wait button in the shot (a first frame's) the player compares with.
  void remember_wait_button(const WindowShot& s) { first_ = s; }
  // The cancel picture's red cross (the wait picture has no red; a shaking one differs from the
  // first frame's).
  bool cancel_shown(const WindowShot& s) const;
  bool wait_shown(const WindowShot& s) const;
  // A key that asks for a direction (a column, a bolt, an item): once the wait button has turned
  // cancel, the key has been taken.  Sent again when it shows nothing (a second one only asks
  // again), unless over() says that the game has ended (the program then drops input until its
  // kill screen, which a key would leave).
  void ask_direction(const std::string& name, unsigned long sym,
                     const std::function<bool()>& over = nullptr);
  // The direction the program asked for: taken once the wait button is back.
  void give_direction(const std::string& name, unsigned long arrow,
                      const std::function<bool()>& over = nullptr);
  // After an input whose effect may be nothing: c asks for a column's direction (the wait
  // button turns cancel) and Escape takes it back.  Once the wait button is back, every input
  // before has been taken and the animation of its turn has ended.
  void settle(const std::string& name);
  // Any key on the kill screen (shown now) starts a new game; the shot once `shown` holds and
  // the window has come to rest.  The kill screen takes keys only after its first 300 ms: the
  // key goes once it has drawn a few frames, and one that changed nothing is sent again while
  // the screen is still black above its texts.
  WindowShot leave_kill_screen(const std::string& name,
                               const std::function<bool(const WindowShot&)>& shown);

 private:
  testing_support::XClient& client_;
  testing_support::WindowInfo w_;
  std::string prefix_;
  std::string folder_;
  WindowShot first_;
};

}  // namespace game_testing

/*
 * Copies an X window's pixels into a top-down RGB buffer, measures colours and changes in it, and
 * plays a running game by sending input and polling the picture for its effect. Player::shot is
 * the base step: until() repeats it, answer() turns an unmet wait into a test failure, and the
 * direction, settle and kill-screen steps combine key() with those two. The boxes and colour tests
 * reduce a shot to the yes or no these waits need. remember_wait_button has to come before
 * wait_shown, give_direction or settle, which compare against first_.
 */
#include "window_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "game/support/program_folder.h"
#include "support/gl_context.h"

// After GoogleTest: Xlib defines macros (None, Bool) that GoogleTest uses as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace game_testing {

namespace {
// A window that vanished (its program ended) is an empty shot, not the end of the test.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}
}  // namespace

WindowShot grab_window(_XDisplay* display, unsigned long window) {
  WindowShot shot;
  // Errors of requests made earlier are delivered here, to the handler they belong to, before it
  // is replaced.
  XSync(display, False);
  auto* previous = XSetErrorHandler(ignore_x_error);
  XWindowAttributes a;
  XImage* image = nullptr;
  if (XGetWindowAttributes(display, window, &a))
    image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                      static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  // Waits for the server's remaining replies, so that an error caused by this window still meets
  // the ignoring handler and not the previous one.
  XSync(display, False);
  XSetErrorHandler(previous);
  // Without attributes or an image the shot stays 0 by 0, which ok() reports as false.
  if (!image) return shot;
  shot.width = a.width;
  shot.height = a.height;
  shot.rgb.reserve(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 3);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      // The fixed shifts need red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x336699
      // becomes 0x33, 0x66, 0x99.
      const unsigned long p = XGetPixel(image, x, y);
      shot.rgb.push_back(static_cast<std::uint8_t>((p & image->red_mask) >> 16));
      shot.rgb.push_back(static_cast<std::uint8_t>((p & image->green_mask) >> 8));
      shot.rgb.push_back(static_cast<std::uint8_t>(p & image->blue_mask));
    }
  XDestroyImage(image);
  return shot;
}

double WindowShot::bright_share(int y0, int y1, int level) const {
  // Clamping y1 from the clamped y0 makes a reversed range empty, and an empty range or an empty
  // shot returns 0 before the division. With height 480, rows -10 to 20 become 0 to 20, and the
  // share is taken of those 20 rows only.
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, y0, height);
  if (y1 == y0) return 0.0;
  std::size_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) *
                            3;
      if (rgb[i] > level && rgb[i + 1] > level && rgb[i + 2] > level) ++n;
    }
  return static_cast<double>(n) / (static_cast<double>(y1 - y0) * width);
}

double WindowShot::lit_share(int y0, int y1) const {
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, y0, height);
  if (y1 == y0) return 0.0;
  std::size_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) *
                            3;
      // One channel is enough here, while bright_share needs all three: (9, 0, 0) counts as lit,
      // (8, 8, 8) does not.
      if (rgb[i] > 8 || rgb[i + 1] > 8 || rgb[i + 2] > 8) ++n;
    }
  return static_cast<double>(n) / (static_cast<double>(y1 - y0) * width);
}

bool write_png(const WindowShot& shot, const std::string& path) {
  if (!shot.ok()) return false;
  // The writer takes rows from the bottom.
  std::vector<std::uint8_t> bottom_up;
  bottom_up.reserve(shot.rgb.size());
  const std::size_t row = static_cast<std::size_t>(shot.width) * 3;
  // Whole rows are copied from the last to the first; the pixels inside a row keep their order.
  for (int y = shot.height - 1; y >= 0; --y) {
    const auto* start = shot.rgb.data() + static_cast<std::size_t>(y) * row;
    bottom_up.insert(bottom_up.end(), start, start + row);
  }
  return testing_support::write_png_bottom_up(path, bottom_up, shot.width, shot.height);
}

// The point must lie inside the shot, since the index is not checked; count() clamps its rectangle
// for this reason. At width 320, (2, 1) starts at byte (320 + 2) * 3 = 966.
Rgb pixel(const WindowShot& s, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
                         static_cast<std::size_t>(x)) *
                        3;
  return {s.rgb[i], s.rgb[i + 1], s.rgb[i + 2]};
}

bool lit(Rgb p) {
  return p.r > 8 || p.g > 8 || p.b > 8;
}
bool bright(Rgb p) {
  return p.r > 200 && p.g > 200 && p.b > 200;
}
// Blue has to lead the other channels by a margin, not just be high: (60, 80, 111) passes, (60,
// 81, 111) fails because green plus 30 reaches 111. The channels are ints, so the sums cannot
// wrap.
bool robe_blue(Rgb p) {
  return p.b > 110 && p.b > p.r + 50 && p.b > p.g + 30;
}
bool bone(Rgb p) {
  return p.r > 195 && p.g > 180 && p.r - p.b >= 25;
}

// Cell (9, 9) gives columns 160 to 176 and rows 147 to 179. The box is 32 rows high for a 16-row
// cell, so it shares 16 rows with the box of the cell above, and a sprite there can be counted
// too.
Box cell_box(int cx, int cy) {
  return {16 * cx + 16, 33 + 16 * cy - 30, 16 * cx + 32, 33 + 16 * cy + 2};
}

int count(const WindowShot& s, int x0, int y0, int x1, int y1,
          const std::function<bool(Rgb)>& test) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(s.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(s.width, x1); ++x) n += test(pixel(s, x, y));
  return n;
}

int differing(const WindowShot& a, const WindowShot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = pixel(a, x, y), q = pixel(b, x, y);
      // A channel may move by 24 either way without counting; 25 makes the pixel differ.
      n += std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24;
    }
  return n;
}

std::function<bool(const WindowShot&)> counted_since(const WindowShot& before) {
  return [&before](const WindowShot& s) {
    // More than 20 of the box's 120 * 14 = 1680 pixels must change, so a few stray pixels are not
    // taken for a new count.
    return differing(before, s, counter_box.x0, counter_box.y0, counter_box.x1, counter_box.y1) >
           20;
  };
}

// The global flag makes later runs in the same Lua state do nothing. pcall turns a refused spawn
// into ok = false, so an occupied cell prints no line and the loop goes on to the next side.
const char* const free_neighbours_lua =
    "if not neighbours_probed then\n"
    "  neighbours_probed = true\n"
    "  for _, d in ipairs({{'right', 10, 9}, {'down', 9, 10}, {'left', 8, 9}, {'up', 9, 8}}) do\n"
    "    local ok, probe = pcall(game.spawn_skeleton_x, d[2], d[3])\n"
    "    if ok then\n"
    "      game.delete_(probe)\n"
    "      print('free ' .. d[1])\n"
    "    end\n"
    "  end\n"
    "end\n";

bool said_free(const std::string& log, const std::string& side) {
  return log.find("script: free " + side + "\n") != std::string::npos;
}

namespace {
// The red of the cancel button's cross.
bool cross_red(Rgb p) {
  return p.r > 150 && p.g < 90 && p.b < 90;
}
}  // namespace

Player::Player(testing_support::XClient& client, testing_support::WindowInfo w, std::string prefix)
    : client_(client), w_(w), prefix_(std::move(prefix)) {
  // Without the variable folder_ stays empty, and shot() then writes no files.
  if (const char* d = std::getenv("MORROWGAST_SCREENSHOTS")) folder_ = d;
}

WindowShot Player::shot(const std::string& name) {
  client_.sync();
  WindowShot s = grab_window(client_.display(), w_.id);
  if (!folder_.empty()) {
    std::filesystem::create_directories(folder_);
    write_png(s, (std::filesystem::path(folder_) / (prefix_ + name + ".png")).string());
  }
  return s;
}

void Player::key(unsigned long sym) {
  client_.key(sym);
  client_.sync();
}

// Points are relative to the window; adding the origin stored at construction makes them screen
// positions, so the window must not move afterwards. A tap is the case a == b.
void Player::swipe(Point a, Point b) {
  client_.move_pointer(w_.x + a.x, w_.y + a.y);
  client_.button(1, true);
  client_.sync();
  pause_ms(30);
  client_.move_pointer(w_.x + b.x, w_.y + b.y);
  client_.button(1, false);
  client_.sync();
}

void Player::swipe_towards(unsigned long arrow) {
  const Point a = board_middle;
  switch (arrow) {
    case XK_Up:
      return swipe(a, {a.x, a.y - 60});
    case XK_Down:
      return swipe(a, {a.x, a.y + 60});
    case XK_Left:
      return swipe(a, {a.x - 60, a.y});
    // XK_Right and every symbol not listed above swipe right, from (160, 160) to (220, 160).
    default:
      return swipe(a, {a.x + 60, a.y});
  }
}

// The test runs once on each shot, so it may keep state between calls, as leave_kill_screen's
// frame counter does. On a timeout the last shot comes back although it failed, so a caller that
// cares has to test it again. Every shot of one wait uses the same file name.
WindowShot Player::until(const std::string& name,
                         const std::function<bool(const WindowShot&)>& test, bool rest,
                         int timeout_ms, const std::function<void()>& again) {
  using Clock = std::chrono::steady_clock;
  WindowShot s = shot(name);
  const auto from = Clock::now();
  auto sent = from;
  int same = 0;
  for (;;) {
    // same counts equal neighbours, so 4 means five identical shots. Passing is checked before the
    // time limit, so a late shot that passes is still accepted.
    if (test(s) && (!rest || same >= 4)) return s;
    const auto now = Clock::now();
    if (now - from > std::chrono::milliseconds(timeout_ms)) return s;
    if (again && now - sent > std::chrono::milliseconds(resend_ms)) {
      again();
      sent = now;
    }
    pause_ms(100);
    WindowShot next = shot(name);
    // One changed byte starts the count of resting shots afresh.
    same = next.rgb == s.rgb ? same + 1 : 0;
    s = std::move(next);
  }
}

WindowShot Player::answer(const std::string& name,
                          const std::function<bool(const WindowShot&)>& test,
                          const std::function<void()>& again) {
  WindowShot s = until(name, test, false, answer_ms, again);
  // The test is called a second time on the returned shot, so it must bear repeating. A failure is
  // recorded but the calling test carries on.
  EXPECT_TRUE(test(s)) << "no answer to the input before " << name;
  return s;
}

bool Player::cancel_shown(const WindowShot& s) const {
  // The box holds 128 * 64 = 8192 pixels. A picture with 1 to 100 red ones is neither cancel nor
  // wait, so a half-changed button ends no wait.
  return count(s, wait_box.x0, wait_box.y0, wait_box.x1, wait_box.y1, cross_red) > 100;
}

bool Player::wait_shown(const WindowShot& s) const {
  return count(s, wait_box.x0, wait_box.y0, wait_box.x1, wait_box.y1, cross_red) == 0 &&
         differing(first_, s, wait_box.x0, wait_box.y0, wait_box.x1, wait_box.y1) < 10;
}

void Player::ask_direction(const std::string& name, unsigned long sym,
                           const std::function<bool()>& over) {
  const auto ended = [&over] { return over && over(); };
  key(sym);
  answer(
      name, [&](const WindowShot& s) { return ended() || cancel_shown(s); },
      [&] {
        // The game may have ended since the last shot was tested, so over() is asked again right
        // before the key is repeated.
        if (!ended()) key(sym);
      });
}

void Player::give_direction(const std::string& name, unsigned long arrow,
                            const std::function<bool()>& over) {
  key(arrow);
  // No resend is passed, so the arrow goes out exactly once, unlike the key in ask_direction.
  answer(name, [&](const WindowShot& s) { return (over && over()) || wait_shown(s); });
}

void Player::settle(const std::string& name) {
  ask_direction(name + "-c", XK_c);
  key(XK_Escape);
  answer(name + "-escape", [this](const WindowShot& s) { return wait_shown(s); });
}

WindowShot Player::leave_kill_screen(const std::string& name,
                                     const std::function<bool(const WindowShot&)>& shown) {
  // The kill screen takes keys after its first 300 ms of game time, and a frame adds at most
  // 180 ms to that: the key goes once its shaking texts have shown four new frames and 400 ms
  // have passed.
  const auto from = std::chrono::steady_clock::now();
  WindowShot seen = shot(name + "-kill-screen");
  int frames = 0;
  // This test counts as it goes: each shot unlike the last one kept is a new frame. If the wait
  // times out, the space key is still sent.
  until(name + "-kill-screen", [&](const WindowShot& s) {
    if (s.rgb != seen.rgb) {
      ++frames;
      seen = s;
    }
    return frames >= 4 && std::chrono::steady_clock::now() - from >= std::chrono::milliseconds(400);
  });
  key(XK_space);
  return until(name, shown, true, answer_ms, [&] {
    // At a width of 320 the top 180 rows hold 57600 pixels, so fewer than 576 lit ones mean the
    // kill screen is still up. Otherwise a new game may already show, and a second key would act
    // on it.
    if (shot(name + "-kill-screen").lit_share(0, 180) < 0.01) key(XK_space);
  });
}

}  // namespace game_testing

// A whole game in the real program, as a player plays it: the program on a private Xvfb with
// its sounds beside it and its sound going to an ALSA file device through the real PortAudio
// stream; XTEST key presses, taps and swipes through the window.  A few dozen turns, every
// button of the HUD tapped, the lore viewer opened, paged and closed, the sound button cycled,
// a death, the kill screen and a new game.  Screenshots are checked where the player, a
// monster, the HUD and the kill screen's texts must be; the captured sound where the opening
// line and the footsteps play.  With MORROWGAST_SCREENSHOTS set, the screenshots, the capture
// (capture.wav) and a picture of its loudness (capture-envelope.png) go to that folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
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
using Clock = std::chrono::steady_clock;
using testing_support::TempDir;
using testing_support::WindowInfo;
using testing_support::XClient;
using testing_support::XvfbServer;

// ---- sound -----------------------------------------------------------------------------------

// Loudness of the capture (16-bit stereo at 44,100 Hz) in 10 ms windows: the largest sample.
std::vector<int> envelope(const std::vector<std::int16_t>& samples) {
  constexpr std::size_t window = 441 * 2;
  std::vector<int> out;
  for (std::size_t i = 0; i < samples.size(); i += window) {
    int m = 0;
    for (std::size_t j = i; j < std::min(samples.size(), i + window); ++j)
      m = std::max(m, std::abs(static_cast<int>(samples[j])));
    out.push_back(m);
  }
  return out;
}

// The 10 ms window that holds byte offset bytes of the capture, and the other way round.
constexpr std::size_t window_bytes = 441 * 4;
std::size_t window_at(std::size_t bytes) {
  return bytes / window_bytes;
}
std::size_t bytes_at(std::size_t window) {
  return window * window_bytes;
}

int loudest(const std::vector<int>& env, std::size_t from, std::size_t to) {
  int m = 0;
  for (std::size_t i = from; i < std::min(to, env.size()); ++i) m = std::max(m, env[i]);
  return m;
}

// Separate sounds in [from, to): runs of loud windows with a quiet gap before each.
int bursts(const std::vector<int>& env, std::size_t from, std::size_t to, int level) {
  int n = 0;
  bool in = false;
  for (std::size_t i = from; i < std::min(to, env.size()); ++i) {
    const bool loud = env[i] > level;
    if (loud && !in) ++n;
    in = loud;
  }
  return n;
}

// The envelope as a picture, one column per 10 ms window (at most 2,000), with marks (red
// columns) at the given windows.
void write_envelope_png(const std::vector<int>& env, const std::vector<std::size_t>& marks,
                        const fs::path& path) {
  WindowShot pic;
  pic.width = static_cast<int>(std::min<std::size_t>(env.size(), 2000));
  pic.height = 200;
  if (pic.width == 0) return;
  pic.rgb.assign(static_cast<std::size_t>(pic.width) * 200 * 3, 0);
  for (int x = 0; x < pic.width; ++x) {
    const bool mark =
        std::find(marks.begin(), marks.end(), static_cast<std::size_t>(x)) != marks.end();
    const int h = env[static_cast<std::size_t>(x)] * 199 / 32767;
    for (int y = 0; y < 200; ++y) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width) +
                             static_cast<std::size_t>(x)) *
                            3;
      if (199 - y <= h) pic.rgb[i] = pic.rgb[i + 1] = pic.rgb[i + 2] = 230;
      if (mark) pic.rgb[i] = 255;
    }
  }
  write_png(pic, path.string());
}

TEST(PlayThrough, AWholeGameThroughTheRealWindowAndSpeaker) {
  testing_support::AlsaHarness::Options sound_card;
  sound_card.bytes_per_second = 44100.0 * 4;  // real time: capture offsets follow the clock
  testing_support::AlsaHarness alsa(sound_card);
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  fs::create_directory(dir.path() / "log");
  // A player who has finished the tutorial (no cards over the board) and has chosen sound
  // without music, so that what the speaker plays is the game's own sounds.
  game::db_set((dir.path() / "db-tutorial").string(), core::Value::symbol("stage"),
               core::Value::keyword("done"));
  game::db_set((dir.path() / "dbal2").string(), core::Value::symbol("mute-state"),
               core::Value::keyword("sound-only"));
  // The program beside its sounds, and a start-up script that puts three skeletons in the
  // first game's third row (the second game is the program's own), each on the free cell
  // nearest to x = 3, 9 and 15 (a starting column's cell refuses a creature, and the starting
  // columns may fill much of the row), and says where.  It also says which of the start cell's
  // neighbours are free (a skeleton put there and taken away again), so that the walk's first
  // step is never a bump into a starting column.
  const fs::path exe = dir.path() / "morrowgast";
  fs::copy_file(MORROWGAST_PATH, exe);
  fs::create_directory_symlink(fs::path(MORROWGAST_PATH).parent_path() / "sounds",
                               dir.path() / "sounds");
  fs::create_directory(dir.path() / "scripts");
  std::ofstream(dir.path() / "scripts" / "post-init.lua")
      << "if not skeletons_placed then\n"
         "  skeletons_placed = true\n"
         "  for _, x in ipairs({3, 9, 15}) do\n"
         "    for d = 0, 17 do\n"
         "      local placed = false\n"
         "      for _, cx in ipairs({x + d, x - d}) do\n"
         "        if cx >= 0 and cx <= 17 and pcall(game.spawn_skeleton_x, cx, 2) then\n"
         "          print('skeleton at ' .. cx)\n"
         "          placed = true\n"
         "          break\n"
         "        end\n"
         "      end\n"
         "      if placed then break end\n"
         "    end\n"
         "  end\n"
         "end\n"
      << free_neighbours_lua;

  // Mesa runs no threads of its own.
  const auto program = start_program(exe, xvfb.display_name(), {{"LP_NUM_THREADS", "0"}});
  XClient client(xvfb.display_name());
  const std::optional<WindowInfo> w = program_window(client, *program);
  ASSERT_TRUE(w) << "no window\n" << log_text(dir.path()) << program->stderr_text();
  ASSERT_EQ(w->width, 320);
  ASSERT_EQ(w->height, 480);
  client.move_pointer(w->x + 160, w->y + 240);  // the keyboard follows the pointer
  Player play(client, *w, "play-");
  auto still_running = [&] {
    if (const auto status = program->wait_exit(0))
      return ::testing::AssertionFailure() << "the program ended with status " << *status << "\n"
                                           << log_text(dir.path()) << program->stderr_text();
    return ::testing::AssertionSuccess();
  };

  // ---- the first frame: the board, the player, the monsters, the HUD ----
  // The first frames come slowly in the sanitizer build.
  const WindowShot start = play.until(
      "01-start", [](const WindowShot& s) { return s.ok() && s.lit_share(16, 300) > 0.9; });
  const std::size_t opening_from = alsa.captured_bytes();
  ASSERT_TRUE(still_running());
  ASSERT_GT(start.lit_share(16, 300), 0.9) << "the arena fills the top of the window";
  play.remember_wait_button(start);
  {
    const Box p = cell_box(9, 9);
    EXPECT_GT(count(start, p.x0, p.y0, p.x1, p.y1, robe_blue), 20) << "the player in (9, 9)";
    EXPECT_LT(count(start, 16, 16, 304, 304, robe_blue), 400) << "and nowhere else";
    std::vector<int> columns;  // where the script put the skeletons
    const std::string log = log_text(dir.path());
    for (std::size_t at = log.find("script: skeleton at "); at != std::string::npos;
         at = log.find("script: skeleton at ", at + 1))
      columns.push_back(std::stoi(log.substr(at + 20)));
    EXPECT_EQ(columns.size(), 3u) << log;
    int skeletons = 0;
    for (int cx : columns) {
      const Box s = cell_box(cx, 2);
      skeletons += count(start, s.x0, s.y0, s.x1, s.y1, bone) > 15;
    }
    // A column in the row below may cover one of them.
    EXPECT_GE(skeletons, 2) << "skeletons in row 2, near x = 3, 9 and 15";
    for (Point b : {column_button, wait_button, bolt_button, skull_button, dust_button, chip_button,
                    entrails_button, eyeball_button, lore_button, sound_button}) {
      SCOPED_TRACE(testing::Message() << "button at " << b.x << ", " << b.y);
      EXPECT_GT(count(start, b.x - 10, b.y - 10, b.x + 10, b.y + 10, lit), 40);
    }
    EXPECT_GT(count(start, 100, 319, 220, 333, bright), 40) << "SURVIVED: 0";
  }

  // ---- invincible for the walk (debug keys: t, then i; two keys fit the empty queue) ----
  play.key(XK_t);
  play.key(XK_i);

  // ---- the opening line plays out, then a quiet second, then footsteps ----
  // The sound output opens in the background after the first frame (seconds later on a loaded
  // machine) and the opening line is heard from then.  The speaker takes the sound at real
  // time, so the capture keeps the sound's own time: the walk starts once it holds over a
  // second of speech and 1.6 s after the last of it.  Below, the quiet second is its last
  // second: the 600 ms before it hold the fading end of the speech (the check below leaves the
  // first 300 ms of its span out, the span starts 300 ms after the speech).
  std::size_t quiet_from = 0, quiet_to = 0;
  EXPECT_TRUE(testing_support::wait_until([&] {
    const std::vector<int> env = envelope(alsa.captured<std::int16_t>());
    std::size_t spoken = 0, last_spoken = 0;
    for (std::size_t i = 0; i < env.size(); ++i)
      if (env[i] > 1000) {
        ++spoken;
        last_spoken = i;
      }
    if (spoken <= 100 || env.size() < last_spoken + 161) return false;
    quiet_from = bytes_at(last_spoken + 31);
    quiet_to = bytes_at(last_spoken + 161);
    return true;
  })) << "over a second of speech, then 1.6 s without";
  // Each key is sent once the one before has been counted as a turn (a step, or a bump into a
  // monster that stepped into the way); the next then waits in the queue for the step's
  // animation.  Half a second apart at least, so that the footsteps sound one by one.
  // The walk: two steps towards the first free neighbour of (9, 9), two across, one back
  // across; once the first step is taken no later step, taken or bumped, leads back to (9, 9).
  const std::string start_log = log_text(dir.path());
  unsigned long along = 0, across = 0, back = 0;
  for (auto [name, key, side, other] :
       {std::tuple{"right", XK_Right, XK_Down, XK_Up},
        std::tuple{"down", XK_Down, XK_Right, XK_Left}, std::tuple{"left", XK_Left, XK_Down, XK_Up},
        std::tuple{"up", XK_Up, XK_Right, XK_Left}}) {
    if (!said_free(start_log, name)) continue;
    along = key;
    across = side;
    back = other;
    break;
  }
  ASSERT_NE(along, 0u) << "no free cell beside (9, 9)\n" << start_log;
  int step = 0;
  for (unsigned long k : {along, along, across, across, back}) {
    const auto sent = Clock::now();
    const WindowShot before = play.shot("02-step-" + std::to_string(step));
    play.key(k);
    play.answer("02-step-" + std::to_string(step++), counted_since(before));
    while (Clock::now() - sent < std::chrono::milliseconds(500)) pause_ms(20);
  }
  ASSERT_TRUE(still_running());
  const Box nine_nine = cell_box(9, 9);
  // The player has walked on (monsters may have stepped into the way of some steps); the shot
  // once the last step's animation has ended.
  const WindowShot walked = play.until(
      "02-walked",
      [&](const WindowShot& s) {
        return count(s, nine_nine.x0, nine_nine.y0 + 10, nine_nine.x1, nine_nine.y1, robe_blue) <
                   10 &&
               count(s, 16, 16, 304, 304, robe_blue) > 20;
      },
      true);
  // The footsteps have reached the speaker: four at least (a step into a monster that stepped
  // into the way sounds too), then 600 ms without a sound.
  std::size_t steps_to = alsa.captured_bytes();
  testing_support::wait_until([&] {
    const std::vector<int> env = envelope(alsa.captured<std::int16_t>());
    const std::size_t from = window_at(quiet_to);
    if (env.size() < from + 60 || bursts(env, from, env.size(), 1000) < 4 ||
        loudest(env, env.size() - 60, env.size()) > 1000)
      return false;
    steps_to = bytes_at(env.size());
    return true;
  });
  {
    EXPECT_LT(count(walked, nine_nine.x0, nine_nine.y0 + 10, nine_nine.x1, nine_nine.y1, robe_blue),
              10)
        << "(9, 9) is left\n"
        << log_text(dir.path());
    EXPECT_GT(count(walked, 16, 16, 304, 304, robe_blue), 20) << "the player is on the board";
    EXPECT_GT(differing(start, walked, 100, 319, 220, 333), 20) << "SURVIVED counts the turns";
  }

  // ---- every button of the HUD ----
  // Each input waits for the effect of the one before: a turn counted, or the wait button
  // turned cancel (an item or a column waits for its direction) or back.
  const auto cancel = [&play](const WindowShot& s) { return play.cancel_shown(s); };
  const auto wait = [&play](const WindowShot& s) { return play.wait_shown(s); };
  {
    const WindowShot before = play.shot("03-wait");
    play.tap(wait_button);  // a turn waited
    play.answer("03-waited", counted_since(before));
  }
  play.tap(column_button);  // the column waits for its direction
  const WindowShot waiting = play.answer("03-column-waits", cancel);
  EXPECT_GT(differing(walked, waiting, 96, 353, 224, 417), 300) << "wait turned cancel";
  play.swipe_towards(XK_Right);  // the column (or none, where a monster stands)
  play.answer("03-column", wait);
  play.tap(bolt_button);
  play.answer("03-bolt-waits", cancel);
  play.tap(wait_button);  // now the cancel button: no bolt
  play.answer("03-bolt-cancelled", wait);
  play.tap(bolt_button);
  play.answer("03-bolt-waits-again", cancel);
  {
    const WindowShot before = play.shot("04-bolt-before");
    play.swipe_towards(XK_Up);  // the bolt
    play.answer("04-bolt",
                [&](const WindowShot& s) { return counted_since(before)(s) && wait(s); });
  }
  play.tap(skull_button);  // no skull: nothing
  play.settle("04-skull");
  play.tap(dust_button);
  play.answer("05-dust-waits", cancel);
  play.swipe_towards(XK_Left);  // the dust mark
  play.answer("05-dust", wait);
  play.tap(chip_button);
  play.answer("05-chip-waits", cancel);
  play.swipe_towards(XK_Down);  // a bone chip
  play.answer("05-chip", wait);
  play.tap(eyeball_button);
  play.answer("05-eye-waits", cancel);
  play.swipe_towards(XK_Right);  // the cloudy eye
  play.answer("05-eye", wait);
  play.tap(entrails_button);
  play.answer("05-entrails-waits", cancel);
  play.swipe_towards(XK_Left);  // the dash
  play.answer("05-dash", wait);
  play.tap(dust_button);  // back to the mark (or healed on it)
  play.settle("05-back");
  ASSERT_TRUE(still_running());
  play.shot("05-items-used");
  // Swipes and keys for the rest of the walk (a step off the board is no turn: each waits for
  // the program to have taken the one before).
  step = 0;
  for (unsigned long k : {XK_Up, XK_Left, XK_Down, XK_Right}) {
    play.swipe_towards(k);
    play.settle("06-swipe-" + std::to_string(step++));
  }
  for (unsigned long k : {XK_space, XK_Left, XK_Up, XK_space, XK_Right, XK_Down, XK_Left, XK_Up,
                          XK_space, XK_Right}) {
    play.key(k);
    play.settle("06-key-" + std::to_string(step++));
  }
  ASSERT_TRUE(still_running());
  const WindowShot played = play.until(
      "06-played", [](const WindowShot&) { return true; }, true);
  EXPECT_GT(played.lit_share(16, 300), 0.9);

  // ---- the lore viewer: open, two pages on, closed again ----
  // The viewer ignores the button and page turns while it slides, so each step waits until
  // the screen shows its result and has come to rest (a slow machine slides slowly).
  const auto page_shown = [&](const WindowShot& before) {
    return [&before](const WindowShot& s) {
      return differing(before, s, 0, 40, 320, 300) > 320 * 260 / 5;
    };
  };
  play.tap(lore_button);
  const WindowShot page1 = play.until("07-lore-page-1", page_shown(played), true);
  EXPECT_GT(differing(played, page1, 0, 40, 320, 300), 320 * 260 / 2) << "a page over the board";
  EXPECT_GT(count(page1, lore_button_open.x - 10, lore_button_open.y - 10, lore_button_open.x + 10,
                  lore_button_open.y + 10, lit),
            40)
      << "the lore button, now in the lower right corner";
  play.key(XK_Right);
  const WindowShot page2 = play.until("08-lore-page-2", page_shown(page1), true);
  EXPECT_GT(differing(page1, page2, 0, 40, 320, 300), 320 * 260 / 5) << "another page";
  play.swipe(board_middle, {board_middle.x + 80, board_middle.y});
  const WindowShot page3 = play.until("09-lore-page-3", page_shown(page2), true);
  EXPECT_GT(differing(page2, page3, 0, 40, 320, 300), 320 * 260 / 5) << "and another";
  play.tap(lore_button_open);
  const WindowShot closed = play.until(
      "10-lore-closed",
      [&](const WindowShot& s) { return differing(played, s, 16, 40, 304, 300) < 288 * 260 / 10; },
      true);
  EXPECT_LT(differing(played, closed, 16, 40, 304, 300), 288 * 260 / 10) << "the board again";

  // ---- the sound button: three taps go round its three states ----
  const WindowShot sound_before = play.shot("11-sound-only");
  const auto button_changed = [](const WindowShot& before) {
    return [&before](const WindowShot& s) { return differing(before, s, 296, 0, 320, 24) > 20; };
  };
  play.tap(sound_button);
  const WindowShot muted = play.until("12-muted", button_changed(sound_before));
  EXPECT_GT(differing(sound_before, muted, 296, 0, 320, 24), 20) << "the muted picture";
  play.tap(sound_button);
  const WindowShot music = play.until("13-sound-and-music", button_changed(muted));
  EXPECT_GT(differing(muted, music, 296, 0, 320, 24), 20) << "the sound-and-music picture";
  play.tap(sound_button);
  const WindowShot round = play.until("14-sound-only-again", button_changed(music));
  EXPECT_LT(differing(sound_before, round, 296, 0, 320, 24), 10);
  const auto setting =
      game::db_ref((dir.path() / "dbal2").string(), core::Value::symbol("mute-state"));
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->write(), core::Value::keyword("sound-only").write());

  // ---- no longer invincible: bolts into the empty air cost health until the end ----
  // t and i fit the queue; z waits for them (sent again when they filled it).  After the bolt
  // that kills, the program drops input until its kill screen: a z that shows no cancel
  // button by then is not sent again, as it would leave the kill screen.
  play.key(XK_t);
  play.key(XK_i);
  const auto over = [&] { return stored(dir.path(), "last").has_value(); };
  const unsigned long dirs[] = {XK_Left, XK_Down, XK_Right, XK_Up};
  for (int i = 0; i < 60 && !over(); ++i) {
    play.ask_direction("15-bolt-waits", XK_z, over);
    if (over()) break;
    play.give_direction("15-bolt", dirs[i % 4], over);
    ASSERT_TRUE(still_running());
  }
  const auto last = stored(dir.path(), "last");
  ASSERT_TRUE(last) << log_text(dir.path());
  // "YOU DIED AFTER n TURNS." above "(BEST: b)", white on black, nothing else.
  const auto kill_screen = [](const WindowShot& s) {
    return count(s, 20, 200, 300, 230, bright) > 100 && count(s, 80, 230, 240, 252, bright) > 40 &&
           s.lit_share(0, 180) < 0.01 && s.lit_share(300, 480) < 0.01;
  };
  const WindowShot kill = play.until("15-kill-screen", kill_screen);
  EXPECT_GT(count(kill, 20, 200, 300, 230, bright), 100) << "YOU DIED AFTER n TURNS.";
  EXPECT_GT(count(kill, 80, 230, 240, 252, bright), 40) << "(BEST: b)";
  EXPECT_LT(kill.lit_share(0, 180), 0.01);
  EXPECT_LT(kill.lit_share(300, 480), 0.01);
  EXPECT_GE(*last, 24) << "a few dozen turns";
  EXPECT_EQ(stored(dir.path(), "best"), last);

  // ---- any key: a new game 300 ms later ----
  const Box p = cell_box(9, 9);
  const WindowShot again = play.leave_kill_screen("16-new-game", [&](const WindowShot& s) {
    return s.lit_share(16, 300) > 0.9 && count(s, p.x0, p.y0, p.x1, p.y1, robe_blue) > 20;
  });
  ASSERT_TRUE(still_running());
  EXPECT_GT(again.lit_share(16, 300), 0.9);
  {
    EXPECT_GT(count(again, p.x0, p.y0, p.x1, p.y1, robe_blue), 20) << "the player in (9, 9)";
    EXPECT_GT(count(again, 100, 319, 220, 333, bright), 40) << "SURVIVED: 0";
    EXPECT_LT(differing(start, again, 100, 319, 220, 333), 20) << "SURVIVED: 0 again";
  }

  program->send_signal(SIGTERM);
  EXPECT_EQ(program->wait_exit(30000), 0) << program->stderr_text();
  const std::string log = log_text(dir.path());
  EXPECT_EQ(log.find("HALT"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found"), std::string::npos) << "every sound file was found\n" << log;

  // ---- the sound: the opening line, a quiet second, the footsteps ----
  const std::vector<std::int16_t> samples = alsa.captured<std::int16_t>();
  const std::vector<int> env = envelope(samples);
  const std::size_t line_at = window_at(opening_from), quiet_at = window_at(quiet_from),
                    quiet_end = window_at(quiet_to), steps_end = window_at(steps_to);
  if (!play.folder().empty()) {
    testing_support::write_stereo_wav(fs::path(play.folder()) / "capture.wav", samples);
    write_envelope_png(env, {line_at, quiet_at, quiet_end, steps_end},
                       fs::path(play.folder()) / "capture-envelope.png");
  }
  // The opening line (about three seconds of speech) from the first frame on.
  // (It starts as the first game is built, a little before the first frame.)
  EXPECT_GT(loudest(env, 0, quiet_at), 3000) << "the opening line";
  int spoken = 0;
  for (std::size_t i = 0; i < std::min(quiet_at, env.size()); ++i) spoken += env[i] > 1000;
  EXPECT_GT(spoken, 100) << "over a second of speech";
  // Nothing plays while nothing happens (no music in this setting).  The first 300 ms of the
  // span are left out: the end of the speech may still be fading.
  EXPECT_LT(loudest(env, quiet_at + 30, quiet_end), 200) << "silence";
  // Five moves, five footsteps (a bump into a monster sounds too).
  EXPECT_GE(bursts(env, quiet_end, steps_end, 1000), 4) << "footsteps";
}

}  // namespace
}  // namespace game_testing

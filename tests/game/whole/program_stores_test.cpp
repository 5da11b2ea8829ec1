// The real program keeping its scores, on a private Xvfb in a folder of its own, as a player
// and a hostile machine meet it: the program ended at once after the fatal move (signals, the
// window closed, the X server gone), a store that cannot be written (a full file system, a
// folder in its place, a read-only file) and one kept elsewhere through a symbolic link, stores
// of 100 MB, and two copies of the game ending their games at once in one folder.  A start-up
// script makes the first move fatal and prints its score.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/alist.h"
#include "game/flow/window_shot.h"
#include "game/support/program_folder.h"
#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/waiting.h"
#include "support/x_harness.h"

namespace game_testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::ThreadClock;
using testing_support::WindowInfo;
using testing_support::XClient;
using testing_support::XvfbServer;

constexpr unsigned long key_up = 0xff52;

// The first move (or bump) is fatal: the script says it begins, the turn counter is set to the
// score the game ends with (601, or a random one when asked) and the player loses all its
// health; the script says so in a timeout, which runs once the frame of the fatal move -- and the
// death, and the storing of the score -- is over (said at once, a signal sent on the line could
// stop the script before the death).  The script says "ready" once the game is built.
std::string fatal_script(bool random_score) {
  return std::string("local function fatal()\n") + "  print('the fatal move begins')\n" +
         (random_score ? "  game.turn_counter = math.random(100, 5000)\n"
                       : "  game.turn_counter = 601\n") +
         "  local turns = game.turn_counter\n"
         "  game.damage(game.the_player, game.get_health(game.the_player))\n"
         "  game.timeout_x(0, function() print('fatal move at turn ' .. turns) end)\n"
         "end\n"
         "game.add_to_hook('move:', fatal)\n"
         "game.add_to_hook('bump:', fatal)\n"
         "print('ready')\n";
}

// A folder ready for the program: the program, its finished tutorial (no cards in the way),
// an earlier best of 5 (so that a stale kill screen, "5", is narrower than a true one, "601"),
// and the fatal script.
fs::path prepare(const fs::path& dir, bool random_score = false) {
  const fs::path exe = install(dir);
  std::ofstream(dir / "db-tutorial") << "((stage . done:))";
  if (!fs::exists(fs::symlink_status(dir / "dbal2")))
    std::ofstream(dir / "dbal2") << "((best . 5) (last . 5))";
  write_script(dir, "post-init", fatal_script(random_score));
  return exe;
}

// The program running on a display, its window found and the pointer over it.
struct Running {
  std::unique_ptr<ChildProcess> game;
  std::unique_ptr<XClient> client;
  WindowInfo w;
};

Running start_and_find(const fs::path& exe, const std::string& display,
                       std::vector<ChildProcess::EnvChange> env = {}, bool drop_override = false) {
  Running r;
  r.game = start_program(exe, display, std::move(env), drop_override);
  r.client = std::make_unique<XClient>(display);
  if (const auto w = program_window(*r.client, *r.game)) r.w = *w;
  r.client->move_pointer(r.w.x + 160, r.w.y + 240);
  return r;
}

// The lines of the folder's log that hold part.
std::vector<std::string> log_lines_with(const fs::path& dir, const std::string& part) {
  return lines_with(log_text(dir), part);
}

// The lines of the script's that say a fatal move was made.
std::vector<std::string> fatal_moves(const fs::path& dir) {
  return log_lines_with(dir, ": script: fatal move at turn ");
}

// Sends the fatal key once the game is ready, again while the script has not said that the
// move was made (a key that came before the window had the focus is lost); true once it has.
// on_look is called at each look at the log meanwhile.
bool make_the_fatal_move(Running& r, const fs::path& log_dir,
                         const std::function<void()>& on_look = {}) {
  if (!wait_for_log(log_dir, ": script: ready\n", answer_ms)) return false;
  for (int waited = 0; waited < answer_ms; waited += 50) {
    if (waited % resend_ms == 0) r.client->key(key_up);
    if (on_look) on_look();
    if (!fatal_moves(log_dir).empty()) return true;
    pause_ms(50);
  }
  return !fatal_moves(log_dir).empty();
}

// ---- the kill screen -------------------------------------------------------------------------

// Lit more than faintly (bright, white, is window_shot.h's).
bool clearly_lit(Rgb p) {
  return p.r > 40 || p.g > 40 || p.b > 40;
}

// The kill screen's rows (from the top of the window): its two lines of score and, under them,
// the line that says the score was not kept.
constexpr int died_rows[] = {200, 219}, best_rows[] = {225, 244}, notice_rows[] = {249, 268};

// The columns [first, last] in which rows [y0, y1) have a pixel that passes the test; nothing
// when none has.
std::optional<std::pair<int, int>> extent(const WindowShot& s, int y0, int y1,
                                          const std::function<bool(Rgb)>& test) {
  std::optional<std::pair<int, int>> e;
  for (int x = 0; x < s.width; ++x)
    if (count(s, x, y0, x + 1, y1, test) > 0) e = {e ? e->first : x, x};
  return e;
}

struct KillScreen {
  std::optional<std::pair<int, int>> died, best, notice;  // across a few frames
};

// Waits for the kill screen and takes its lines' extents over a few frames: the lines shake,
// each of their copies on its own, so one frame shows less than their whole width.  on_shown is
// called as soon as it has been seen.
std::optional<KillScreen> kill_screen(Running& r, const std::string& shot_name,
                                      const std::function<void()>& on_shown = {}) {
  WindowShot s;
  const auto shown = [](const WindowShot& k) {
    return k.ok() && k.lit_share(0, 180) < 0.01 && count(k, 20, 200, 300, 230, bright) > 100;
  };
  for (const auto until = Clock::now() + std::chrono::milliseconds(answer_ms);
       !shown(s) && Clock::now() < until;) {
    pause_ms(50);
    r.client->sync();
    s = grab_window(r.client->display(), r.w.id);
  }
  if (!shown(s)) return std::nullopt;
  if (on_shown) on_shown();
  if (const char* folder = std::getenv("MORROWGAST_SCREENSHOTS")) {
    fs::create_directories(folder);
    write_png(s, (fs::path(folder) / ("stores-" + shot_name + ".png")).string());
  }
  KillScreen k;
  const auto widen = [](std::optional<std::pair<int, int>>& into,
                        const std::optional<std::pair<int, int>>& e) {
    if (!e) return;
    into =
        into ? std::pair{std::min(into->first, e->first), std::max(into->second, e->second)} : *e;
  };
  for (int frame = 0; frame < 8; ++frame) {
    widen(k.died, extent(s, died_rows[0], died_rows[1], bright));
    widen(k.best, extent(s, best_rows[0], best_rows[1], bright));
    widen(k.notice, extent(s, notice_rows[0], notice_rows[1], clearly_lit));
    pause_ms(60);
    r.client->sync();
    s = grab_window(r.client->display(), r.w.id);
  }
  return k;
}

// ---- the tests -------------------------------------------------------------------------------

// The score is stored at the death itself: a program ended right after the fatal move --
// SIGTERM, SIGINT or SIGHUP, its window closed, its X server gone, each sent as soon as the
// script has said the move was made, while the last turn still plays out -- has kept it.
// SIGPIPE, sent before, changes nothing.
TEST(ProgramStores, TheScoreIsKeptWhenTheProgramEndsRightAfterTheFatalMove) {
  testing_support::AlsaHarness alsa;
  struct Case {
    const char* name;
    int signal;         // 0: the end below
    bool close_window;  // else the X server goes away
    int status;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, false, 0},     {"SIGINT", SIGINT, false, 0},
      {"SIGHUP", SIGHUP, false, 0},       {"the window closed", 0, true, 0},
      {"the X server gone", 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XvfbServer xvfb(1024, 768);
    ASSERT_TRUE(xvfb.ok());
    TempDir dir;
    const fs::path exe = prepare(dir.path());
    Running r = start_and_find(exe, xvfb.display_name());
    ASSERT_TRUE(r.w.id) << r.game->stderr_text();
    r.game->send_signal(SIGPIPE);
    ASSERT_TRUE(make_the_fatal_move(r, dir.path())) << log_text(dir.path());
    if (c.signal)
      r.game->send_signal(c.signal);
    else if (c.close_window)
      r.client->send_delete_request(r.w.id);
    else {
      r.client.reset();
      xvfb.stop();
    }
    EXPECT_EQ(r.game->wait_exit(), c.status) << r.game->stderr_text();
    EXPECT_EQ(stored(dir.path(), "last"), 601) << log_text(dir.path());
    EXPECT_EQ(stored(dir.path(), "best"), 601);
    if (c.status == 0) EXPECT_EQ(log_lines_with(dir.path(), ": System shutdown").size(), 1u);
    EXPECT_TRUE(log_lines_with(dir.path(), "[ERROR]").empty() || c.status == 1)
        << log_text(dir.path());
  }
}

// A score that cannot be stored -- the program's folder on a full file system, a folder where
// the store should be, a store file that is read-only -- is shown all the same: the kill screen
// has this game's score and the best including it (as wide as where it was stored, never the
// stale "5"), and a third line that says it was not saved; a WARNING names it.  A store kept
// elsewhere through a symbolic link is written through it.  The full file system is a small
// tmpfs where the test may mount one (root); the other cases are write failures of their own.
TEST(ProgramStores, AScoreThatCannotBeStoredIsShownWithALineThatSaysSo) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  struct Case {
    const char* name;
    bool kept;
  };
  const Case cases[] = {
      {"through a symbolic link", true},  // first: the widths the others must show
      {"a full file system", false},
      {"a folder in the store's place", false},
      {"a read-only store", false},
  };
  std::optional<KillScreen> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = c.name;
    fs::path folder = dir.path();
    std::unique_ptr<testing_support::SmallTmpfs> tmpfs;
    bool drop_override = false;
    if (name == "a full file system") {
      folder = dir.path() / "game";
      const std::uintmax_t room = fs::file_size(MORROWGAST_PATH) + (1 << 20);
      tmpfs = std::make_unique<testing_support::SmallTmpfs>(folder, room);
      if (!tmpfs->ok()) {
        std::cout << "skipped (no tmpfs can be mounted here: " << tmpfs->why() << "): " << c.name
                  << "\n";
        continue;
      }
      fs::create_directory(dir.path() / "log");  // the log stays where there is room
      fs::create_directory_symlink(dir.path() / "log", folder / "log");
    } else if (name == "through a symbolic link") {
      fs::create_directory(dir.path() / "elsewhere");
      std::ofstream(dir.path() / "elsewhere" / "scores") << "((best . 5) (last . 5))";
      fs::create_symlink("elsewhere/scores", dir.path() / "dbal2");
    } else if (name == "a folder in the store's place") {
      fs::create_directory(dir.path() / "dbal2");
    } else if (name == "a read-only store") {
      std::ofstream(dir.path() / "dbal2") << "((best . 5) (last . 5))";
      fs::permissions(dir.path() / "dbal2", fs::perms::owner_read | fs::perms::group_read);
      drop_override = true;
    }
    const fs::path exe = prepare(folder);
    if (tmpfs) ASSERT_TRUE(testing_support::fill(folder));
    Running r = start_and_find(exe, xvfb.display_name(), {}, drop_override);
    ASSERT_TRUE(r.w.id) << r.game->stderr_text();
    ASSERT_TRUE(make_the_fatal_move(r, dir.path())) << log_text(dir.path());
    const std::optional<KillScreen> k = kill_screen(r, name);
    r.game->send_signal(SIGTERM);
    EXPECT_EQ(r.game->wait_exit(), 0) << r.game->stderr_text();
    ASSERT_TRUE(k) << "no kill screen";
    ASSERT_TRUE(k->died && k->best);
    const std::vector<std::string> said = log_lines_with(
        dir.path(), "The score of the game that ended (601 turns) could not be kept");
    if (c.kept) {
      reference = k;
      EXPECT_FALSE(k->notice) << "a third line, from " << k->notice->first << " to "
                              << k->notice->second;
      EXPECT_TRUE(said.empty());
      EXPECT_TRUE(fs::is_symlink(dir.path() / "dbal2"));
      std::ifstream in(dir.path() / "elsewhere" / "scores");
      const std::string scores((std::istreambuf_iterator<char>(in)), {});
      EXPECT_NE(scores.find("(last 601) (best 601)"), std::string::npos) << scores;
      continue;
    }
    ASSERT_TRUE(reference);
    EXPECT_TRUE(k->notice) << "the line that says the score was not saved";
    for (const auto& [shown, wanted] :
         {std::pair{k->died, reference->died}, std::pair{k->best, reference->best}}) {
      EXPECT_NEAR(shown->first, wanted->first, 8) << "the score of this game, not the stored 5";
      EXPECT_NEAR(shown->second, wanted->second, 8);
    }
    EXPECT_EQ(said.size(), 1u) << log_text(dir.path());
    EXPECT_NE(said.empty() ? std::string::npos : said[0].find("[WARNING]"), std::string::npos);
    if (name == "a read-only store") {
      std::ifstream in(dir.path() / "dbal2");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "((best . 5) (last . 5))");
    }
  }
}

// Stores of 100 MB (zeros, as a damaged disk leaves them) do not slow the start: each is set
// aside as a copy with one WARNING at the first look, the window comes as soon as with small
// stores (within 3 s more of the program's processor time than a start with small stores on
// the same machine: the wall time of the sanitizer build's start stretches with the machine's
// load, the work it does does not), the log stays small and the memory flat, and SIGTERM ends
// it at once.
TEST(ProgramStores, StoresOf100MbAreSetAsideAndTheStartStaysQuick) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  const char* stores[] = {"dbal2", "db-lore", "db-tutorial"};
  struct Start {
    double window_cpu_s = 0;  // the processor time the program took to show its window
    long peak = 0;
  };
  // Small stores and huge ones, by turns, twice; the quicker start of each kind counts.
  std::optional<Start> small, huge;
  for (int round = 0; round < 4; ++round) {
    const bool big = round % 2 == 1;
    SCOPED_TRACE(big ? "stores of 100 MB" : "small stores");
    TempDir dir;
    const fs::path exe = install(dir.path());
    for (const char* name : stores) {
      std::ofstream(dir.path() / name) << "((best . 5))";
      if (big) fs::resize_file(dir.path() / name, std::uintmax_t{100} << 20);
    }
    auto game = start_program(exe, xvfb.display_name());
    XClient client(xvfb.display_name());
    const auto w = program_window(client, *game);
    ASSERT_TRUE(w) << game->stderr_text();
    Start s;
    s.window_cpu_s = game->cpu_seconds();
    s.peak = status_kb(game->pid(), "VmHWM:");  // the stores are read before the window opens
    game->send_signal(SIGTERM);
    const double before_signal = game->cpu_seconds();
    EXPECT_EQ(game->wait_exit_within(before_signal + 5.0), 0) << game->stderr_text();
    EXPECT_LT(game->cpu_seconds() - before_signal, 5.0) << "s of processor time to obey SIGTERM";
    std::optional<Start>& best = big ? huge : small;
    if (!best || s.window_cpu_s < best->window_cpu_s) best = s;
    std::uintmax_t log_bytes = 0;
    for (const auto& e : fs::directory_iterator(dir.path() / "log")) log_bytes += e.file_size();
    EXPECT_LT(log_bytes, 10u << 20);
    if (!big) continue;
    for (const char* name : stores) {
      SCOPED_TRACE(name);
      const std::string db = (dir.path() / name).string();
      EXPECT_EQ(
          log_lines_with(dir.path(), "Store " + db + " reads as empty: it is too large").size(), 1u)
          << log_text(dir.path()).substr(0, 4000);
      std::error_code ec;
      EXPECT_EQ(fs::file_size(db + ".corrupt", ec), std::uintmax_t{100} << 20) << ec.message();
    }
    EXPECT_LT(log_bytes, 64u << 10) << "a few lines";
  }
  ASSERT_TRUE(small && huge);
  std::cout << "window after " << small->window_cpu_s << " s of processor time with small stores, "
            << huge->window_cpu_s << " s with stores of 100 MB; peak memory " << small->peak
            << " kB and " << huge->peak << " kB\n";
  EXPECT_LT(huge->window_cpu_s, small->window_cpu_s + 3.0);
  EXPECT_LT(huge->peak, small->peak + 50 * 1024) << "kB: the stores are not read";
}

// Two copies of the game in one folder (a player who started it twice), each on a display of
// its own, whose games end at about the same moment with different scores: the stored best is
// the higher, whichever wrote last, and last is one of the two.
TEST(ProgramStores, TwoCopiesInOneFolderEndingAtOnceKeepTheHigherBest) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb_a(1024, 768), xvfb_b(1024, 768);
  ASSERT_TRUE(xvfb_a.ok() && xvfb_b.ok());
  TempDir dir;
  const fs::path exe = prepare(dir.path(), true);
  std::int64_t highest = 5;
  std::vector<std::string> said_before;  // the fatal moves of earlier rounds, sorted
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Running a = start_and_find(exe, xvfb_a.display_name());
    Running b = start_and_find(exe, xvfb_b.display_name());
    ASSERT_TRUE(a.w.id && b.w.id) << a.game->stderr_text() << b.game->stderr_text();
    // Both ready, then both keys at once.
    const std::size_t ready = 2 * static_cast<std::size_t>(round + 1);
    for (int waited = 0;
         waited < answer_ms && log_lines_with(dir.path(), ": script: ready").size() < ready;
         waited += 50)
      pause_ms(50);
    ASSERT_EQ(log_lines_with(dir.path(), ": script: ready").size(), ready);
    std::vector<std::string> said;
    for (int waited = 0; said.size() < said_before.size() + 2 && waited < answer_ms; waited += 50) {
      if (waited % resend_ms == 0) {
        a.client->key(key_up);
        b.client->key(key_up);
      }
      pause_ms(50);
      said = fatal_moves(dir.path());
    }
    ASSERT_EQ(said.size(), said_before.size() + 2) << log_text(dir.path());
    for (Running* r : {&a, &b}) {
      r->game->send_signal(SIGTERM);
      EXPECT_EQ(r->game->wait_exit(), 0) << r->game->stderr_text();
    }
    // The two lines of this round (the log files are listed in no particular order).
    std::sort(said.begin(), said.end());
    std::vector<std::string> now;
    std::set_difference(said.begin(), said.end(), said_before.begin(), said_before.end(),
                        std::back_inserter(now));
    said_before = said;
    ASSERT_EQ(now.size(), 2u);
    std::vector<std::int64_t> scores;
    for (const std::string& line : now)
      scores.push_back(std::stoll(line.substr(line.rfind(' ') + 1)));
    highest = std::max({highest, scores[0], scores[1]});
    EXPECT_EQ(stored(dir.path(), "best"), highest);
    const std::optional<std::int64_t> last = stored(dir.path(), "last");
    EXPECT_TRUE(last == scores[0] || last == scores[1]);
  }
}

// ---- another writer holding the lock --------------------------------------------------------

// The lock of the program's folder taken as another copy of the game takes it for a store's
// change (and keeps it, stopped in the middle of its write): an open descriptor of the folder
// with flock on it.
std::unique_ptr<ecs::StoreLock> hold_the_lock(const fs::path& dir) {
  auto lock = std::make_unique<ecs::StoreLock>(ecs::store_file((dir / "dbal2").string()));
  EXPECT_TRUE(lock->locked());
  return lock;
}

// The seconds the program's main thread slept between two readings of its clock: its own waits
// (a lock, a timed wait, the frame loop's pause, the X server), not the time a loaded machine
// kept it from a processor.  Nothing where the kernel keeps no such counts.
std::optional<double> slept(const std::optional<ThreadClock>& from,
                            const std::optional<ThreadClock>& to) {
  if (!from || !to) return std::nullopt;
  return testing_support::slept_seconds(*from, *to);
}

// Sends SIGTERM and waits for the end (status 0); the seconds the main thread slept on its way
// out, which the last try at the stores' changes must keep well within a second.
std::optional<double> end_with_sigterm(Running& r) {
  const std::optional<ThreadClock> asked = r.game->main_thread_clock();
  r.game->send_signal(SIGTERM);
  EXPECT_EQ(r.game->wait_exit(), 0) << r.game->stderr_text();
  return slept(asked, r.game->main_thread_clock());
}

// The first start while another copy holds the lock of the folder (its lore pages and tutorial
// stage cannot be written): the window comes as soon as in a start without it (the main thread
// sleeps no more than 3 s longer on its way to the window; each change used to wait 5 s), what
// the start changed waits, and SIGTERM still ends the program within a second, the changes that
// waited named as not written.  An unlocked start and a locked one in the same test, on the same
// machine.
TEST(ProgramStores, AnotherHolderOfTheLockDuringTheFirstStartHoldsNothingBack) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  std::optional<double> slept_to_window[2];
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "the lock held" : "no other writer");
    TempDir dir;
    const fs::path exe = install(dir.path());
    const std::unique_ptr<ecs::StoreLock> other = locked ? hold_the_lock(dir.path()) : nullptr;
    const auto started = Clock::now();
    Running r;
    r.game = start_program(exe, xvfb.display_name());
    const std::optional<ThreadClock> at_start = r.game->main_thread_clock();
    r.client = std::make_unique<XClient>(xvfb.display_name());
    const auto w = program_window(*r.client, *r.game);
    ASSERT_TRUE(w) << r.game->stderr_text();
    slept_to_window[locked] = slept(at_start, r.game->main_thread_clock());
    std::cout << (locked ? "locked" : "unlocked") << " start: window after "
              << std::chrono::duration<double>(Clock::now() - started).count() << " s, "
              << slept_to_window[locked].value_or(-1) << " s of it slept\n";
    if (locked) {
      ASSERT_TRUE(
          wait_for_log(dir.path(), "another writer holds the lock on its folder", answer_ms))
          << log_text(dir.path());
      EXPECT_FALSE(fs::exists(dir.path() / "db-lore")) << "nothing is written meanwhile";
    }
    const std::optional<double> on_the_way_out = end_with_sigterm(r);
    if (on_the_way_out) EXPECT_LT(*on_the_way_out, 1.0) << "s slept after SIGTERM";
    for (const char* store : {"db-lore", "db-tutorial"}) {
      SCOPED_TRACE(store);
      const std::vector<std::string> lost = log_lines_with(
          dir.path(), "Store " + (dir.path() / store).string() +
                          " was not written: another writer still held the lock on its folder "
                          "when the program ended");
      EXPECT_EQ(!lost.empty(), locked) << log_text(dir.path());
      EXPECT_EQ(fs::exists(dir.path() / store), !locked);
    }
  }
  if (slept_to_window[0] && slept_to_window[1])
    EXPECT_LT(*slept_to_window[1], *slept_to_window[0] + 3.0);
}

// Another copy holds the lock of the folder when the player dies: the kill screen comes as soon
// as without it (no more than 1.5 s more of the main thread's sleep from the fatal move to the
// kill screen; a change used to wait 5 s), without a line that says the score was lost, since it
// is not: it waits.  Once the other copy lets go, the score is stored; when the program ends
// first, a WARNING says the score was not kept, and the store is as it was.
TEST(ProgramStores, AnotherHolderOfTheLockAtADeathNeitherFreezesNorLosesTheScore) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  enum class Other { none, lets_go, holds_at_the_end };
  struct Case {
    const char* name;
    Other other;
  };
  const Case cases[] = {
      {"no other writer", Other::none},  // first: the time the others are held to
      {"another writer letting go after the kill screen", Other::lets_go},
      {"another writer holding on until the end", Other::holds_at_the_end},
  };
  std::optional<double> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = prepare(dir.path());
    Running r = start_and_find(exe, xvfb.display_name());
    ASSERT_TRUE(r.w.id) << r.game->stderr_text();
    ASSERT_TRUE(wait_for_log(dir.path(), ": script: ready\n", answer_ms)) << log_text(dir.path());
    std::unique_ptr<ecs::StoreLock> other;
    if (c.other != Other::none) other = hold_the_lock(dir.path());
    // Counted from the fatal move's start (the script says so before the player's health goes):
    // the score is stored in that frame.
    std::optional<ThreadClock> fatal;
    const auto look = [&] {
      if (!fatal && !log_lines_with(dir.path(), ": script: the fatal move begins").empty())
        fatal = r.game->main_thread_clock();
    };
    ASSERT_TRUE(make_the_fatal_move(r, dir.path(), look)) << log_text(dir.path());
    look();
    std::optional<ThreadClock> shown;
    const std::optional<KillScreen> k =
        kill_screen(r, c.name, [&] { shown = r.game->main_thread_clock(); });
    ASSERT_TRUE(k && k->died && k->best) << "no kill screen";
    EXPECT_FALSE(k->notice) << "a score that waits is not lost";
    const std::optional<double> to_the_kill_screen = slept(fatal, shown);
    std::cout << c.name << ": " << to_the_kill_screen.value_or(-1)
              << " s slept from the fatal move to the kill screen\n";
    if (c.other == Other::none)
      reference = to_the_kill_screen;
    else if (reference && to_the_kill_screen)
      EXPECT_LT(*to_the_kill_screen, *reference + 1.5);
    if (c.other == Other::lets_go) {
      EXPECT_EQ(stored(dir.path(), "last"), 5) << "nothing is written while the lock is held";
      other.reset();
      EXPECT_TRUE(testing_support::wait_until([&] { return stored(dir.path(), "last") == 601; }))
          << log_text(dir.path());
    }
    const std::optional<double> on_the_way_out = end_with_sigterm(r);
    if (on_the_way_out) EXPECT_LT(*on_the_way_out, 1.0) << "s slept after SIGTERM";
    const std::vector<std::string> lost = log_lines_with(
        dir.path(), "The score of the game that ended (601 turns) could not be kept");
    if (c.other == Other::holds_at_the_end) {
      EXPECT_EQ(lost.size(), 1u) << log_text(dir.path());
      std::ifstream in(dir.path() / "dbal2");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "((best . 5) (last . 5))");
      continue;
    }
    EXPECT_TRUE(lost.empty()) << log_text(dir.path());
    EXPECT_EQ(stored(dir.path(), "last"), 601);
    EXPECT_EQ(stored(dir.path(), "best"), 601);
  }
}

// A start-up script's timeout kills the player between turns: the kill screen comes with no key
// pressed (the frame that sees the death ends the game and stores the score), and SIGTERM then
// keeps the score.
TEST(ProgramStores, APlayerKilledByAPostInitTimeoutGetsTheKillScreenAndKeepsTheScore) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = prepare(dir.path());
  write_script(dir.path(), "post-init",
               "game.timeout_x(300, function()\n"
               "  game.turn_counter = 77\n"
               "  game.damage(game.the_player, game.get_health(game.the_player))\n"
               "end)\n");
  Running r = start_and_find(exe, xvfb.display_name());
  ASSERT_TRUE(r.w.id) << r.game->stderr_text();
  const std::optional<KillScreen> k = kill_screen(r, "killed by a timeout");
  ASSERT_TRUE(k && k->died && k->best) << "no kill screen" << log_text(dir.path());
  EXPECT_FALSE(k->notice);
  end_with_sigterm(r);
  EXPECT_EQ(stored(dir.path(), "last"), 77) << log_text(dir.path());
  EXPECT_EQ(stored(dir.path(), "best"), 77);
  EXPECT_TRUE(log_lines_with(dir.path(), "[ERROR]").empty()) << log_text(dir.path());
}

// The program halts -- a script error nothing catches, a script stuck in a library call that the
// watchdog ends from its own thread -- while the score of a death waits for a lock another copy
// holds: the halt makes the stores' last try too, and says in one WARNING, with the score's
// numbers, that the lock kept it out; the store stays as it was.
TEST(ProgramStores, AHaltWithAWaitingScoreMakesTheStoresLastTry) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  struct Case {
    const char* name;
    // The body of a timeout armed by the fatal one: it runs in a later frame than the death,
    // whose first step (the death seen, the score asked for) comes before the timeouts.
    const char* after_the_death;
  };
  const Case cases[] = {
      {"a script error", "error('late')"},
      {"the watchdog", "return string.rep('a', 40):find(string.rep('a*', 40) .. 'b')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = prepare(dir.path());
    write_script(dir.path(), "post-init",
                 std::string("game.timeout_x(3000, function()\n"
                             "  game.turn_counter = 77\n"
                             "  game.damage(game.the_player, game.get_health(game.the_player))\n"
                             "  game.timeout_x(0, function() ") +
                     c.after_the_death + " end)\nend)\nprint('ready')\n");
    Running r = start_and_find(exe, xvfb.display_name());
    ASSERT_TRUE(r.w.id) << r.game->stderr_text();
    ASSERT_TRUE(wait_for_log(dir.path(), ": script: ready\n", answer_ms)) << log_text(dir.path());
    const std::unique_ptr<ecs::StoreLock> other = hold_the_lock(dir.path());
    const std::optional<int> status = r.game->wait_exit_within(60, testing_support::backstop_ms);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 1) << r.game->stderr_text();
    const std::string dbal2 = (dir.path() / "dbal2").string();
    EXPECT_EQ(log_lines_with(dir.path(), "[WARNING]").size(), 1u) << log_text(dir.path());
    EXPECT_EQ(log_lines_with(dir.path(),
                             "Store " + dbal2 +
                                 " was not written: another writer still held the lock on its "
                                 "folder when the program ended. The score of the game that "
                                 "ended (77 turns) could not be kept in " +
                                 dbal2)
                  .size(),
              1u)
        << log_text(dir.path());
    EXPECT_EQ(log_lines_with(dir.path(), ": HALT").size(), 1u);
    std::ifstream in(dbal2);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "((best . 5) (last . 5))");
  }
}

}  // namespace
}  // namespace game_testing

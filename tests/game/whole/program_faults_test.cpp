// The real program on a private Xvfb in a folder of its own, meeting a hostile machine: a
// folder beside the executable that cannot be written, no sound device (none configured, or
// one that cannot be opened), no sounds folder, a sound output that never opens or fails while
// playing, and damaged or misplaced stores.  It runs, says why in its log (never with the sound
// libraries' chatter on the terminal), ends cleanly and at once on SIGTERM or a window close,
// and loses nothing that was stored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/value.h"
#include "game/support/program_folder.h"
#include "game/world/store.h"
#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/x_harness.h"

namespace {

namespace fs = std::filesystem;
using game_testing::install;
using game_testing::lines_with;
using game_testing::log_text;
using game_testing::program_window;
using game_testing::start_program;
using game_testing::wait_for_log;
using testing_support::backstop_ms;
using testing_support::blocked_opening;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::ThreadClock;
using testing_support::wait_until;
using testing_support::XClient;
using testing_support::XvfbServer;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The program opens its window, runs some frames with a few keys, and ends cleanly.
void run_briefly(ChildProcess& game, XvfbServer& xvfb) {
  XClient client(xvfb.display_name());
  auto w = program_window(client, game);
  ASSERT_TRUE(w) << game.stderr_text();
  game.drain(800);
  client.move_pointer(w->x + 160, w->y + 240);
  for (unsigned long sym : {0xff52ul /* Up */, 0xff51ul /* Left */, 0x20ul /* space */}) {
    client.key(sym);
    game.drain(300);
  }
  game.send_signal(SIGTERM);
  EXPECT_EQ(game.wait_exit(backstop_ms), 0) << game.stderr_text();
}

TEST(HostileMachine, AReadOnlyFolderKeepsItsStoresAndTheGamePlaysOn) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = install(dir.path());
  // Stores from an earlier run; the tutorial unfinished, so the start wants to write.
  std::ofstream(dir.path() / "dbal2") << "((best . 57) (last . 12))";
  std::ofstream(dir.path() / "db-tutorial") << "((stage . bolt:))";
  const std::vector<std::string> before = names_in(dir.path());
  const std::string dbal2 = text_of(dir.path() / "dbal2");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  auto game = start_program(exe, xvfb.display_name(), {}, true);
  run_briefly(*game, xvfb);
  fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
  const std::string log = log_text(dir.path());
  EXPECT_NE(log.find("[WARNING]"), std::string::npos) << log;
  EXPECT_NE(log.find("db-tutorial was not written"), std::string::npos) << log;
  EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
  EXPECT_EQ(names_in(dir.path()), before) << "nothing new, nothing gone";
  EXPECT_EQ(text_of(dir.path() / "dbal2"), dbal2);
  EXPECT_EQ(text_of(dir.path() / "db-tutorial"), "((stage . bolt:))");
}

TEST(HostileMachine, WithoutASoundDeviceOrSoundsTheGameRunsSilently) {
  struct Case {
    const char* name;
    const char* config;  // the whole ALSA configuration
    const char* line;    // the log line that says so
  };
  const Case cases[] = {
      {"none configured", "# no PCM at all\n", "audio: no sound device; the program runs silently"},
      {"one that cannot be opened", "pcm.!default { type hw card 42 }\n",
       "audio: no sound output device can be opened; the program runs silently"},
  };
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = install(dir.path());
    std::ofstream(dir.path() / "asound.conf") << c.config;
    auto game = start_program(exe, xvfb.display_name(),
                              {{"ALSA_CONFIG_PATH", (dir.path() / "asound.conf").string()}});
    // The output opens in the background after the first frame: its verdict may come late.
    EXPECT_TRUE(wait_for_log(dir.path(), c.line, backstop_ms)) << log_text(dir.path());
    run_briefly(*game, xvfb);
    const std::string log = log_text(dir.path());
    // No sounds folder beside it either: every sound is named as missing, and play goes on.
    EXPECT_NE(log.find("audiofile: file " + (dir.path() / "sounds" / "altFootstep").string()),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
  }
}

// Sound outputs whose opening never finishes: a default PCM writing into a pipe nobody reads
// (the open waits for a reader), and a sound configuration that is a device never ending
// (/dev/zero, which ALSA would read, and grow, for ever).  The game plays silently; memory stays
// flat; SIGTERM and a window close each end it with status 0 at once (the exit waits 1 s for
// the output, then abandons it and says so).
//
// The checks hold on a loaded machine.  They start once the output is stuck (a thread blocked
// opening the pipe) or refused (its log line), not after a time.  Memory is the anonymous
// memory (the game's, and the sanitizer's for it), over a second round of the same play: the
// first round's new code paths and drawing states, and the libraries the opening loaded, are
// in by then.  At the exit, what the program may be held to is how long its main thread sleeps
// until it ends: its wait for the output (1 s) and a little more (the X server); the time it
// works or waits for a processor on its way out, and the time its other threads take to end
// after it, stretch with the load.
TEST(HostileMachine, ASoundOutputThatNeverOpensNeverHoldsTheExit) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  struct Case {
    const char* name;
    bool fifo_config;   // else ALSA_CONFIG_PATH=/dev/zero
    bool close_window;  // else SIGTERM
    const char* line;
  };
  const Case cases[] = {
      {"a pipe nobody reads, SIGTERM", true, false,
       "audio: the sound output did not finish opening within 1 s; it was abandoned"},
      {"a pipe nobody reads, the window closed", true, true,
       "audio: the sound output did not finish opening within 1 s; it was abandoned"},
      {"/dev/zero as the configuration, SIGTERM", false, false,
       "audio: the sound configuration /dev/zero is not a file; the program runs silently"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = install(dir.path());
    const fs::path fifo = dir.path() / "nobody-reads";
    std::string config = "/dev/zero";
    if (c.fifo_config) {
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      std::ofstream(dir.path() / "asound.conf")
          << "pcm.!default { type file slave.pcm \"null\" file \"" << fifo.string()
          << "\" format \"raw\" }\n"
          << "pcm.null { type null }\n";
      config = (dir.path() / "asound.conf").string();
    }
    // A small quarantine keeps the sanitizer's own memory from growing with play.
    auto game = start_program(exe, xvfb.display_name(),
                              {{"ALSA_CONFIG_PATH", config},
                               {"JACK_NO_START_SERVER", "1"},
                               {"ASAN_OPTIONS", "quarantine_size_mb=8:detect_leaks=0"}});
    XClient client(xvfb.display_name());
    auto w = program_window(client, *game);
    ASSERT_TRUE(w) << game->stderr_text();
    // The output opens in the background after the first frames: stuck, or refused.
    if (c.fifo_config)
      ASSERT_TRUE(wait_until([&] { return blocked_opening(game->pid(), fifo); }, backstop_ms))
          << log_text(dir.path());
    else
      ASSERT_TRUE(wait_for_log(dir.path(), c.line, backstop_ms)) << log_text(dir.path());
    client.move_pointer(w->x + 160, w->y + 240);
    const auto play_round = [&] {
      for (unsigned long sym : {0xff52ul /* Up */, 0xff51ul /* Left */, 0x20ul /* space */}) {
        client.key(sym);
        game->drain(1000);
      }
    };
    play_round();
    const long before = game_testing::status_kb(game->pid(), "RssAnon:");
    play_round();
    const long after = game_testing::status_kb(game->pid(), "RssAnon:");
    EXPECT_GT(before, 0);
    EXPECT_LT(after - before, 8 * 1024) << "kB grown in 3 s of play while the output is stuck";
    const std::optional<ThreadClock> asked = game->main_thread_clock();
    if (c.close_window)
      client.send_delete_request(w->id);
    else
      game->send_signal(SIGTERM);
    EXPECT_EQ(game->wait_exit(backstop_ms), 0) << game->stderr_text();
    const std::optional<ThreadClock> ended = game->main_thread_clock();
    if (asked && ended)
      EXPECT_LT(testing_support::slept_seconds(*asked, *ended), 2.0)
          << "seconds the program slept on its way out";
    const std::string log = log_text(dir.path());
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_NE(log.find(": System shutdown\n"), std::string::npos) << log;
    EXPECT_EQ(game->stderr_text(), "");
  }
}

// A sound device that fails while the game plays (the pipe it writes into is closed): one line
// in the log, the game plays on without sound and ends as usual, the terminal stays clean.
TEST(HostileMachine, ASoundDeviceFailingDuringPlayIsLoggedOnce) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = install(dir.path());
  const fs::path pipe = dir.path() / "speaker";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream(dir.path() / "asound.conf")
      << "pcm.!default { type file slave.pcm \"null\" file \"" << pipe.string()
      << "\" format \"raw\" }\npcm.null { type null }\n";
  const int speaker = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(speaker, 0);
  auto game = start_program(
      exe, xvfb.display_name(),
      {{"ALSA_CONFIG_PATH", (dir.path() / "asound.conf").string()}, {"JACK_NO_START_SERVER", "1"}});
  XClient client(xvfb.display_name());
  auto w = program_window(client, *game);
  ASSERT_TRUE(w) << game->stderr_text();
  // The speaker listens (at about real time) until the sound plays, then goes away.
  std::size_t heard = 0;
  char buf[4096];
  EXPECT_TRUE(wait_until(
      [&] {
        for (ssize_t n; (n = read(speaker, buf, sizeof buf)) > 0;)
          heard += static_cast<std::size_t>(n);
        return heard >= 64 * 1024;
      },
      backstop_ms))
      << "the output played";
  close(speaker);
  const std::string failed =
      "audio: the sound output failed while playing; the program plays on silently";
  EXPECT_TRUE(wait_for_log(dir.path(), failed, backstop_ms)) << log_text(dir.path());
  client.move_pointer(w->x + 160, w->y + 240);
  for (unsigned long sym : {0xff52ul /* Up */, 0xff51ul /* Left */, 0x20ul /* space */}) {
    client.key(sym);
    game->drain(500);
  }
  game->send_signal(SIGTERM);
  EXPECT_EQ(game->wait_exit(backstop_ms), 0) << game->stderr_text();
  const std::string log = log_text(dir.path());
  EXPECT_EQ(lines_with(log, failed).size(), 1u) << log;
  EXPECT_EQ(game->stderr_text(), "");
}

// A start without a sound device says nothing on the terminal: the sound libraries' chatter
// (ALSA's, the JACK client library's, PortAudio's) goes to the log.  The program's own messages
// still reach the terminal: here the display that goes away under it.
TEST(HostileMachine, TheTerminalHoldsNoSoundLibraryChatter) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // nothing: the system's own configuration
    const char* logged;                 // a line of chatter the log holds instead
  };
  const Case cases[] = {
      {"the system's configuration on a machine without sound hardware", std::nullopt,
       "audio: ALSA lib "},
      {"a configured device that cannot be opened", "pcm.!default { type hw card 42 }\n",
       "audio: jack server is not running or cannot be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.config && fs::exists("/proc/asound/cards") &&
        text_of("/proc/asound/cards").find("no soundcards") == std::string::npos) {
      std::cout << "skipped (this machine has a sound card): " << c.name << "\n";
      continue;
    }
    XvfbServer xvfb(1024, 768);
    ASSERT_TRUE(xvfb.ok());
    TempDir dir;
    const fs::path exe = install(dir.path());
    std::vector<ChildProcess::EnvChange> env{{"JACK_NO_START_SERVER", std::nullopt}};
    if (c.config) {
      std::ofstream(dir.path() / "asound.conf") << *c.config;
      env.push_back({"ALSA_CONFIG_PATH", (dir.path() / "asound.conf").string()});
    } else {
      env.push_back({"ALSA_CONFIG_PATH", std::nullopt});
      // The system's sound plug-ins, loaded and unloaded by ALSA, keep memory the leak check
      // cannot name.
      env.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
    }
    auto game = start_program(exe, xvfb.display_name(), env);
    {
      XClient client(xvfb.display_name());  // gone before the server goes
      ASSERT_TRUE(program_window(client, *game)) << game->stderr_text();
    }
    // The sound output opens in the background after the first frames.
    EXPECT_TRUE(wait_for_log(dir.path(), c.logged, backstop_ms)) << log_text(dir.path());
    xvfb.stop();
    EXPECT_EQ(game->wait_exit(backstop_ms), 1);
    EXPECT_EQ(game->stderr_text(), "Morrowgast: lost the connection to the X display\n");
    const std::string log = log_text(dir.path());
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

// Stores as a hostile machine leaves them: a settings store whose best no count can hold and
// that carries a second datum, and folders where the tutorial and lore stores should be.  A
// death does not lower the best, the second datum survives in a copy, and each folder is named
// once in the log however often the game looks at it.
TEST(HostileMachine, OddStoresLoseNothingOverADeath) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = install(dir.path());
  const std::string settings = "((best . 1e308) (mute-state . muted:)) ((best . 6) (kept . \"x\"))";
  std::ofstream(dir.path() / "dbal2") << settings;
  fs::create_directory(dir.path() / "db-tutorial");
  fs::create_directory(dir.path() / "db-lore");
  auto game = start_program(exe, xvfb.display_name());
  XClient client(xvfb.display_name());
  auto w = program_window(client, *game);
  ASSERT_TRUE(w) << game->stderr_text();
  game->drain(1500);
  client.move_pointer(w->x + 160, w->y + 240);
  // Bolts into the air cost health until the end.
  const std::string db = (dir.path() / "dbal2").string();
  const auto last = [&db] { return game::db_ref(db, core::Value::symbol("last")); };
  const unsigned long dirs[] = {0xff51ul, 0xff54ul, 0xff53ul, 0xff52ul};  // Left Down Right Up
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(backstop_ms);
  for (int i = 0; !last() && std::chrono::steady_clock::now() < deadline; ++i) {
    client.key(0x7aul /* z */);
    game->drain(100);
    client.key(dirs[i % 4]);
    game->drain(500);
  }
  ASSERT_TRUE(last()) << log_text(dir.path());
  game->drain(1000);
  game->send_signal(SIGTERM);
  EXPECT_EQ(game->wait_exit(backstop_ms), 0) << game->stderr_text();

  EXPECT_EQ(game::db_ref(db, core::Value::symbol("best")), core::Value(1e308));
  EXPECT_EQ(game::db_ref(db, core::Value::symbol("mute-state")), core::Value::keyword("muted"));
  EXPECT_EQ(text_of(dir.path() / "dbal2.corrupt"), settings) << "the second datum is kept";
  EXPECT_TRUE(fs::is_directory(dir.path() / "db-tutorial"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "db-lore"));
  const std::string log = log_text(dir.path());
  for (const char* folder : {"db-tutorial", "db-lore"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(lines_with(log, (dir.path() / folder).string() + " reads as empty").size(), 1u)
        << log;
  }
  EXPECT_EQ(lines_with(log, "it was kept as " + db + ".corrupt").size(), 1u) << log;
  EXPECT_TRUE(lines_with(log, "[ERROR]").empty()) << log;
}

}  // namespace

// The real program on a private Xvfb running start-up scripts written to crash or hang it.
// Each ends on its own within 15 s of processor time, never by a signal: a script error with
// the script's file and line in the log and exit status 1.  A script that is refused something
// can catch the refusal and the game plays on.  A signal during an endless script ends the
// program as any SIGTERM does: within 5 s of processor time, status 0.
//
// The program's limits count processor time (a script's budget, the watchdog, the grace after a
// signal), so the bounds here do too: on a loaded machine the wall time stretches several
// times over while the processor time stays.  The wall deadline is only the backstop for a
// program that waits without working.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/support/program_folder.h"
#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/x_harness.h"

namespace {

namespace fs = std::filesystem;
using game_testing::install;
using game_testing::log_text;
using game_testing::write_script;
using testing_support::backstop_ms;
using testing_support::TempDir;
using testing_support::XClient;
using testing_support::XvfbServer;

// The processor time a hostile start-up script's run may take in all: the sanitizer build's
// start-up (about 1 s), the script's budget (1 s) or the watchdog's limit (3 s), the shutdown.
constexpr double run_limit_s = 15;
// What the program may spend after SIGTERM: the script stops at its next look at the stop
// request, or the watchdog's grace (1 s) runs out; then the shutdown.
constexpr double stop_limit_s = 5;

struct Hostile {
  const char* name;
  const char* script;  // pre-init or post-init
  const char* text;
  const char* logged;  // in an ERROR line
};

TEST(ProgramScripts, CrashesAndHangsEndAsScriptErrors) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  const Hostile cases[] = {
      {"__tostring of a number", "post-init", "getmetatable(game.the_player).__tostring(1)\n",
       "scripts/post-init.lua:1: attempt to call a nil value"},
      {"__gc of a table", "post-init", "\ngetmetatable(game.the_player).__gc({})\n",
       "scripts/post-init.lua:2: attempt to call a nil value"},
      {"__gc twice", "post-init",
       "local p = game.the_player\nlocal gc = getmetatable(p).__gc\ngc(p)\n",
       "scripts/post-init.lua:3: attempt to call a nil value"},
      {"__gc dropped", "post-init", "getmetatable(game.the_player).__gc = nil\n",
       "scripts/post-init.lua:1: attempt to index a string value"},
      {"an endless pre-init", "pre-init", "local n = 0\nwhile true do n = n + 1 end\n",
       "scripts/pre-init.lua:2: script ran too long"},
      {"an endless post-init", "post-init", "while true do end\n",
       "scripts/post-init.lua:1: script ran too long"},
      {"an endless timeout", "post-init",
       "game.timeout_x(100, function()\n  while true do end\nend)\n",
       "scripts/post-init.lua:2: script ran too long"},
      {"an endless hook", "post-init",
       "game.add_to_hook('start:', function()\n  while true do pcall(error) end\nend)\n",
       "scripts/post-init.lua:2: script ran too long"},
      {"a memory bomb", "pre-init", "local s = string.rep('x', 1e9)\n",
       "scripts/pre-init.lua:1: not enough memory (a script may hold 64 MB)"},
      {"a pattern that never finishes", "pre-init",
       "\nlocal s = string.rep('a', 40)\nreturn s:find(string.rep('a*', 40) .. 'b')\n",
       "script error: scripts/pre-init.lua (the body): script ran too long (stuck in a library "
       "call"},
      // The watchdog names the script from what the host knows, not from the function's name.
      {"a timeout loaded under the name of the game, stuck in a pattern", "post-init",
       "game.timeout_x(10, load(\"return string.rep('a', 40):find(string.rep('a*', 40) .. 'b')\", "
       "'=game'))\n",
       "script error: scripts/post-init.lua (a timeout): script ran too long (stuck in a library "
       "call"},
      {"an endless loop under a handler that never finishes", "post-init",
       "xpcall(function() while true do end end,\n  function() while true do end end)\n",
       "scripts/post-init.lua:1: script ran too long"},
      // Marks around a player who does not exist yet.
      {"the bolt's marks before there is a game", "pre-init", "game.setup_bolt_highlights()\n",
       "scripts/pre-init.lua:1: game.setup_bolt_highlights: there is no game yet"},
      {"the dash's marks before there is a game", "pre-init", "game.setup_dash_highlights()\n",
       "scripts/pre-init.lua:1: game.setup_dash_highlights: there is no game yet"},
      {"the column's marks before there is a game", "pre-init", "game.setup_column_highlights()\n",
       "scripts/pre-init.lua:1: game.setup_column_highlights: there is no game yet"},
      {"the eye's marks before there is a game", "pre-init",
       "game.setup_eyeball_shard_highlights(true)\n",
       "scripts/pre-init.lua:1: game.setup_eyeball_shard_highlights: there is no game yet"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = install(dir.path());
    write_script(dir.path(), c.script, c.text);
    auto game = game_testing::start_program(exe, xvfb.display_name());
    const std::optional<int> status = game->wait_exit_within(run_limit_s, backstop_ms);
    ASSERT_TRUE(status) << "still running after " << game->cpu_seconds() << " s of processor time";
    EXPECT_EQ(*status, 1) << "a negative status is the signal that ended it\n"
                          << game->stderr_text();
    const std::string log = log_text(dir.path());
    EXPECT_NE(log.find("[ERROR]"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(log.find("@scripts/"), std::string::npos) << "Lua's mark of a file name\n" << log;
    EXPECT_NE(log.find(": HALT\n"), std::string::npos) << log;
    EXPECT_LT(game->cpu_seconds(), run_limit_s);
  }
}

TEST(ProgramScripts, ARefusalCaughtByTheScriptLetsTheGamePlayOn) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = install(dir.path());
  write_script(dir.path(), "post-init",
               "local ok, err = pcall(game.delete_, game.the_player)\n"
               "print('refused: ' .. err)\n"
               "ok, err = pcall(game.spawn_brute_x, 9, 9)\n"
               "print('refused: ' .. err)\n");
  auto game = game_testing::start_program(exe, xvfb.display_name());
  XClient client(xvfb.display_name());
  auto w = game_testing::program_window(client, *game);
  ASSERT_TRUE(w) << game->stderr_text();
  game->drain(800);
  for (unsigned long sym : {0xff52ul /* Up */, 0xff51ul /* Left */, 0x20ul /* space */}) {
    client.key(sym);
    game->drain(300);
  }
  EXPECT_FALSE(game->wait_exit(0)) << "still playing";
  game->send_signal(SIGTERM);
  EXPECT_EQ(game->wait_exit(backstop_ms), 0) << game->stderr_text();
  const std::string log = log_text(dir.path());
  EXPECT_NE(log.find("script: refused: scripts/post-init.lua:1: game.delete_: the player cannot "
                     "be deleted"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("script: refused: scripts/post-init.lua:3: game.spawn_brute_x: cell (9, 9) "
                     "is taken"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
}

// Scripts that hold one frame with many entries, each within its own budget (1,000 timeouts
// that spin, due at once): the frame's budget ends them as a script error naming the script,
// so that a key, the window's close button or SIGTERM meets a program that answers.
TEST(ProgramScripts, AFrameOfManyEntriesEnds) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  enum class Ask { key, close, signal };
  struct Case {
    const char* name;
    Ask ask;
  };
  const Case cases[] = {
      {"a key", Ask::key},
      {"the close button", Ask::close},
      {"SIGTERM", Ask::signal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = install(dir.path());
    write_script(dir.path(), "post-init",
                 "local function spin()\n"
                 "  print('spinning')\n"
                 "  local n = 0 for i = 1, 2e7 do n = n + i end\n"
                 "end\n"
                 "for i = 1, 1000 do game.timeout_x(300, spin) end\n");
    auto game = game_testing::start_program(exe, xvfb.display_name());
    XClient client(xvfb.display_name());
    auto w = game_testing::program_window(client, *game);
    ASSERT_TRUE(w) << game->stderr_text();
    ASSERT_TRUE(game_testing::wait_for_log(dir.path(), ": script: spinning\n", backstop_ms))
        << game->stderr_text();
    const double before = game->cpu_seconds();
    if (c.ask == Ask::key)
      client.key(0xff52ul /* Up */);
    else if (c.ask == Ask::close)
      client.send_delete_request(w->id);
    else
      game->send_signal(SIGTERM);
    const std::optional<int> status = game->wait_exit_within(before + run_limit_s, backstop_ms);
    ASSERT_TRUE(status) << "still running after " << game->cpu_seconds() << " s of processor time";
    const std::string log = log_text(dir.path());
    // At the spin, or at the first line of the next timeout once the frame's time is spent.
    const bool ended_by_the_budget =
        log.find("script error: scripts/post-init.lua (a timeout): scripts/post-init.lua:") !=
            std::string::npos &&
        log.find(": script ran too long in one frame (the scripts may take 2 s of a frame") !=
            std::string::npos;
    if (c.ask == Ask::signal) {
      // The signal is seen at the script's next look, well before the frame's budget is spent;
      // should the budget come first on a slow machine, the error ends the program.
      EXPECT_TRUE(*status == 0 || (*status == 1 && ended_by_the_budget)) << *status << log;
      if (*status == 0)
        EXPECT_NE(log.find("script stopped: the program is shutting down"), std::string::npos)
            << log;
    } else if (c.ask == Ask::close) {
      // The close request waits for the frame: the budget's error ends the program first.
      EXPECT_EQ(*status, 1) << game->stderr_text();
      EXPECT_TRUE(ended_by_the_budget) << log;
    } else {
      EXPECT_EQ(*status, 1) << game->stderr_text();
      EXPECT_TRUE(ended_by_the_budget) << log;
      EXPECT_NE(log.find(": HALT\n"), std::string::npos) << log;
    }
  }
}

// SIGTERM while a script runs forever: the script stops at once and the program shuts down
// through its usual close and terminate deliveries.
TEST(ProgramScripts, ASignalEndsAnEndlessScriptAndTheProgramCleanly) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  struct Case {
    const char* name;
    const char* script;
    const char* text;
    const char* stopped;  // the SYSTEM line that says where the script stopped
    bool usual_shutdown;  // false: stuck in a library call, the watchdog ends the program
  };
  const Case cases[] = {
      {"pre-init", "pre-init", "print('spinning')\nwhile true do end\n",
       "scripts/pre-init.lua:2: script stopped: the program is shutting down", true},
      {"a timeout", "post-init",
       "game.timeout_x(50, function()\n  print('spinning')\n  while true do end\nend)\n",
       "scripts/post-init.lua:3: script stopped: the program is shutting down", true},
      {"a pattern that never finishes", "pre-init",
       "print('spinning')\nreturn string.rep('a', 40):find(string.rep('a*', 40) .. 'b')\n",
       "did not stop for the shutdown", false},
      {"a handler that never finishes", "pre-init",
       "print('spinning')\nxpcall(function() while true do end end, function() while true do end "
       "end)\n",
       "scripts/pre-init.lua:2: script stopped: the program is shutting down", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = install(dir.path());
    write_script(dir.path(), c.script, c.text);
    auto game = game_testing::start_program(exe, xvfb.display_name());
    ASSERT_TRUE(game_testing::wait_for_log(dir.path(), ": script: spinning\n", backstop_ms))
        << game->stderr_text();
    const double before = game->cpu_seconds();
    game->send_signal(SIGTERM);
    EXPECT_EQ(game->wait_exit_within(before + stop_limit_s, backstop_ms), 0) << game->stderr_text();
    EXPECT_LT(game->cpu_seconds() - before, stop_limit_s);
    const std::string log = log_text(dir.path());
    EXPECT_NE(log.find(c.stopped), std::string::npos) << log;
    EXPECT_EQ(log.find(": System shutdown\n") != std::string::npos, c.usual_shutdown) << log;
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
  }
}

}  // namespace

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
       "scripts/pre-init.lua: script ran too long (stuck in a library call"},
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

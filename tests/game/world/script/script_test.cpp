/*
 * Runs Lua code against the game and checks what crosses the border in both directions: variables,
 * procedures, entity handles, timeouts, hooks and errors. Code goes in either as a file in the
 * scripts folder or as a string handed to the host. A failure comes back as a ScriptError whose
 * text the tests compare, and an empty text means the code ran through, its own Lua asserts
 * included. Most tests use the fixture's host; those on waiting time and on the host's rule make
 * their own.
 */
#include "game/world/script/script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "game/support/fixture.h"
#include "game/world/body.h"
#include "game/world/script/script_budget.h"
#include "support/log_capture.h"

// Lua's own error call, for the procedure that breaks the host's rule (the tests see no Lua
// header).
extern "C" int lua_error(lua_State* L);

namespace game_testing {
namespace {

using namespace game;
namespace fs = std::filesystem;

// The ScriptError text of running code in host, or "" when it ran.
std::string script_error_of(ScriptHost& host, const std::string& code) {
  try {
    // The chunk name "test" becomes the start of the position in an error, so tests can look for
    // texts such as "test:2:".
    host.run_string(code, "test");
    return "";
  } catch (const ScriptError& e) {
    return e.what();
  }
}

class Scripts : public GameTest {
 protected:
  // Writes scripts/<name>.lua in the game's folder.
  void write_script(const std::string& name, const std::string& text) {
    fs::create_directories(dir.path() / "scripts");
    std::ofstream(dir.path() / "scripts" / (name + ".lua")) << text;
  }
  // Returns whether there was a script to run. A script that fails throws a ScriptError instead of
  // returning false.
  bool run(const std::string& name) { return maybe_load_script(*g().scripts, g().directory, name); }
  std::string error_of(const std::string& code) { return script_error_of(*g().scripts, code); }
};

TEST_F(Scripts, AScriptChangesGameVariables) {
  write_script("post-init",
               "game.turn_counter = game.turn_counter + 41\n"
               "game.invincible_mode = true\n"
               "game.sound_state = 'muted:'\n");
  // Writing the file does not run it, so the value set here is what the script reads: 1 + 41 = 42.
  g().turn_counter = 1;
  EXPECT_TRUE(run("post-init"));
  EXPECT_EQ(g().turn_counter, 42);
  EXPECT_TRUE(g().invincible_mode);
  EXPECT_EQ(g().sound.sound_state, SoundState::muted);
  EXPECT_EQ(script_full_name(g().directory, "post-init"),
            (dir.path() / "scripts" / "post-init.lua").string());
}

TEST_F(Scripts, AMissingScriptChangesNothing) {
  EXPECT_FALSE(run("pre-init")) << "no scripts folder";
  fs::create_directories(dir.path() / "scripts");
  EXPECT_FALSE(run("pre-init")) << "no file";
  EXPECT_EQ(g().turn_counter, 0);
  // Unlike maybe_load_script, load_script treats a missing file as an error.
  EXPECT_THROW(load_script(*g().scripts, g().directory, "pre-init"), ScriptError);
}

TEST_F(Scripts, ErrorsCarryTheFileLineAndMessage) {
  struct Case {
    const char* name;
    const char* code;
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"syntax", "local x = 1\nx = = 2\n", ":2:", "unexpected symbol"},
      {"run time", "\n\nlocal t = nil\nprint(t.x)\n", ":4:", "attempt to index"},
      {"unknown name", "game.turn_countr = 3\n", ":1:", "no variable named turn_countr"},
      {"read-only", "\ngame.now_ms = 5\n", ":2:", "game.now_ms is read-only"},
      {"wrong argument", "game.timeout_x('soon', print)\n", ":1:", "argument 1 must be a number"},
      {"nil entity", "game.get_health(game.the_player)\n", ":1:", "game.get_health: argument 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_script("pre-init", c.code);
    try {
      run("pre-init");
      // Reached only if the script ran without an error, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("scripts/pre-init.lua" + std::string(c.line)), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// A system without the thread's run-queue delay, while it lives.
class WithoutRunQueueDelay {
 public:
  WithoutRunQueueDelay() : saved_(scripting::run_queue_delay_reader()) {
    // The reader is returned by reference, so assigning to it replaces the one the host's time
    // accounting uses. A result of -1 stands for a delay the system cannot tell.
    scripting::run_queue_delay_reader() = [] { return std::int64_t{-1}; };
  }
  ~WithoutRunQueueDelay() { scripting::run_queue_delay_reader() = saved_; }
  // A copy would restore the saved reader in its own destructor, while the first object still
  // needs the replacement.
  WithoutRunQueueDelay(const WithoutRunQueueDelay&) = delete;
  WithoutRunQueueDelay& operator=(const WithoutRunQueueDelay&) = delete;

 private:
  scripting::RunQueueDelayReader saved_;
};

// A frame's script time counts what the game's calls spend blocked (on the disk, say: here a
// procedure that sleeps, and print while the log's sink sleeps) besides the processor time: past
// the frame's budget, a script error.  Where the system does not tell the time a thread waited
// for a processor, the waits still count.
TEST_F(Scripts, WaitsInTheGamesCallsCountAgainstTheFrame) {
  struct Case {
    const char* name;
    const char* call;
    bool run_queue_delay;
  };
  const Case cases[] = {
      {"a procedure that waits", "game.wait_on_disk()", true},
      {"print while the log waits", "print(i)", true},
      {"a procedure that waits, the run-queue delay unknown", "game.wait_on_disk()", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the third case fills the optional. It is destroyed at the end of the pass, which puts
    // the real reader back before another case or test runs.
    std::optional<WithoutRunQueueDelay> without;
    if (!c.run_queue_delay) without.emplace();
    ScriptHost host;
    host.bind("wait_on_disk",
              [](ScriptCall&) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    // The sink sleeps only for messages that come from a script's print, so other log lines are
    // not slowed down.
    core::log_set_sink([](std::string_view, std::string_view message) {
      if (message.starts_with("script: "))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    host.begin_frame();
    // At 20 ms a call, 300 calls would wait for 6 s, three times the 2 s budget. The thread sleeps
    // for nearly all of it, so processor time alone would not reach the limit.
    const std::string error =
        script_error_of(host, std::string("for i = 1, 300 do\n  ") + c.call + "\nend\n");
    // Searching backwards from position 0 finds a match only at the very start, so this is a test
    // for a prefix.
    EXPECT_EQ(error.rfind("test (the body): test:2: script ran too long in one frame (the scripts "
                          "may take 2 s of a frame, waits on the disk included)",
                          0),
              0u)
        << error;
    // The next frame has its own budget.
    host.begin_frame();
    // Five calls wait about 100 ms. They pass only if begin_frame has cleared the time used up by
    // the frame before.
    EXPECT_EQ(script_error_of(host, std::string("for i = 1, 5 do ") + c.call + " end"), "");
    // Removes the sleeping sink, so that later log lines do not go through it.
    core::log_set_sink(nullptr);
  }
}

TEST_F(Scripts, OnlyTheSafeLibrariesAreOpen) {
  for (const char* name : {"io", "os", "package", "debug", "require", "dofile", "loadfile"}) {
    // The code asserts that the global is nil, so an empty error text means the name is absent.
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of(std::string("assert(") + name + " == nil)"), "");
  }
  EXPECT_EQ(error_of("assert(string.format('%d', 3) == '3' and math.floor(2.5) == 2 and "
                     "table.concat({1, 2}, ',') == '1,2')"),
            "");
  // Binary chunks are refused, text chunks still load.
  EXPECT_EQ(error_of("local f, err = load(string.dump(function() return 1 end))\n"
                     "assert(f == nil and err:find('binary'))\n"
                     "assert(load('return 2')() == 2)"),
            "");
}

TEST_F(Scripts, TimeoutsAndHooksTakeLuaFunctions) {
  // The hook name is accepted with or without its colon, and the same function added under both
  // spellings stands in the list twice.
  EXPECT_EQ(error_of("game.timeout_x(10, function() game.turn_counter = 7 end)\n"
                     "function on_move() game.turn_counter = game.turn_counter + 100 end\n"
                     "game.add_to_hook('move:', on_move)\n"
                     "game.add_to_hook('move', on_move)"),
            "");
  // Two frames of 16 carry the game past the timeout's 10, which sets the counter to 7. The hook
  // call then adds 100 twice, giving 207.
  frame(16);
  frame(16);
  EXPECT_EQ(g().turn_counter, 7);
  call_hook(g().hooks, HookName::move);
  EXPECT_EQ(g().turn_counter, 207) << "added twice, runs twice";
  testing_support::LogCapture log;
  EXPECT_EQ(error_of("game.remove_from_hook('move:', on_move)"), "");
  // The tutorial's own move: callback, installed when the game loads, stays.
  EXPECT_TRUE(log.contains("SYSTEM", "Removed 2 (of 3) functions from move:. "));
  EXPECT_EQ(get_hook(g().hooks, HookName::move).size(), 1u);
  call_hook(g().hooks, HookName::move);
  // The counter has not moved, so neither of the two registrations was left behind.
  EXPECT_EQ(g().turn_counter, 207);
  EXPECT_NE(error_of("game.add_to_hook('jump:', on_move)"), "") << "no such hook";
}

TEST_F(Scripts, EntitiesCrossAsHandlesThatKeepNothingAlive) {
  Entity e = ecs::entity({with(c_health, 5.0), with(c_health_cap, 5.0)});
  g().the_player = e;
  // The handle is stored in the global kept because a local would end with this chunk, and a later
  // chunk needs it. Being the_player does not make the entity a player: player_p is false for it.
  EXPECT_EQ(error_of("local p = game.the_player\n"
                     "game.damage(p, 2)\n"
                     "game.modify_health_cap(p, function(c) return c * 2 end)\n"
                     "kept = p\n"
                     "assert(game.the_player == p)\n"
                     "assert(not game.player_p(p))"),
            "");
  EXPECT_EQ(get_health(e), 3.0);
  EXPECT_EQ(get_health_cap(e), 10.0);
  // A weak pointer watches the record without holding it. Once the_player and e are reset, the
  // script's kept is the only handle left, and the record must be gone all the same.
  std::weak_ptr<ecs::EntityRecord> w = e;
  ecs::delete_(e);
  g().the_player.reset();
  e.reset();
  EXPECT_TRUE(w.expired()) << "the script's handle does not keep the entity";
  // Using the stale handle is reported as a script error that the script's author can read.
  EXPECT_NE(error_of("game.damage(kept, 1)").find("no longer exists"), std::string::npos);
}

TEST_F(Scripts, AreasBindTheirOwnProcedures) {
  ScriptHost& s = *g().scripts;
  std::vector<std::string> seen;
  // Arguments count from 1, and the second one may be left out, which means one repetition. The
  // pushed result is the total so far: 1 after the first call, then 1 + 2 = 3.
  s.bind("say_direction", [&](ScriptCall& c) {
    const Direction d = c.direction(1);
    for (int i = 0; i < c.optional_integer(2).value_or(1); ++i) seen.push_back(to_string(d));
    c.push(static_cast<int>(seen.size()));
  });
  std::int64_t counter = 5;
  // Binds the C++ variable by its address, so the script's assignment changes it directly: 5
  // becomes 10. The last two arguments are the limits -100 and 100.
  bind_variable(s, "counter", &counter, -100, 100);
  EXPECT_EQ(error_of("assert(game.say_direction('up:') == 1)\n"
                     "assert(game.say_direction('left', 2) == 3)\n"
                     "game.counter = game.counter * 2"),
            "");
  EXPECT_EQ(seen, (std::vector<std::string>{"up:", "left:", "left:"}));
  EXPECT_EQ(counter, 10);
  EXPECT_NE(error_of("game.say_direction('sideways:')"), "");
  EXPECT_NE(error_of("game.counter = 2.5"), "") << "a whole number is wanted";
  // An ordinary C++ exception from a bound procedure also reaches the caller as a ScriptError,
  // with the script's position and the procedure's name put before its text.
  s.bind("explode", [](ScriptCall&) { throw std::runtime_error("boom"); });
  const std::string e = error_of("\ngame.explode()");
  EXPECT_NE(e.find("test:2: game.explode: boom"), std::string::npos) << e;
  EXPECT_TRUE(s.bound_p("timeout_x"));
  EXPECT_TRUE(s.bound_p("splash_now"));
}

// The host's rule that no Lua error unwinds the C++ frame of a bound procedure (longjmp skips its
// destructors) is checked: a procedure that raises through Lua's own error call stops the
// test build with what to do.
TEST(ScriptsDeathTest, ALuaErrorThroughABoundProcedureIsCaught) {
  // The statement runs in a child process, so the abort does not end the other tests. The pcall
  // matters: it would catch the Lua error and let the script carry on if the host did not check.
  EXPECT_DEATH(
      {
        ScriptHost host;
        host.bind("raise_through_lua", [&host](ScriptCall&) {
          // This is the kind of object at stake: a longjmp past the frame would skip its
          // destructor and leak the allocated text.
          const std::string kept = "a string with a destructor, long enough to be allocated";
          lua_error(host.state());
        });
        host.run_string("pcall(game.raise_through_lua)", "test");
      },
      "internal invariant broken: .*a Lua error unwound the C\\+\\+ frame of a bound procedure");
}

TEST_F(Scripts, LinesOfFile) {
  const fs::path p = dir.path() / "lore.txt";
  std::ofstream(p) << "first\nsecond\n\nlast";
  // The empty line in the middle is kept, and the last line counts although no newline ends it.
  EXPECT_EQ(lines_of_file(p.string()), (std::vector<std::string>{"first", "second", "", "last"}));
  EXPECT_THROW(lines_of_file((dir.path() / "missing.txt").string()), std::runtime_error);
}

}  // namespace
}  // namespace game_testing

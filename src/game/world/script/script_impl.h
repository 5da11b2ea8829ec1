#pragma once
// The script host's insides, shared by its parts and included by nothing else:
//   script.cpp            the host: entries, errors, chunks and callbacks, the script files
//   script_sandbox.cpp    the state a script lives in: its memory, the libraries it may use
//   script_budget.cpp     what one entry may spend: time, calls into the game; the watchdog
//   script_handles.cpp    entities as handles that hold only an id
//   script_log_share.cpp  what the scripts make the program log
//   script_call.cpp       the bindings' plumbing: `game`, the arguments, the results
//
//   script_place.cpp      where a script is, for every message that names its place
//
// Lua reports its errors with longjmp, which must never unwind a C++ frame that holds an object
// with a destructor.  So every Lua call that can fail (anything that allocates) is made either
// inside a protected call or from a frame whose locals are all trivial (a place is a fixed
// buffer: script_place.h), and what a bound procedure returns or fails with is kept in the host
// (ScriptHost::Impl) until it is pushed.  The frames of the bound procedures, where the game's
// own C++ code runs, are counted while they are open: a protected call that comes back with
// more of them open than before has had a longjmp unwind one, which the test build's assertion
// reports.
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "game/world/script/script.h"
#include "game/world/script/script_budget.h"
#include "game/world/script/script_handles.h"
#include "game/world/script/script_log_share.h"
#include "game/world/script/script_place.h"

namespace game {

namespace scripting {

// The links in front of every block the script state holds (script_sandbox.cpp).
struct MemoryBlock {
  MemoryBlock* prev;
  MemoryBlock* next;
};
static_assert(sizeof(MemoryBlock) % alignof(std::max_align_t) == 0,
              "a block's links keep the alignment malloc gives");

}  // namespace scripting

struct ScriptHost::Impl {
  struct Variable {
    Native get;
    Native set;
  };

  // Memory held by the Lua state, counted by the allocator (script_sandbox.cpp), the blocks'
  // links included.  Every block is in one list, so that a block Lua loses track of is still
  // freed when the state closes: Lua's library keeps the text a function builds (string.rep,
  // table.concat, string.format) in a block that only closing or finalizing its holder frees,
  // and both can fail for a function called at the deepest C level a script reaches.
  std::size_t used = 0;
  std::size_t cap = script_memory_cap;
  scripting::MemoryBlock blocks{&blocks, &blocks};
  // Where the last refused allocation was asked for ("scripts/x.lua:3"), when known.
  scripting::ScriptPlace memory_where;

  // The running entries: depth 1 is the outermost.  The outermost's script file and its name
  // with the entry's role ("scripts/post-init.lua (a timeout)").
  int depth = 0;
  std::string running_file;
  std::string running;
  ScriptBudget budget;
  ScriptLogShare log{
      [this] { return depth > 0 ? scripting::innermost_place(L, 0) : scripting::ScriptPlace{}; }};
  // Bound procedures running (their C++ frames open).
  int procedures_running = 0;

  // What the bound procedure being called returns or fails with.
  std::vector<ScriptAny> results;
  std::string failure;

  std::map<std::string, Variable, std::less<>> variables;
  std::set<std::string, std::less<>> procedures;

  ScriptHandles handles;

  lua_State* L = nullptr;
  // Last, so that the state closes first, while everything above still stands.
  std::shared_ptr<lua_State> state;

  void begin_outermost(const std::string& file, const char* role);
  void end_outermost();
  void note_refused_allocation();
  [[noreturn]] void fail(int status, bool outermost);
  // After a protected call: no longjmp has unwound a bound procedure's frame (before: the
  // procedures running before the call).
  void check_no_procedure_unwound(int before) const;
  int invoke(lua_State* L, const Native& f, const char* name, bool assigning);
  std::vector<ScriptAny> call_function(const ScriptFunction::Ref& f,
                                       const std::vector<ScriptAny>& args);
  void run_chunk(std::string_view code, const std::string& chunk_name);
};

struct ScriptFunction::Ref {
  std::weak_ptr<lua_State> state;
  int ref = LUA_NOREF;
  // The script file whose entry handed the function over, and what the game calls it as.
  std::string file;
  const char* role = "a callback";
  ~Ref() {
    // Frees a registry slot that exists: no memory is needed.
    if (auto L = state.lock(); L && lua_checkstack(L.get(), 2))
      luaL_unref(L.get(), LUA_REGISTRYINDEX, ref);
  }
};

namespace scripting {

// The longest error message a script can put in the log.
inline constexpr std::size_t message_limit = 2000;

ScriptHost::Impl* impl_of(lua_State* L);

// One line for the log: control characters become spaces, and a text longer than limit is cut.
std::string one_line(std::string_view text, std::size_t limit = message_limit);
std::string megabytes(std::size_t bytes);
// True when a message starts with a place ("name:12: ..."), as Lua's own messages do.
bool has_place(const char* s);

// A value from C++ pushed for a script.
void push_any(lua_State* L, const ScriptAny& v);
// Makes the registry's metatable `name` with `methods` and leaves it on the stack, protected:
// getmetatable answers `shown`, and setmetatable cannot replace it.
void push_protected_metatable(lua_State* L, const char* name, const luaL_Reg* methods,
                              const char* shown);
// The value `game` and the procedures' table (script_call.cpp).
void open_game_value(lua_State* L);
// What a script may use of Lua's libraries (script_sandbox.cpp); the state counts its memory
// into s.
lua_State* open_sandbox(ScriptHost::Impl& s);

}  // namespace scripting

}  // namespace game

#pragma once
// What the scripts may spend: one outermost entry into the script state its processor time
// (script_time_budget) and its calls into the game (call_limit); all the entries of one frame
// together their processor time and the time the game's calls spent waiting (on the disk, say:
// the wall time of each call that waited minus its processor time), script_frame_budget.  The time
// is looked at every instructions_per_look Lua instructions by a count hook and at every call into
// the game.  Past a budget, or once a stop was asked for, the entry is doomed: every
// instruction from then on fails with the same message, so that no pcall keeps the script
// going.  A watchdog thread ends the program when an entry is stuck where the hook cannot reach
// it (inside a library call).  Part of the script host (script_impl.h); main thread only, the
// watchdog aside.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/world/script/script.h"

struct lua_State;

namespace game {

class Watchdog;

namespace scripting {

// Lua instructions between two looks at the clock and at the stop request.
inline constexpr int instructions_per_look = 10000;
// Calls into the game (procedures and variables) one entry may make.
inline constexpr int call_limit = 10000;

// The processor time the calling thread has used.
std::int64_t thread_cpu_ns();

// The place of the innermost Lua function from level on ("name:12"), or "" when none runs.
std::string innermost_place(lua_State* L, int level);

// Raises the entry's doom (once its time is up or a stop was asked for) as an error at the
// innermost Lua function from level on; returns when the entry may go on.  Only trivial
// objects may live in the callers' frames.
void raise_if_doomed(lua_State* L, int level);
// Counts one call into the game (a procedure, a variable, a printed line); past the limit the
// call fails: who is "game.<name>" or the library function's name.
void count_call(lua_State* L, const char* prefix, const char* name);
// The base library's xpcall, whose handler is skipped once the entry is doomed (Lua runs a
// handler for an error raised by the count hook with the hook off: one that never finished
// would hold the script past every limit).
int guarded_xpcall(lua_State* L);

}  // namespace scripting

class ScriptBudget {
 public:
  enum class Doom { none, too_long, stop };

  ScriptBudget();
  ~ScriptBudget();
  ScriptBudget(const ScriptBudget&) = delete;
  ScriptBudget& operator=(const ScriptBudget&) = delete;

  // An outermost entry starts (what names it for the watchdog) and ends.
  void begin(lua_State* L, const std::string& what, const std::function<bool()>& stop_requested);
  void end();
  // A new frame: the frame's budget counts from here.
  void begin_frame() { frame_spent_ns_ = 0; }
  // Around each call into the game: the time a call waits (its wall time less its processor
  // time, when it gave up the processor of its own accord: a wait for the disk, a lock, a
  // sleep) counts against the frame.  Calls made inside a call are part of it.
  struct CallStart {
    std::int64_t wall_ns;
    std::int64_t cpu_ns;
    long switches;
  };
  CallStart call_begins();
  void call_ends(const CallStart& start);
  void set_stop_request(std::function<bool()> stop_requested);

  Doom doom() const { return doom_; }
  const std::string& doom_message() const { return doom_message_; }

 private:
  friend void scripting::raise_if_doomed(lua_State* L, int level);
  friend void scripting::count_call(lua_State* L, const char* prefix, const char* name);

  // The script time the entry has spent, and the frame before it.
  std::int64_t spent_in_frame_ns(std::int64_t cpu_now) const;

  int calls_ = 0;  // into the game, in this outermost entry
  std::int64_t entry_start_ns_ = 0;
  std::int64_t budget_ns_ = static_cast<std::int64_t>(script_time_budget * 1e9);
  std::int64_t frame_budget_ns_ = static_cast<std::int64_t>(script_frame_budget * 1e9);
  // The frame's script time before this entry, and this entry's waits in calls.
  std::int64_t frame_spent_ns_ = 0;
  std::int64_t entry_waits_ns_ = 0;
  int calls_running_ = 0;  // calls into the game under way (a call may run a script's callback)
  // Once an entry is doomed, every instruction fails with doom_message_ until it has left Lua.
  Doom doom_ = Doom::none;
  std::string doom_message_;
  std::unique_ptr<Watchdog> watchdog_;
};

}  // namespace game

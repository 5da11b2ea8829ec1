#pragma once
// What the scripts may spend: one outermost entry into the script state its processor time
// (script_time_budget) and its calls into the game (call_limit); all the entries of one frame
// together their processor time and the time the game's calls spent blocked (on the disk, a
// lock, a sleep), script_frame_budget.  The time is looked at every instructions_per_look Lua
// instructions by a count hook and at every call into the game.  Past a budget, or once a stop
// was asked for, the entry is doomed: every instruction from then on fails with the same
// message, so that no pcall keeps the script going.  A watchdog thread ends the program when an
// entry is stuck where the hook cannot reach it (inside a library call).  The budget keeps its
// own state; the state's extra space leads the hook and the raising helpers below to it.  Part
// of the script host (script_impl.h); main thread only, the watchdog aside.
//
// Blocked time is counted per stretch of the game's own work in a call (a call's time less the
// script entries it runs): its wall time less its processor time less the time the thread
// waited for a processor (the run-queue delay Linux gives in /proc/thread-self/schedstat), so
// that a busy machine never counts against a script.  That file is read only when the thread
// was switched out during the stretch (getrusage's switch counts tell).  Where the system does
// not give the delay, a stretch that gave up the processor of its own accord counts its wall
// time less its processor time (the stretch's share of a busy machine then counts too), and the
// log says so once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/world/script/script.h"
#include "game/world/script/script_place.h"

struct lua_State;

namespace game {

class Watchdog;

namespace scripting {

// Lua instructions between two looks at the clock and at the stop request.
inline constexpr int instructions_per_look = 10000;
// Calls into the game (procedures, variables, printed lines) one entry may make.
inline constexpr int call_limit = 10000;

// The processor time the calling thread has used.
std::int64_t thread_cpu_ns();

// The calling thread's time spent waiting for a processor so far (ns), or -1 where the system
// does not tell.  Tests put in their own reader to play a system without it.
using RunQueueDelayReader = std::int64_t (*)();
RunQueueDelayReader& run_queue_delay_reader();
std::int64_t read_run_queue_delay();  // the system's: /proc/thread-self/schedstat

// Raises the entry's doom (once its time is up or a stop was asked for) as an error at the
// innermost Lua function from level on; returns when the entry may go on.  Only trivial
// objects may live in the callers' frames.
void raise_if_doomed(lua_State* L, int level);
// A call into the game starts (a procedure, a variable, a printed line), its arguments read:
// raises the entry's doom, or the call limit's error past call_limit calls (who is
// "game.<name>" or the library function's name), at the script's place; otherwise what the
// call's own work spends blocked counts from here until ScriptBudget::call_ends.  Only trivial
// objects may live in the callers' frames.
void begin_game_call(lua_State* L, const char* prefix, const char* name);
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

  // The budget of the entries into L (kept in L's extra space).
  void attach(lua_State* L);
  static ScriptBudget& of(lua_State* L);

  // An outermost entry starts (what names it for the watchdog) and ends.
  void begin(const std::string& what);
  void end();
  // An entry inside a call into the game (a callback the call runs) starts and ends: its time
  // is the script's, not the call's own.
  void nested_entry_begins();
  void nested_entry_ends();
  // A new frame: the frame's budget counts from here.
  void begin_frame() { frame_spent_ns_ = 0; }

  // A call into the game starts (scripting::begin_game_call raises what this says): go, or the
  // entry is doomed (doom_message()), or it has made more than call_limit calls.  From go on,
  // what the call's own work spends blocked counts against the frame, until call_ends.
  enum class CallStart { go, doomed, too_many };
  CallStart call_begins(lua_State* L, int level);
  void call_ends();
  // True once the entry is doomed (its time is up, or a stop was asked for; looked at now):
  // it must then fail with doom_message(), whose place is the innermost Lua function from level
  // on.
  bool doomed(lua_State* L, int level);

  void set_stop_request(std::function<bool()> stop_requested);
  bool stopping() const { return stop_requested_ && stop_requested_(); }

  Doom doom() const { return doom_; }
  const char* doom_message() const { return doom_message_; }

  // What the outermost entries have spent so far, all frames together.
  ScriptTimeSpent spent() const { return spent_; }

 private:
  // The script time the entry has spent, and the frame before it.
  std::int64_t spent_in_frame_ns(std::int64_t cpu_now) const;
  // A stretch of a call's own work starts (cpu_now: the thread's processor time now) and
  // ends; the end counts what it spent blocked.
  void stretch_begins(std::int64_t cpu_now);
  void stretch_ends();
  // The thread's run-queue delay now, given its switches now; -1 where the system does not tell.
  std::int64_t run_queue_delay(long switches_now);

  lua_State* L_ = nullptr;
  int calls_ = 0;  // into the game, in this outermost entry
  std::int64_t entry_start_ns_ = 0;
  std::int64_t budget_ns_ = static_cast<std::int64_t>(script_time_budget * 1e9);
  std::int64_t frame_budget_ns_ = static_cast<std::int64_t>(script_frame_budget * 1e9);
  // The frame's script time before this entry, and this entry's blocked time in calls.
  std::int64_t frame_spent_ns_ = 0;
  std::int64_t entry_waits_ns_ = 0;
  int calls_running_ = 0;  // calls into the game under way (a call may run a script's callback)

  // The stretch of a call's own work under way: the clocks and the thread's switches when it
  // began (voluntary ones, and all).
  struct Stretch {
    std::int64_t wall_ns = 0;
    std::int64_t cpu_ns = 0;
    std::int64_t run_queue_ns = -1;
    long voluntary = 0;
    long switches = 0;
  };
  Stretch stretch_;
  bool stretch_open_ = false;
  // Whether the system gives the run-queue delay; the last one read, and the thread's switches
  // then.
  bool run_queue_known_;
  std::int64_t run_queue_read_ns_ = -1;
  long run_queue_read_switches_ = -1;

  ScriptTimeSpent spent_;
  std::function<bool()> stop_requested_;
  // Once an entry is doomed, every instruction fails with doom_message_ until it has left Lua.
  Doom doom_ = Doom::none;
  std::int64_t looked_ns_ = 0;                   // the processor time at the last look (doomed())
  static constexpr std::size_t what_size = 160;  // the longest text after the place
  char doom_message_[sizeof scripting::ScriptPlace::text + 2 + what_size] = "";
  std::unique_ptr<Watchdog> watchdog_;
};

}  // namespace game

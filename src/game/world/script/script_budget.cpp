#include "game/world/script/script_budget.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/log.h"
#include "core/system_info.h"
#include "game/world/script/script_place.h"

namespace game {

namespace {

// A watchdog ends the program when one entry has used this many budgets of processor time: by
// then the instruction hook has had its chance, so the script is stuck inside a library call.
constexpr double watchdog_budgets = 3.0;
// After a stop request the watchdog gives a running entry this long on the wall to come back.
// The instruction hook looks at the request every few thousand instructions, which even a
// thread that has a tenth of a busy processor reaches in milliseconds: one that has not come
// back by then is stuck in a library call.  With the last try of the stores after it, a signal
// still ends the program within a second.
constexpr std::int64_t stop_grace_ns = 500'000'000;

// The time of a clock (a thread's processor time, or the monotonic clock).
std::int64_t clock_ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t wall_ns() {
  return clock_ns(CLOCK_MONOTONIC);
}

// How often the calling thread has been switched out: when it gave up the processor itself
// (to wait for the disk, a lock, a sleep), and in all (preempted too).
struct Switches {
  long voluntary;
  long all;
};
Switches switches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {usage.ru_nvcsw, usage.ru_nvcsw + usage.ru_nivcsw};
}

// Says once in the run that the frame's budget counts waits without the run-queue delay.
void note_no_run_queue_delay() {
  static std::atomic<bool> said{false};
  if (said.exchange(true)) return;
  core::log_warning(
      "This system does not give a thread's run-queue delay (/proc/thread-self/schedstat): the "
      "scripts' frame budget counts a call into the game that gave up the processor as waiting "
      "for all of its wall time less its processor time, a busy machine's share included");
}

void count_hook(lua_State* L, lua_Debug*) {
  scripting::raise_if_doomed(L, 0);
}

}  // namespace

// Ends the program when a script is stuck where the instruction hook cannot reach it: inside a
// library call that does not come back (a pathological pattern match, say).  It only watches
// the processor time of the script's thread during an outermost entry.
class Watchdog {
 public:
  Watchdog(clockid_t clock, std::int64_t limit_ns) : clock_(clock), limit_ns_(limit_ns) {
    thread_ = std::thread([this] { run(); });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void enter(const std::string& what) {
    std::lock_guard lock(mutex_);
    active_ = true;
    start_ns_ = clock_ns(clock_);
    what_ = what;
  }
  void leave() {
    std::lock_guard lock(mutex_);
    active_ = false;
  }
  void set_stop_request(std::function<bool()> stop) {
    std::lock_guard lock(mutex_);
    stop_ = std::move(stop);
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    // When the stop was first seen (the monotonic clock), -1 before.
    std::int64_t stop_seen_ns = -1;
    while (!quit_) {
      // Once a stop is asked for, the grace is watched closely.
      wake_.wait_for(lock, std::chrono::milliseconds(stop_seen_ns < 0 ? 100 : 20));
      if (quit_) return;
      if (!active_) {
        stop_seen_ns = -1;
        continue;
      }
      if (stop_ && stop_()) {
        const std::int64_t now = wall_ns();
        if (stop_seen_ns < 0) stop_seen_ns = now;
        if (now - stop_seen_ns > stop_grace_ns) {
          core::log_system("A script (", what_,
                           ") did not stop for the shutdown; the program ends");
          core::run_halt_work();
          std::fflush(nullptr);
          std::_Exit(0);
        }
      }
      if (clock_ns(clock_) - start_ns_ > limit_ns_) {
        const std::string text =
            what_ + ": script ran too long (stuck in a library call that did not come back)";
        core::log_error("script error: ", text);
        core::log_error("HALT");
        std::fprintf(stderr, "%s\n", text.c_str());
        core::run_halt_work();
        std::fflush(nullptr);
        std::_Exit(1);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  clockid_t clock_;
  std::int64_t limit_ns_;
  std::function<bool()> stop_;
  bool quit_ = false;
  bool active_ = false;
  std::int64_t start_ns_ = 0;
  std::string what_;
  std::thread thread_;
};

ScriptBudget::ScriptBudget() : run_queue_known_(scripting::run_queue_delay_reader()() >= 0) {
  if (!run_queue_known_) note_no_run_queue_delay();
}
ScriptBudget::~ScriptBudget() = default;

void ScriptBudget::attach(lua_State* L) {
  L_ = L;
  *static_cast<ScriptBudget**>(lua_getextraspace(L)) = this;
}

ScriptBudget& ScriptBudget::of(lua_State* L) {
  return **static_cast<ScriptBudget**>(lua_getextraspace(L));
}

void ScriptBudget::begin(const std::string& what) {
  doom_ = Doom::none;
  doom_message_[0] = '\0';
  entry_start_ns_ = scripting::thread_cpu_ns();
  entry_waits_ns_ = 0;
  calls_ = 0;
  calls_running_ = 0;
  stretch_open_ = false;
  // An entry that starts once the frame's budget is spent fails at its first instruction.
  const bool frame_spent = frame_spent_ns_ > frame_budget_ns_;
  lua_sethook(L_, count_hook, LUA_MASKCOUNT, frame_spent ? 1 : scripting::instructions_per_look);
  if (!watchdog_) {
    clockid_t thread_clock{};
    if (pthread_getcpuclockid(pthread_self(), &thread_clock) == 0) {
      watchdog_ = std::make_unique<Watchdog>(
          thread_clock,
          static_cast<std::int64_t>(watchdog_budgets * static_cast<double>(budget_ns_)));
      watchdog_->set_stop_request(stop_requested_);
    }
  }
  if (watchdog_) watchdog_->enter(what);
}

void ScriptBudget::end() {
  if (watchdog_) watchdog_->leave();
  const std::int64_t cpu_now = scripting::thread_cpu_ns();
  frame_spent_ns_ = spent_in_frame_ns(cpu_now);
  spent_.processor_ns += cpu_now - entry_start_ns_;
  spent_.waits_ns += entry_waits_ns_;
}

std::int64_t ScriptBudget::spent_in_frame_ns(std::int64_t cpu_now) const {
  return frame_spent_ns_ + (cpu_now - entry_start_ns_) + entry_waits_ns_;
}

void ScriptBudget::nested_entry_begins() {
  if (stretch_open_) stretch_ends();
}

void ScriptBudget::nested_entry_ends() {
  if (calls_running_ > 0) stretch_begins(scripting::thread_cpu_ns());
}

ScriptBudget::CallStart ScriptBudget::call_begins(lua_State* L, int level) {
  if (doomed(L, level)) return CallStart::doomed;
  if (++calls_ > scripting::call_limit) return CallStart::too_many;
  ++calls_running_;
  // The look just made read the processor time: one system call fewer on every call.
  stretch_begins(looked_ns_);
  return CallStart::go;
}

void ScriptBudget::call_ends() {
  --calls_running_;
  if (stretch_open_) stretch_ends();
}

void ScriptBudget::stretch_begins(std::int64_t cpu_now) {
  const Switches now = switches();
  stretch_ = {wall_ns(), cpu_now, run_queue_delay(now.all), now.voluntary, now.all};
  stretch_open_ = true;
}

void ScriptBudget::stretch_ends() {
  stretch_open_ = false;
  const Switches now = switches();
  // A stretch that never left the processor waited for nothing.
  if (now.all == stretch_.switches) return;
  const std::int64_t wall = wall_ns() - stretch_.wall_ns;
  const std::int64_t cpu = scripting::thread_cpu_ns() - stretch_.cpu_ns;
  const std::int64_t delay = stretch_.run_queue_ns >= 0 ? run_queue_delay(now.all) : -1;
  std::int64_t blocked = 0;
  if (delay >= 0)
    blocked = wall - cpu - (delay - stretch_.run_queue_ns);
  else if (now.voluntary != stretch_.voluntary)  // gave up the processor of its own accord
    blocked = wall - cpu;
  if (blocked > 0) entry_waits_ns_ += blocked;
}

std::int64_t ScriptBudget::run_queue_delay(long switches_now) {
  if (!run_queue_known_) return -1;
  // The delay changes only while the thread is switched out: the one read last still holds
  // when it has not been since.
  if (run_queue_read_switches_ != switches_now) {
    run_queue_read_ns_ = scripting::run_queue_delay_reader()();
    run_queue_read_switches_ = switches_now;
  }
  return run_queue_read_ns_;
}

bool ScriptBudget::doomed(lua_State* L, int level) {
  if (doom_ != Doom::none) return true;
  const bool stop = stopping();
  const std::int64_t now = scripting::thread_cpu_ns();
  looked_ns_ = now;
  const bool entry_over = now - entry_start_ns_ > budget_ns_;
  const bool frame_over = spent_in_frame_ns(now) > frame_budget_ns_;
  if (!stop && !entry_over && !frame_over) return false;
  doom_ = stop ? Doom::stop : Doom::too_long;
  const scripting::ScriptPlace place = scripting::innermost_place(L, level);
  const char* what = stop         ? "script stopped: the program is shutting down"
                     : entry_over ? "script ran too long"
                                  : nullptr;
  char frame_text[what_size];
  if (!what) {
    std::snprintf(frame_text, sizeof frame_text,
                  "script ran too long in one frame (the scripts may take %g s of a frame, waits "
                  "on the disk included)",
                  script_frame_budget);
    what = frame_text;
  }
  std::snprintf(doom_message_, sizeof doom_message_, "%s%s%s", place.text,
                place.empty() ? "" : ": ", what);
  // From now on every instruction fails, so that no pcall can keep the script going.
  lua_sethook(L, count_hook, LUA_MASKCOUNT, 1);
  return true;
}

void ScriptBudget::set_stop_request(std::function<bool()> stop_requested) {
  stop_requested_ = stop_requested;
  if (watchdog_) watchdog_->set_stop_request(std::move(stop_requested));
}

namespace scripting {

std::int64_t thread_cpu_ns() {
  return clock_ns(CLOCK_THREAD_CPUTIME_ID);
}

std::int64_t read_run_queue_delay() {
  // "<ns on a processor> <ns waiting for one> <timeslices>"
  const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  unsigned long long on_cpu = 0, waiting = 0;
  if (std::sscanf(text, "%llu %llu", &on_cpu, &waiting) != 2 || on_cpu == 0) return -1;
  return static_cast<std::int64_t>(waiting);
}

RunQueueDelayReader& run_queue_delay_reader() {
  static RunQueueDelayReader reader = read_run_queue_delay;
  return reader;
}

void raise_if_doomed(lua_State* L, int level) {
  ScriptBudget& b = ScriptBudget::of(L);
  if (!b.doomed(L, level)) return;
  lua_pushstring(L, b.doom_message());
  lua_error(L);
}

void begin_game_call(lua_State* L, const char* prefix, const char* name) {
  ScriptBudget& b = ScriptBudget::of(L);
  switch (b.call_begins(L, 1)) {
    case ScriptBudget::CallStart::go:
      return;
    case ScriptBudget::CallStart::doomed:
      lua_pushstring(L, b.doom_message());
      break;
    case ScriptBudget::CallStart::too_many:
      push_place(L, 1);
      lua_pushfstring(L, "%s%s: too many calls into the game (a script may make %d in one run)",
                      prefix, name, call_limit);
      lua_concat(L, 2);
      break;
  }
  lua_error(L);
}

namespace {

// The message handler a script gives xpcall, run only while the entry may go on.
int guarded_handler(lua_State* L) {
  if (ScriptBudget::of(L).doom() != ScriptBudget::Doom::none) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

}  // namespace

int guarded_xpcall(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, guarded_handler, 1);
  lua_replace(L, 2);
  lua_pushboolean(L, 1);  // the first result
  lua_pushvalue(L, 1);    // the function
  lua_rotate(L, 3, 2);    // both below the function's arguments
  if (lua_pcall(L, n - 2, LUA_MULTRET, 2) != LUA_OK) {
    lua_pushboolean(L, 0);
    lua_pushvalue(L, -2);
    return 2;
  }
  return lua_gettop(L) - 2;
}

}  // namespace scripting

}  // namespace game

#include "game/world/script/script_budget.h"

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "core/log.h"
#include "game/world/script/script_impl.h"

namespace game {

namespace {

// A watchdog ends the program when one entry has used this many budgets of processor time: by
// then the instruction hook has had its chance, so the script is stuck inside a library call.
constexpr double watchdog_budgets = 3.0;
// After a stop request the watchdog gives a running entry this much more processor time to
// come back.
constexpr std::int64_t stop_grace_ns = 1'000'000'000;

// The time of a clock (a thread's processor time, or the monotonic clock).
std::int64_t clock_ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t wall_ns() {
  return clock_ns(CLOCK_MONOTONIC);
}

// How often the calling thread has given up the processor to wait (for the disk, a lock, a
// sleep).
long voluntary_switches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

std::string frame_too_long_message() {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", script_frame_budget);
  return std::string("script ran too long in one frame (the scripts may take ") + seconds +
         " s of a frame, waits on the disk included)";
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
    // The script thread's processor time when the stop was first seen, -1 before (processor
    // time is never negative): a script stuck in a library call spends it as fast as the
    // clock on the wall runs (no library call a script can reach waits for anything).
    std::int64_t stop_seen_ns = -1;
    while (!quit_) {
      wake_.wait_for(lock, std::chrono::milliseconds(100));
      if (quit_) return;
      if (!active_) {
        stop_seen_ns = -1;
        continue;
      }
      if (stop_ && stop_()) {
        const std::int64_t now = clock_ns(clock_);
        if (stop_seen_ns < 0) stop_seen_ns = now;
        if (now - stop_seen_ns > stop_grace_ns) {
          core::log_system("A script (", what_,
                           ") did not stop for the shutdown; the program ends");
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

ScriptBudget::ScriptBudget() = default;
ScriptBudget::~ScriptBudget() = default;

void ScriptBudget::begin(lua_State* L, const std::string& what,
                         const std::function<bool()>& stop_requested) {
  doom_ = Doom::none;
  doom_message_.clear();
  entry_start_ns_ = scripting::thread_cpu_ns();
  entry_waits_ns_ = 0;
  calls_ = 0;
  calls_running_ = 0;
  // An entry that starts once the frame's budget is spent fails at its first instruction.
  const bool frame_spent = frame_spent_ns_ > frame_budget_ns_;
  lua_sethook(L, count_hook, LUA_MASKCOUNT, frame_spent ? 1 : scripting::instructions_per_look);
  if (!watchdog_) {
    clockid_t thread_clock{};
    if (pthread_getcpuclockid(pthread_self(), &thread_clock) == 0) {
      watchdog_ = std::make_unique<Watchdog>(
          thread_clock,
          static_cast<std::int64_t>(watchdog_budgets * static_cast<double>(budget_ns_)));
      watchdog_->set_stop_request(stop_requested);
    }
  }
  if (watchdog_) watchdog_->enter(what);
}

void ScriptBudget::end() {
  if (watchdog_) watchdog_->leave();
  frame_spent_ns_ = spent_in_frame_ns(scripting::thread_cpu_ns());
}

std::int64_t ScriptBudget::spent_in_frame_ns(std::int64_t cpu_now) const {
  return frame_spent_ns_ + (cpu_now - entry_start_ns_) + entry_waits_ns_;
}

ScriptBudget::CallStart ScriptBudget::call_begins() {
  if (calls_running_++ > 0) return {0, 0, 0};
  return {wall_ns(), scripting::thread_cpu_ns(), voluntary_switches()};
}

void ScriptBudget::call_ends(const CallStart& start) {
  if (--calls_running_ > 0) return;
  // A call that never gave up the processor of its own accord did not wait: what its wall time
  // holds beyond its processor time is the machine's other work (the thread was preempted),
  // which says nothing of the script.
  if (voluntary_switches() == start.switches) return;
  const std::int64_t waited =
      (wall_ns() - start.wall_ns) - (scripting::thread_cpu_ns() - start.cpu_ns);
  if (waited > 0) entry_waits_ns_ += waited;
}

void ScriptBudget::set_stop_request(std::function<bool()> stop_requested) {
  if (watchdog_) watchdog_->set_stop_request(std::move(stop_requested));
}

namespace scripting {

std::int64_t thread_cpu_ns() {
  return clock_ns(CLOCK_THREAD_CPUTIME_ID);
}

std::string innermost_place(lua_State* L, int level) {
  lua_Debug ar;
  for (; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
  }
  return "";
}

void raise_if_doomed(lua_State* L, int level) {
  ScriptHost::Impl* s = impl_of(L);
  ScriptBudget& b = s->budget;
  if (b.doom_ == ScriptBudget::Doom::none) {
    const bool stop = s->stopping();
    const std::int64_t now = thread_cpu_ns();
    const bool entry_over = now - b.entry_start_ns_ > b.budget_ns_;
    const bool frame_over = b.spent_in_frame_ns(now) > b.frame_budget_ns_;
    if (!stop && !entry_over && !frame_over) return;
    b.doom_ = stop ? ScriptBudget::Doom::stop : ScriptBudget::Doom::too_long;
    b.doom_message_ = innermost_place(L, level) + ": " +
                      (stop         ? "script stopped: the program is shutting down"
                       : entry_over ? "script ran too long"
                                    : frame_too_long_message());
    // From now on every instruction fails, so that no pcall can keep the script going.
    lua_sethook(L, count_hook, LUA_MASKCOUNT, 1);
  }
  lua_pushlstring(L, b.doom_message_.data(), b.doom_message_.size());
  lua_error(L);
}

void count_call(lua_State* L, const char* prefix, const char* name) {
  ScriptHost::Impl* s = impl_of(L);
  if (++s->budget.calls_ <= call_limit) return;
  push_innermost_place(L);
  lua_pushfstring(L, "%s%s: too many calls into the game (a script may make %d in one run)", prefix,
                  name, call_limit);
  lua_concat(L, 2);
  lua_error(L);
}

namespace {

// The message handler a script gives xpcall, run only while the entry may go on.
int guarded_handler(lua_State* L) {
  if (impl_of(L)->budget.doom() != ScriptBudget::Doom::none) {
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

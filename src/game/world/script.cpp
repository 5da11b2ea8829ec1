#include "game/world/script.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/log.h"
#include "core/log_meter.h"
#include "core/string.h"
#include "ecs/registry.h"
#include "game/world/geometry.h"

// Lua reports its errors with longjmp, which must never unwind a C++ frame that holds an object
// with a destructor.  So every Lua call that can fail (anything that allocates) is made either
// inside a protected call or from a frame whose locals are all trivial, and what a bound
// procedure returns or fails with is kept in the host (ScriptHost::Impl) until it is pushed.

namespace game {

namespace {

constexpr const char* entity_meta = "morrowgast.entity";
constexpr const char* native_meta = "morrowgast.native";
constexpr const char* game_meta = "morrowgast.game";
constexpr const char* procedures_key = "morrowgast.procedures";

// Lua instructions between two looks at the clock and at the stop request.
constexpr int instructions_per_look = 10000;
// A watchdog ends the program when one entry has used this many budgets of processor time: by
// then the instruction hook has had its chance, so the script is stuck inside a library call.
constexpr double watchdog_budgets = 3.0;
// After a stop request the watchdog gives a running entry this much more processor time to
// come back.
constexpr std::int64_t stop_grace_ns = 1'000'000'000;
// Calls into the game (procedures and variables) one entry may make.
constexpr int call_limit = 10000;
// The longest error message a script can put in the log.
constexpr std::size_t message_limit = 2000;
// What every log line costs besides its type and message: "[", "] ", the time, ": ", the end.
constexpr std::size_t log_line_overhead = 25;

// From Lua 5.4.5 on, growing the stack turns the pointers into it into offsets while the new
// block is asked for, so that no position can be read then.
constexpr bool lua_moves_records_while_growing = LUA_VERSION_RELEASE_NUM >= 50405;

using WeakEntity = std::weak_ptr<ecs::EntityRecord>;

// The block behind a script's entity handle: the entity's id alone, which the host looks up
// (ScriptHost::Impl::entities).  It holds nothing that needs a finalizer: Lua drops one that
// fails (it runs at whatever depth the collector is called, and fails with "C stack overflow"
// at the deepest), and a reference held by such a block would never be let go.
struct Handle {
  std::int64_t id;
};

std::int64_t cpu_ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string number_text(double x) {
  if (std::isnan(x)) return "nan";
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", x);
  return text;
}

std::string megabytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

// One line for the log: control characters become spaces, and a text longer than limit is cut.
std::string one_line(std::string_view text, std::size_t limit = message_limit) {
  return core::string_abbreviate(text, limit, ' ');
}

// True when a message starts with a place ("name:12: ..."), as Lua's own messages do.
bool has_place(const char* s) {
  for (const char* p = s; *p && *p != '\n'; ++p) {
    if (*p != ':' || !std::isdigit(static_cast<unsigned char>(p[1]))) continue;
    const char* q = p + 1;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    if (*q == ':') return true;
  }
  return false;
}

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
    start_ns_ = cpu_ns(clock_);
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
        const std::int64_t now = cpu_ns(clock_);
        if (stop_seen_ns < 0) stop_seen_ns = now;
        if (now - stop_seen_ns > stop_grace_ns) {
          core::log_system("A script (", what_,
                           ") did not stop for the shutdown; the program ends");
          std::fflush(nullptr);
          std::_Exit(0);
        }
      }
      if (cpu_ns(clock_) - start_ns_ > limit_ns_) {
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

}  // namespace

// ---- the host's state -------------------------------------------------------------------------

struct ScriptHost::Impl {
  enum class Doom { none, too_long, stop };
  struct Variable {
    Native get;
    Native set;
  };

  // Memory held by the Lua state, counted by the allocator.
  std::size_t used = 0;
  std::size_t cap = script_memory_cap;
  // Where the last refused allocation was asked for ("scripts/x.lua:3"), when known.
  char memory_where[160] = "";

  // The running entries: depth 1 is the outermost.
  int depth = 0;
  int calls = 0;  // into the game, in this outermost entry
  std::int64_t entry_start_ns = 0;
  std::int64_t budget_ns = static_cast<std::int64_t>(script_time_budget * 1e9);
  // Once an entry is doomed, every instruction fails with doom_message until it has left Lua.
  Doom doom = Doom::none;
  std::string doom_message;
  std::function<bool()> stop_requested;
  std::unique_ptr<Watchdog> watchdog;

  // What the scripts have made the program log this run (bytes of whole lines), and the meter
  // that counts it while an outermost entry runs (the meter it replaced is put back after).
  std::size_t logged = 0;
  bool log_full = false;
  core::LogMeter log_meter = [this](std::string_view type, std::string_view message) {
    return admit_log_line(type, message);
  };
  bool metering = false;
  const core::LogMeter* outer_meter = nullptr;

  // What the bound procedure being called returns or fails with.
  std::vector<ScriptAny> results;
  std::string failure;

  std::map<std::string, Variable, std::less<>> variables;
  std::set<std::string, std::less<>> procedures;

  // Every entity the scripts have been handed, by id (ids are not reused while the game that
  // owns this host lives); the entries of gone entities are dropped whenever the table has
  // doubled since the last time.
  std::unordered_map<std::int64_t, WeakEntity> entities;
  std::size_t prune_entities_at = 1024;
  void remember(const ecs::Entity& e);
  ecs::Entity entity_of(const Handle& h) const;

  lua_State* L = nullptr;
  // Last, so that the state closes first, while everything above still stands.
  std::shared_ptr<lua_State> state;

  bool stopping() const { return stop_requested && stop_requested(); }
  void begin_outermost(const std::string& what);
  void end_outermost();
  bool admit_log_line(std::string_view type, std::string_view message);
  void stop_metering();
  void note_refused_allocation();
  [[noreturn]] void fail(int status, bool outermost, const std::string& what);
  int invoke(lua_State* L, const Native& f, const char* name, bool assigning);
  std::vector<ScriptAny> call_function(int ref, const std::vector<ScriptAny>& args);
  void run_chunk(std::string_view code, const std::string& chunk_name);
};

namespace {

ScriptHost::Impl* impl_of(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return static_cast<ScriptHost::Impl*>(ud);
}

// Counts what the state holds and refuses what would take it past the cap (Lua then raises
// "not enough memory" after one emergency collection).
void* allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* s = static_cast<ScriptHost::Impl*>(ud);
  const std::size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    s->used -= old;
    return nullptr;
  }
  if (nsize > old && nsize - old > s->cap - std::min(s->cap, s->used)) {
    if (!ptr || !lua_moves_records_while_growing) s->note_refused_allocation();
    return nullptr;
  }
  void* p = std::realloc(ptr, nsize);
  if (!p) return nsize <= old ? ptr : nullptr;  // shrinking must not fail
  s->used = s->used - old + nsize;
  return p;
}

// The place of the innermost Lua function running ("name:12: "), pushed; "" when none runs.
void push_innermost_place(lua_State* L) {
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

// The message handler of every entry: the error as text with its place, and the traceback.
int message_handler(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING && has_place(lua_tostring(L, 1))) {
    lua_pushvalue(L, 1);
  } else {
    push_innermost_place(L);
    luaL_tolstring(L, 1, nullptr);  // __tostring for objects that have one
    lua_concat(L, 2);
  }
  luaL_traceback(L, L, lua_tostring(L, -1), 1);
  return 1;
}

void count_hook(lua_State* L, lua_Debug* ar);

// The place of the innermost Lua function from level on ("name:12"), or "" when none runs.
std::string innermost_place(lua_State* L, int level) {
  lua_Debug ar;
  for (; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
  }
  return "";
}

// Raises the entry's doom (once its time is up or a stop was asked for) as an error at the
// innermost Lua function from level on; returns when the entry may go on.  Only trivial
// objects may live in the callers' frames.
void raise_if_doomed(lua_State* L, int level) {
  ScriptHost::Impl* s = impl_of(L);
  if (s->doom == ScriptHost::Impl::Doom::none) {
    const bool stop = s->stopping();
    if (!stop && cpu_ns(CLOCK_THREAD_CPUTIME_ID) - s->entry_start_ns <= s->budget_ns) return;
    s->doom = stop ? ScriptHost::Impl::Doom::stop : ScriptHost::Impl::Doom::too_long;
    s->doom_message =
        innermost_place(L, level) + ": " +
        (stop ? "script stopped: the program is shutting down" : "script ran too long");
    // From now on every instruction fails, so that no pcall can keep the script going.
    lua_sethook(L, count_hook, LUA_MASKCOUNT, 1);
  }
  lua_pushlstring(L, s->doom_message.data(), s->doom_message.size());
  lua_error(L);
}

void count_hook(lua_State* L, lua_Debug*) {
  raise_if_doomed(L, 0);
}

void push_entity(lua_State* L, const ecs::Entity& e) {
  if (!e) {
    lua_pushnil(L);
    return;
  }
  impl_of(L)->remember(e);
  new (lua_newuserdatauv(L, sizeof(Handle), 0)) Handle{e->id};
  luaL_setmetatable(L, entity_meta);
}

void push_any(lua_State* L, const ScriptAny& v) {
  if (const double* d = std::get_if<double>(&v)) {
    if (*d == std::trunc(*d) && *d >= -9.0e15 && *d <= 9.0e15)
      lua_pushinteger(L, static_cast<lua_Integer>(*d));
    else
      lua_pushnumber(L, *d);
  } else if (const bool* b = std::get_if<bool>(&v)) {
    lua_pushboolean(L, *b);
  } else if (const std::string* t = std::get_if<std::string>(&v)) {
    lua_pushlstring(L, t->data(), t->size());
  } else if (const ecs::Entity* e = std::get_if<ecs::Entity>(&v)) {
    push_entity(L, *e);
  } else {
    lua_pushnil(L);
  }
}

Handle* handle_at(lua_State* L, int i) {
  return static_cast<Handle*>(luaL_testudata(L, i, entity_meta));
}

// Two handles are equal when they stand for the same entity, whether or not it still exists.
int entity_eq(lua_State* L) {
  Handle* a = handle_at(L, 1);
  Handle* b = handle_at(L, 2);
  lua_pushboolean(L, a && b && a->id == b->id);
  return 1;
}

int entity_tostring(lua_State* L) {
  Handle* h = handle_at(L, 1);
  if (!h) return luaL_error(L, "not an entity");
  if (impl_of(L)->entity_of(*h))
    lua_pushfstring(L, "entity %I", static_cast<lua_Integer>(h->id));
  else
    lua_pushliteral(L, "entity (gone)");
  return 1;
}

int native_gc(lua_State* L) {
  if (auto* f = static_cast<ScriptHost::Native*>(luaL_testudata(L, 1, native_meta))) {
    std::destroy_at(f);
    lua_pushnil(L);
    lua_setmetatable(L, 1);  // never twice
  }
  return 0;
}

// Raises the failure of the bound procedure name (kept in the host) at the script's line.
int raise_failure(lua_State* L, const char* name) {
  const std::string& failure = impl_of(L)->failure;
  if (has_place(failure.c_str())) {  // a script error of a callback this procedure ran
    lua_pushlstring(L, failure.data(), failure.size());
    return lua_error(L);
  }
  push_innermost_place(L);
  lua_pushfstring(L, "game.%s: ", name);
  lua_pushlstring(L, failure.data(), failure.size());
  lua_concat(L, 3);
  return lua_error(L);
}

int push_results(lua_State* L) {
  ScriptHost::Impl* s = impl_of(L);
  const int n = static_cast<int>(s->results.size());
  luaL_checkstack(L, n, "too many results");
  for (int k = 0; k < n; ++k) push_any(L, s->results[static_cast<std::size_t>(k)]);
  s->results.clear();  // entities must not be kept alive by the buffer
  return n;
}

// Counts one call into the game (a procedure, a variable, a printed line); past the limit the
// call fails: who is "game.<name>" or the library function's name.
void count_call(lua_State* L, const char* prefix, const char* name) {
  ScriptHost::Impl* s = impl_of(L);
  if (++s->calls <= call_limit) return;
  push_innermost_place(L);
  lua_pushfstring(L, "%s%s: too many calls into the game (a script may make %d in one run)", prefix,
                  name, call_limit);
  lua_concat(L, 2);
  lua_error(L);
}

int run_native(lua_State* L, const ScriptHost::Native& f, const char* name, bool assigning) {
  raise_if_doomed(L, 1);  // time spent in the game's procedures counts too
  count_call(L, "game.", name);
  if (impl_of(L)->invoke(L, f, name, assigning) < 0) return raise_failure(L, name);
  return push_results(L);
}

int call_native(lua_State* L) {
  auto* f = static_cast<ScriptHost::Native*>(lua_touserdata(L, lua_upvalueindex(1)));
  return run_native(L, *f, lua_tostring(L, lua_upvalueindex(2)), false);
}

// The name at index i (a string, zero bytes and all).
std::string_view name_at(lua_State* L, int i) {
  std::size_t n = 0;
  const char* name = lua_tolstring(L, i, &n);
  return {name, n};
}

// Pushes the value at index i as text for a message: control characters (a zero byte among
// them) become spaces.
void push_printable(lua_State* L, int i) {
  std::size_t n = 0;
  const char* text = luaL_tolstring(L, i, &n);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (std::size_t k = 0; k < n; ++k) {
    const auto ch = static_cast<unsigned char>(text[k]);
    luaL_addchar(&b, ch < 32 || ch == 127 ? ' ' : static_cast<char>(ch));
  }
  luaL_pushresult(&b);
  lua_remove(L, -2);
}

// game.<name>: a variable's value or a procedure.
int game_index(lua_State* L) {
  if (lua_type(L, 2) == LUA_TSTRING) {
    ScriptHost::Impl* s = impl_of(L);
    const auto it = s->variables.find(name_at(L, 2));
    if (it != s->variables.end()) return run_native(L, it->second.get, lua_tostring(L, 2), false);
    lua_getfield(L, LUA_REGISTRYINDEX, procedures_key);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL) return 1;
  }
  push_innermost_place(L);
  lua_pushliteral(L, "game has no procedure or variable named ");
  push_printable(L, 2);
  lua_concat(L, 3);
  return lua_error(L);
}

int game_newindex(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) {
    push_innermost_place(L);
    lua_pushliteral(L, "game's names are strings");
    lua_concat(L, 2);
    return lua_error(L);
  }
  ScriptHost::Impl* s = impl_of(L);
  const char* name = lua_tostring(L, 2);
  const auto it = s->variables.find(name_at(L, 2));
  if (it != s->variables.end() && it->second.set) {
    lua_rotate(L, 1, -2);  // the value first; the name stays on the stack
    return run_native(L, it->second.set, name, true);
  }
  push_innermost_place(L);
  if (it != s->variables.end()) {
    lua_pushfstring(L, "game.%s is read-only", name);
  } else if (s->procedures.contains(name_at(L, 2))) {
    lua_pushfstring(L, "game.%s is a procedure and cannot be replaced", name);
  } else {
    lua_pushliteral(L, "game has no variable named ");
    push_printable(L, 2);
    lua_concat(L, 2);
  }
  lua_concat(L, 2);
  return lua_error(L);
}

int game_tostring(lua_State* L) {
  lua_pushliteral(L, "game");
  return 1;
}

void log_printed(std::string_view text) {
  core::log_system("script: ", script_log_line(text));
}

// print writes one SYSTEM log line.
int print_to_log(lua_State* L) {
  count_call(L, "", "print");
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, ' ');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  log_printed(std::string_view(text, size));
  return 0;
}

// The base library's setmetatable, refusing a metatable with a finalizer.
int set_metatable(lua_State* L) {
  const int type = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argexpected(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table");
  if (type == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    if (lua_rawget(L, 2) != LUA_TNIL)
      return luaL_error(L, "finalizers (__gc) are not available to scripts");
    lua_pop(L, 1);
  }
  if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
    return luaL_error(L, "cannot change a protected metatable");
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// The message handler a script gives xpcall, run only while the entry may go on.  Time running
// out and a stop request are raised from the instruction hook, and Lua runs a message handler
// for an error raised there with the hook off: one that never finished would hold the script
// past every limit.  So a doomed entry's error passes through without the script's handler.
int guarded_handler(lua_State* L) {
  if (impl_of(L)->doom != ScriptHost::Impl::Doom::none) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// The base library's xpcall, with the script's handler behind guarded_handler.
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

// luaL_ref inside a protected call: it may need memory.
int make_reference(lua_State* L) {
  lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
  return 1;
}

// Pushes the arguments of a callback (a vector of ScriptAny at index 1) and calls the function
// at index 2 with them.
int call_with_arguments(lua_State* L) {
  const auto* args = static_cast<const std::vector<ScriptAny>*>(lua_touserdata(L, 1));
  const int n = static_cast<int>(args->size());
  luaL_checkstack(L, n, "too many arguments");
  for (int k = 0; k < n; ++k) push_any(L, (*args)[static_cast<std::size_t>(k)]);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

void open_library(lua_State* L, const char* name, lua_CFunction open) {
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

// Keeps the Lua stack as it was when a C++ frame leaves, however it leaves.
class StackTop {
 public:
  explicit StackTop(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackTop() { lua_settop(L_, top_); }
  StackTop(const StackTop&) = delete;
  StackTop& operator=(const StackTop&) = delete;
  int top() const { return top_; }

 private:
  lua_State* L_;
  int top_;
};

// One entry into the state; the outermost starts the clock and the watchdog.
class Entry {
 public:
  Entry(ScriptHost::Impl& s, const std::string& what) : s_(s) {
    if (s_.depth == 0) s_.begin_outermost(what);
    ++s_.depth;
  }
  ~Entry() {
    if (--s_.depth == 0) s_.end_outermost();
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  bool outermost() const { return s_.depth == 1; }

 private:
  ScriptHost::Impl& s_;
};

}  // namespace

void ScriptHost::Impl::begin_outermost(const std::string& what) {
  if (stopping()) throw ScriptInterrupted(what + ": script not run: the program is shutting down");
  doom = Doom::none;
  doom_message.clear();
  memory_where[0] = '\0';
  entry_start_ns = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
  calls = 0;
  lua_sethook(L, count_hook, LUA_MASKCOUNT, instructions_per_look);
  if (!watchdog) {
    clockid_t thread_clock{};
    if (pthread_getcpuclockid(pthread_self(), &thread_clock) == 0) {
      watchdog = std::make_unique<Watchdog>(
          thread_clock,
          static_cast<std::int64_t>(watchdog_budgets * static_cast<double>(budget_ns)));
      watchdog->set_stop_request(stop_requested);
    }
  }
  if (watchdog) watchdog->enter(what);
  // Last: once it is set, the entry's end takes it off again.
  outer_meter = core::log_set_thread_meter(&log_meter);
  metering = true;
}

void ScriptHost::Impl::end_outermost() {
  stop_metering();
  if (watchdog) watchdog->leave();
  results.clear();
}

void ScriptHost::Impl::stop_metering() {
  if (!metering) return;
  core::log_set_thread_meter(outer_meter);
  metering = false;
}

bool ScriptHost::Impl::admit_log_line(std::string_view type, std::string_view message) {
  const std::size_t bytes = type.size() + message.size() + log_line_overhead;
  if (!log_full && bytes <= script_log_limit - logged) {
    logged += bytes;
    return true;
  }
  if (!log_full) {
    log_full = true;
    const std::string place = depth > 0 ? innermost_place(L, 0) : std::string();
    core::log_warning("Start-up scripts have made the program log ", megabytes(script_log_limit),
                      " this run; their further log lines are dropped",
                      place.empty() ? "" : " (the first from " + place + ")");
  }
  return false;
}

void ScriptHost::Impl::remember(const ecs::Entity& e) {
  if (entities.size() >= prune_entities_at) {
    std::erase_if(entities, [](const auto& entry) { return entry.second.expired(); });
    prune_entities_at = 2 * entities.size() + 1024;
  }
  entities.try_emplace(e->id, e);
}

ecs::Entity ScriptHost::Impl::entity_of(const Handle& h) const {
  const auto it = entities.find(h.id);
  return it == entities.end() ? nullptr : it->second.lock();
}

void ScriptHost::Impl::note_refused_allocation() {
  // Reading the call records allocates nothing.
  if (depth == 0 || !L) return;
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      std::snprintf(memory_where, sizeof memory_where, "%s:%d", ar.short_src, ar.currentline);
      return;
    }
  }
}

void ScriptHost::Impl::fail(int status, bool outermost, const std::string& what) {
  std::string text = "(an error without a message)";
  if (lua_type(L, -1) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* m = lua_tolstring(L, -1, &n);
    text.assign(m, n);
  }
  lua_pop(L, 1);
  std::string traceback;
  if (const auto cut = text.find("\nstack traceback:\n"); cut != std::string::npos) {
    traceback = text.substr(cut + 1);
    text.resize(cut);
  }
  if (outermost) stop_metering();  // the host's own lines are never dropped
  if (doom == Doom::stop) {
    if (!outermost) throw ScriptError(doom_message);
    core::log_system(doom_message);
    throw ScriptInterrupted(doom_message);
  }
  if (doom == Doom::too_long)
    text = doom_message;
  else if (status == LUA_ERRMEM)
    text = (memory_where[0] ? std::string(memory_where) : what) +
           ": not enough memory (a script may hold " + megabytes(cap) + ")";
  else if (status == LUA_ERRERR)
    text = what + ": " + text + " (the error could not be turned into a message)";
  else if (status == LUA_ERRSYNTAX && !has_place(text.c_str()))
    text = what + ": " + text;  // a chunk refused whole (a binary one): Lua names no file
  text = one_line(std::move(text));
  if (outermost) {
    core::log_error("script error: ", text);
    std::size_t start = 0;
    int lines = 0;
    while (start < traceback.size() && lines++ < 40) {
      std::size_t end = traceback.find('\n', start);
      if (end == std::string::npos) end = traceback.size();
      core::log_error("  ", one_line(traceback.substr(start, end - start)));
      start = end + 1;
    }
  }
  throw ScriptError(text);
}

int ScriptHost::Impl::invoke(lua_State* Ls, const Native& f, const char* name, bool assigning) {
  try {
    ScriptCall c(Ls, assigning ? std::string_view() : std::string_view(name));
    f(c);
    results = c.take_results();
    return static_cast<int>(results.size());
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  results.clear();
  return -1;
}

std::vector<ScriptAny> ScriptHost::Impl::call_function(int ref,
                                                       const std::vector<ScriptAny>& args) {
  if (!lua_checkstack(L, 8)) throw ScriptError("the script's stack is full");
  const StackTop restore(L);
  const int base = restore.top();
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_Debug ar;
  lua_pushvalue(L, -1);
  lua_getinfo(L, ">S", &ar);
  const std::string what = std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
  const Entry entry(*this, what);
  lua_pushcfunction(L, message_handler);  // base + 2
  lua_pushcfunction(L, call_with_arguments);
  lua_pushlightuserdata(L, const_cast<std::vector<ScriptAny>*>(&args));
  lua_pushvalue(L, base + 1);
  const int status = lua_pcall(L, 2, LUA_MULTRET, base + 2);
  if (status != LUA_OK) fail(status, entry.outermost(), what);
  std::vector<ScriptAny> out;
  for (int i = base + 3; i <= lua_gettop(L); ++i) {
    switch (lua_type(L, i)) {
      case LUA_TNUMBER:
        out.emplace_back(lua_tonumber(L, i));
        break;
      case LUA_TBOOLEAN:
        out.emplace_back(lua_toboolean(L, i) != 0);
        break;
      case LUA_TSTRING: {
        std::size_t n = 0;
        const char* t = lua_tolstring(L, i, &n);
        out.emplace_back(std::string(t, n));
        break;
      }
      case LUA_TUSERDATA: {
        Handle* h = handle_at(L, i);
        ecs::Entity e = h ? entity_of(*h) : nullptr;
        if (!e) throw ScriptError(what + ": a callback returned something that is not an entity");
        out.emplace_back(std::move(e));
        break;
      }
      default:
        out.emplace_back(std::monostate{});
        break;
    }
  }
  return out;
}

void ScriptHost::Impl::run_chunk(std::string_view code, const std::string& chunk_name) {
  const StackTop restore(L);
  const std::string what = chunk_name.substr(1);  // without Lua's "@" or "="
  const Entry entry(*this, what);
  lua_pushcfunction(L, message_handler);
  const int handler = lua_gettop(L);
  int status = luaL_loadbufferx(L, code.data(), code.size(), chunk_name.c_str(), "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, handler);
  if (status != LUA_OK) fail(status, entry.outermost(), what);
}

// ---- ScriptFunction ---------------------------------------------------------------------------

struct ScriptFunction::Ref {
  std::weak_ptr<lua_State> state;
  int ref = LUA_NOREF;
  ~Ref() {
    // Frees a registry slot that exists: no memory is needed.
    if (auto L = state.lock(); L && lua_checkstack(L.get(), 2))
      luaL_unref(L.get(), LUA_REGISTRYINDEX, ref);
  }
};

std::vector<ScriptAny> ScriptFunction::call(const std::vector<ScriptAny>& args) const {
  if (!ref_) throw ScriptError("no script function");
  const std::shared_ptr<lua_State> state = ref_->state.lock();
  if (!state) throw ScriptError("a script callback ran after its script state was closed");
  return impl_of(state.get())->call_function(ref_->ref, args);
}

double ScriptFunction::call_for_number(const std::vector<ScriptAny>& args) const {
  const std::vector<ScriptAny> results = call(args);
  const double* d = results.empty() ? nullptr : std::get_if<double>(&results[0]);
  if (!d || !std::isfinite(*d))
    throw ScriptError("a script callback returned something other than a finite number");
  return *d;
}

// ---- ScriptCall -------------------------------------------------------------------------------

namespace {

std::string argument_name(std::string_view procedure, int i) {
  return procedure.empty() ? std::string("the value") : "argument " + std::to_string(i);
}

}  // namespace

int ScriptCall::count() const {
  return lua_gettop(L_);
}
bool ScriptCall::is_nil(int i) const {
  return lua_isnoneornil(L_, i);
}
void ScriptCall::fail(const std::string& what) const {
  throw ScriptError(what);
}
double ScriptCall::number(int i) const {
  if (lua_type(L_, i) != LUA_TNUMBER) fail(argument_name(procedure_, i) + " must be a number");
  const double d = lua_tonumber(L_, i);
  if (!std::isfinite(d)) fail(argument_name(procedure_, i) + " must be a finite number");
  return d;
}
double ScriptCall::number(int i, double min, double max) const {
  const double d = number(i);
  if (d < min || d > max)
    fail(argument_name(procedure_, i) + " must be a number from " + number_text(min) + " to " +
         number_text(max));
  return d;
}
std::optional<double> ScriptCall::optional_number(int i) const {
  if (is_nil(i)) return std::nullopt;
  return number(i);
}
std::int64_t ScriptCall::whole(int i, std::int64_t min, std::int64_t max) const {
  const auto wrong = [&] {
    fail(argument_name(procedure_, i) + " must be a whole number from " + std::to_string(min) +
         " to " + std::to_string(max));
  };
  if (lua_type(L_, i) != LUA_TNUMBER) wrong();
  std::int64_t v = 0;
  if (lua_isinteger(L_, i)) {
    v = lua_tointeger(L_, i);
  } else {
    const double d = lua_tonumber(L_, i);
    // [-2^63, 2^63): exactly the doubles an int64 holds once they are whole.
    if (!(d >= -0x1p63 && d < 0x1p63) || d != std::trunc(d)) wrong();
    v = static_cast<std::int64_t>(d);
  }
  if (v < min || v > max) wrong();
  return v;
}
int ScriptCall::integer(int i) const {
  return static_cast<int>(
      whole(i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
std::optional<int> ScriptCall::optional_integer(int i) const {
  if (is_nil(i)) return std::nullopt;
  return integer(i);
}
bool ScriptCall::boolean(int i) const {
  if (lua_isnoneornil(L_, i)) return false;
  if (!lua_isboolean(L_, i)) fail(argument_name(procedure_, i) + " must be true or false");
  return lua_toboolean(L_, i) != 0;
}
std::optional<bool> ScriptCall::optional_boolean(int i) const {
  if (is_nil(i)) return std::nullopt;
  return boolean(i);
}
std::string ScriptCall::string(int i) const {
  if (lua_type(L_, i) != LUA_TSTRING) fail(argument_name(procedure_, i) + " must be a string");
  std::size_t n = 0;
  const char* s = lua_tolstring(L_, i, &n);
  return std::string(s, n);
}
std::string ScriptCall::string(int i, std::size_t max_bytes) const {
  if (lua_type(L_, i) == LUA_TSTRING && lua_rawlen(L_, i) > max_bytes)
    fail(argument_name(procedure_, i) + " is longer than " + std::to_string(max_bytes) + " bytes");
  return string(i);
}
std::optional<std::string> ScriptCall::optional_string(int i) const {
  if (is_nil(i)) return std::nullopt;
  return string(i);
}
ecs::Entity ScriptCall::entity(int i) const {
  Handle* h = handle_at(L_, i);
  if (!h) fail(argument_name(procedure_, i) + " must be an entity");
  ecs::Entity e = impl_of(L_)->entity_of(*h);
  if (!e) fail(argument_name(procedure_, i) + " is an entity that no longer exists");
  return e;
}

namespace {

template <class E>
E named(const ScriptCall& c, int i, std::optional<E> (*read)(std::string_view)) {
  std::string s = c.string(i);
  if (!s.empty() && s.back() != ':') s += ':';
  if (auto v = read(s)) return *v;
  c.fail("argument " + std::to_string(i) + ": no such name: " + one_line(s));
}

}  // namespace

Direction ScriptCall::direction(int i) const {
  return named(*this, i, direction_from_string);
}
SoundState ScriptCall::sound_state(int i) const {
  return named(*this, i, sound_state_from_string);
}
HookName ScriptCall::hook_name(int i) const {
  return named(*this, i, hook_name_from_string);
}
ScriptFunction ScriptCall::function(int i) const {
  if (!lua_isfunction(L_, i)) fail(argument_name(procedure_, i) + " must be a function");
  if (!lua_checkstack(L_, 3)) fail("the script's stack is full");
  lua_pushcfunction(L_, make_reference);
  lua_pushvalue(L_, i);
  if (lua_pcall(L_, 1, 1, 0) != LUA_OK) {
    lua_pop(L_, 1);
    fail("not enough memory to keep a function");
  }
  const int ref = static_cast<int>(lua_tointeger(L_, -1));
  lua_pop(L_, 1);
  ScriptFunction f;
  f.ref_ = std::make_shared<ScriptFunction::Ref>();
  f.ref_->ref = ref;
  f.ref_->state = impl_of(L_)->state;
  f.identity_ = lua_topointer(L_, i);
  return f;
}
Pos ScriptCall::cell(int i) const {
  if (lua_type(L_, i) != LUA_TNUMBER) fail(argument_name(procedure_, i) + " must be a number");
  if (lua_type(L_, i + 1) != LUA_TNUMBER)
    fail(argument_name(procedure_, i + 1) + " must be a number");
  const double x = lua_tonumber(L_, i);
  const double y = lua_tonumber(L_, i + 1);
  const auto on_board = [](double v) { return v >= 0 && v < board_size && v == std::trunc(v); };
  if (!on_board(x) || !on_board(y))
    fail("cell (" + number_text(x) + ", " + number_text(y) + ") is not on the board");
  return {x, y};
}

void ScriptCall::push_nil() {
  results_.emplace_back(std::monostate{});
}
void ScriptCall::push(double v) {
  results_.emplace_back(v);
}
void ScriptCall::push(std::int64_t v) {
  results_.emplace_back(static_cast<double>(v));
}
void ScriptCall::push(int v) {
  results_.emplace_back(static_cast<double>(v));
}
void ScriptCall::push(bool v) {
  results_.emplace_back(v);
}
void ScriptCall::push(const char* v) {
  results_.emplace_back(std::string(v));
}
void ScriptCall::push(std::string v) {
  results_.emplace_back(std::move(v));
}
void ScriptCall::push(const ecs::Entity& e) {
  if (e)
    results_.emplace_back(e);
  else
    push_nil();
}
void ScriptCall::push(const std::optional<double>& v) {
  if (v)
    push(*v);
  else
    push_nil();
}
void ScriptCall::push(Direction d) {
  push(to_string(d));
}
void ScriptCall::push(SoundState s) {
  push(to_string(s));
}

// ---- ScriptHost -------------------------------------------------------------------------------

ScriptHost::ScriptHost() : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  lua_State* L = lua_newstate(allocate, &s);
  if (!L) throw std::bad_alloc();
  s.state = std::shared_ptr<lua_State>(L, lua_close);
  s.L = L;
  open_library(L, LUA_GNAME, luaopen_base);
  open_library(L, LUA_TABLIBNAME, luaopen_table);
  open_library(L, LUA_STRLIBNAME, luaopen_string);
  open_library(L, LUA_MATHLIBNAME, luaopen_math);
  // No file access, no binary chunks and no finalizers (they would run script code at any
  // allocation, the game's own included).
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, print_to_log);
  lua_setglobal(L, "print");
  lua_pushcfunction(L, set_metatable);
  lua_setglobal(L, "setmetatable");
  lua_pushcfunction(L, guarded_xpcall);
  lua_setglobal(L, "xpcall");
  // load takes text only; without an environment its chunk sees the script's own globals, as
  // Lua's load does (an environment given as nil is one given).
  if (luaL_dostring(L,
                    "local load, select = load, select\n"
                    "_G.load = function(chunk, name, mode, ...)\n"
                    "  if select('#', ...) == 0 then return load(chunk, name, 't') end\n"
                    "  return load(chunk, name, 't', ...)\n"
                    "end\n"
                    "") != LUA_OK)
    throw ScriptError(lua_tostring(L, -1));

  // Every metatable a script could reach is protected: getmetatable gives its name only.
  luaL_newmetatable(L, entity_meta);
  lua_pushcfunction(L, entity_eq);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, entity_tostring);
  lua_setfield(L, -2, "__tostring");
  lua_pushliteral(L, "entity");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);

  luaL_newmetatable(L, native_meta);
  lua_pushcfunction(L, native_gc);
  lua_setfield(L, -2, "__gc");
  lua_pushliteral(L, "procedure");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);

  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, procedures_key);

  // game: a value of its own whose every read and write goes through index / newindex.
  lua_newuserdatauv(L, 0, 0);
  luaL_newmetatable(L, game_meta);
  lua_pushcfunction(L, game_index);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, game_newindex);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, game_tostring);
  lua_setfield(L, -2, "__tostring");
  lua_pushliteral(L, "game");
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "game");
}

ScriptHost::~ScriptHost() = default;

lua_State* ScriptHost::state() const {
  return impl_->L;
}

void ScriptHost::bind(const std::string& name, Native f) {
  lua_State* L = impl_->L;
  lua_getfield(L, LUA_REGISTRYINDEX, procedures_key);
  new (lua_newuserdatauv(L, sizeof(Native), 0)) Native(std::move(f));
  luaL_setmetatable(L, native_meta);
  lua_pushstring(L, name.c_str());
  lua_pushcclosure(L, call_native, 2);
  lua_setfield(L, -2, name.c_str());
  lua_pop(L, 1);
  impl_->procedures.insert(name);
  impl_->variables.erase(name);
}

void ScriptHost::bind_variable(const std::string& name, Native get, Native set) {
  impl_->variables[name] = Impl::Variable{std::move(get), std::move(set)};
  if (impl_->procedures.erase(name)) {
    lua_State* L = impl_->L;
    lua_getfield(L, LUA_REGISTRYINDEX, procedures_key);
    lua_pushnil(L);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
  }
}

bool ScriptHost::bound_p(const std::string& name) const {
  return impl_->procedures.contains(name) || impl_->variables.contains(name);
}

std::vector<std::string> ScriptHost::bound_names() const {
  std::vector<std::string> out(impl_->procedures.begin(), impl_->procedures.end());
  for (const auto& [name, _] : impl_->variables) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

void ScriptHost::run_string(std::string_view code, const std::string& chunk_name) {
  impl_->run_chunk(code, "=" + chunk_name);
}

void ScriptHost::run_file(const std::string& path, const std::string& chunk_name) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw ScriptError(chunk_name + ": cannot open the script: " + ec.message());
  if (size > impl_->cap)
    throw ScriptError(chunk_name + ": the script is larger than " + megabytes(impl_->cap));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(chunk_name + ": cannot open the script");
  std::string code(static_cast<std::size_t>(size), '\0');
  in.read(code.data(), static_cast<std::streamsize>(size));
  code.resize(static_cast<std::size_t>(in.gcount()));
  // As Lua's own file loader: a byte-order mark and a first line starting with '#' are
  // skipped (the line end stays, so that line numbers hold).
  std::size_t start = code.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (start < code.size() && code[start] == '#')
    while (start < code.size() && code[start] != '\n') ++start;
  impl_->run_chunk(std::string_view(code).substr(start), "@" + chunk_name);
}

void ScriptHost::set_stop_request(std::function<bool()> stop_requested) {
  impl_->stop_requested = stop_requested;
  if (impl_->watchdog) impl_->watchdog->set_stop_request(std::move(stop_requested));
}

void bind_variable(ScriptHost& host, const std::string& name, std::int64_t* place, std::int64_t min,
                   std::int64_t max) {
  host.bind_variable(
      name, [place](ScriptCall& c) { c.push(*place); },
      [place, min, max](ScriptCall& c) { *place = c.whole(1, min, max); });
}

void bind_variable(ScriptHost& host, const std::string& name, bool* place) {
  host.bind_variable(
      name, [place](ScriptCall& c) { c.push(*place); },
      [place](ScriptCall& c) { *place = c.boolean(1); });
}

// ---- files ------------------------------------------------------------------------------------

std::string script_full_name(const std::string& folder, const std::string& name) {
  return folder + "/scripts/" + name + ".lua";
}

void load_script(ScriptHost& host, const std::string& folder, const std::string& name) {
  host.run_file(script_full_name(folder, name), "scripts/" + name + ".lua");
}

bool maybe_load_script(ScriptHost& host, const std::string& folder, const std::string& name) {
  const std::string path = script_full_name(folder, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  host.run_file(path, "scripts/" + name + ".lua");
  return true;
}

std::string script_log_line(std::string_view text) {
  return one_line(text, script_line_limit);
}

std::vector<std::string> lines_of_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("Cannot open file " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace game

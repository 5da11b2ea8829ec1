#pragma once
// Start-up scripts: optional Lua 5.4 files "scripts/pre-init.lua" and "scripts/post-init.lua"
// in the game's folder, run with the base, table, string and math libraries only (no io, os,
// package, debug or coroutine, no binary chunks, no finalizers) and a value `game` through which
// they reach the game's named procedures and variables.  Any area binds its own with
// ScriptHost::bind and bind_variable, reading arguments and pushing results through ScriptCall
// (every check lives there, in script_call.cpp; the host's parts: script_impl.h).  Main thread
// only.
//
// Limits: each entry into the script state (a script body, each callback a timeout or a hook
// makes) may use script_time_budget of processor time, all the entries of one frame together
// script_frame_budget of script time (processor time and the time the game's calls were
// blocked, never the time the thread waited for a processor), and the state may hold
// script_memory_cap bytes; past any of them the script fails ("script ran too long", "... in
// one frame", "not enough memory").  A library call that does not come back is ended by a
// watchdog thread, which ends the program with the same report.  When a stop is requested (a
// signal asked the program to end) a running script is stopped at once and ScriptInterrupted is
// raised instead.  What the program logs while a script runs counts against script_log_limit for
// the whole run.
//
// Failures: a script's syntax or run-time error (and any failure of a procedure it calls)
// raises ScriptError carrying "<script> (<entry>): <message>": the script file and the entry
// ("the body", "a timeout", "a hook") as the host knows them, then the message with whatever
// place it holds ("scripts/post-init.lua:3: ..."); the outermost entry first writes the error
// and the Lua traceback as ERROR log lines.  Nothing catches it on the way, so the program ends
// through its uncaught-failure path.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "game/world/names.h"
#include "game/world/pos.h"

struct lua_State;

namespace ecs {
struct EntityRecord;
using Entity = std::shared_ptr<EntityRecord>;
}  // namespace ecs

namespace game {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A script stopped because the program is shutting down; the caller lets the shutdown go on.
struct ScriptInterrupted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Processor time one entry may use, and the memory the script state may hold.
inline constexpr double script_time_budget = 1.0;  // seconds
// Script time all the entries of one frame may take together (seconds): their processor time
// and the time the game's calls spent waiting (on the disk, say).
inline constexpr double script_frame_budget = 2.0;
inline constexpr std::size_t script_memory_cap = std::size_t{64} << 20;
// Health and health caps a script may give (the hearts drawn for the player are one each).
inline constexpr double script_health_limit = 1000.0;
// The longest text a script may have shown on the screen.
inline constexpr std::size_t script_text_limit = 1000;
// The longest line a script writes to the log (print, display); the rest is cut.
inline constexpr std::size_t script_line_limit = 4000;
// What the scripts may make the program log in one run (bytes of whole lines, everything
// logged while a script runs); their further lines are dropped, with one WARNING.
inline constexpr std::size_t script_log_limit = std::size_t{8} << 20;

// What the scripts' entries have spent: processor time, and the time the game's calls spent
// blocked (on the disk, a lock, a sleep; never the time the thread waited for a processor).
struct ScriptTimeSpent {
  std::int64_t processor_ns = 0;
  std::int64_t waits_ns = 0;
};

// A value passed to or returned from a Lua function held by C++.
using ScriptAny = std::variant<std::monostate, double, bool, std::string, ecs::Entity>;

// A Lua function kept for later calls (a timeout, a hook).  Calling it after the script state
// has closed raises ScriptError; so does an error inside it.
class ScriptFunction {
 public:
  ScriptFunction() = default;
  std::vector<ScriptAny> call(const std::vector<ScriptAny>& args) const;
  // The first result, which must be a finite number.
  double call_for_number(const std::vector<ScriptAny>& args) const;
  // The function's identity inside its state (the same Lua function gives the same key).
  const void* identity() const { return identity_; }
  explicit operator bool() const { return ref_ != nullptr; }
  struct Ref;  // the host's

 private:
  friend class ScriptCall;
  std::shared_ptr<Ref> ref_;
  const void* identity_ = nullptr;
};

// One call from a script into a bound procedure: reads its arguments (counted from 1) and
// collects its results.  Reading an argument of the wrong kind raises ScriptError naming it.
class ScriptCall {
 public:
  // An empty procedure name reads the value assigned to a variable (argument 1, "the value").
  ScriptCall(lua_State* L, std::string_view procedure) : L_(L), procedure_(procedure) {}
  int count() const;
  bool is_nil(int i) const;
  // A finite number; one in [min, max].
  double number(int i) const;
  double number(int i, double min, double max) const;
  std::optional<double> optional_number(int i) const;
  // A whole number in [min, max].
  std::int64_t whole(int i, std::int64_t min, std::int64_t max) const;
  int integer(int i) const;  // a whole number an int holds
  std::optional<int> optional_integer(int i) const;
  // true or false; nil reads as false.
  bool boolean(int i) const;
  std::optional<bool> optional_boolean(int i) const;
  std::string string(int i) const;
  // A string of at most max_bytes bytes.
  std::string string(int i, std::size_t max_bytes) const;
  std::optional<std::string> optional_string(int i) const;
  // An entity that still exists (nil and gone entities fail).
  ecs::Entity entity(int i) const;
  // Name constants by their written form ("up:"; the colon may be left out).
  Direction direction(int i) const;
  SoundState sound_state(int i) const;
  HookName hook_name(int i) const;
  // A Lua function; role is what the game will call it as, for the errors it ends with ("a
  // timeout", "a hook").
  ScriptFunction function(int i, const char* role = "a callback") const;
  // Arguments i and i + 1: the whole-numbered cell of the board they name; anything else fails
  // naming the cell as given ("cell (18, 3) is not on the board").
  Pos cell(int i) const;

  void push_nil();
  void push(double v);
  void push(std::int64_t v);
  void push(int v);
  void push(bool v);
  void push(const char* v);
  void push(std::string v);
  void push(const ecs::Entity& e);  // nil for no entity
  void push(const std::optional<double>& v);
  void push(Direction d);
  void push(SoundState s);
  [[noreturn]] void fail(const std::string& what) const;

  // For the host: what the procedure pushed.
  std::vector<ScriptAny> take_results() { return std::move(results_); }

 private:
  lua_State* L_;
  std::string_view procedure_;
  std::vector<ScriptAny> results_;
};

// A bound procedure: reads its arguments from the call and pushes its results.  A minimal
// move-only callable: each bound lambda costs one small class, which keeps the binding files
// cheap to compile.
class ScriptProcedure {
 public:
  ScriptProcedure() = default;
  ScriptProcedure(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ScriptProcedure> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
  ScriptProcedure(F f) : body_(new Body<F>(std::move(f))) {}
  void operator()(ScriptCall& c) const { body_->call(c); }
  explicit operator bool() const { return body_ != nullptr; }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void call(ScriptCall& c) = 0;
  };
  template <class F>
  struct Body final : Base {
    explicit Body(F f) : f_(std::move(f)) {}
    void call(ScriptCall& c) override { f_(c); }
    F f_;
  };
  std::unique_ptr<Base> body_;
};

class ScriptHost {
 public:
  using Native = ScriptProcedure;

  ScriptHost();
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // game.<name>: a procedure (replacing an earlier binding of that name).
  void bind(const std::string& name, Native f);
  // game.<name>: a variable the script reads (get pushes its value) and assigns (set reads
  // argument 1); a variable without a setter is read-only (assigning it is a script error).
  void bind_variable(const std::string& name, Native get, Native set = nullptr);
  bool bound_p(const std::string& name) const;
  std::vector<std::string> bound_names() const;

  // Runs a text chunk (binary chunks are refused); errors raise ScriptError.  chunk_name is
  // what error messages call it ("scripts/pre-init.lua").
  void run_file(const std::string& path, const std::string& chunk_name);
  void run_string(std::string_view code, const std::string& chunk_name);

  // A new frame starts: the scripts' time in it (script_frame_budget) counts from here.
  void begin_frame();
  // What the scripts have spent so far, all frames together (the frame budget's own account).
  ScriptTimeSpent time_spent() const;

  // Asked every few thousand instructions and by the watchdog thread, so it must be safe from
  // any thread; true stops a running script (ScriptInterrupted) and every later entry.
  void set_stop_request(std::function<bool()> stop_requested);

  lua_State* state() const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// game.<name> reads and writes *place; assignments outside [min, max] are script errors.
void bind_variable(ScriptHost& host, const std::string& name, std::int64_t* place, std::int64_t min,
                   std::int64_t max);
void bind_variable(ScriptHost& host, const std::string& name, bool* place);

// A text a script writes to the log, as one line: control characters become spaces, and a text
// longer than script_line_limit is cut, saying how many bytes were left out.
std::string script_log_line(std::string_view text);

// The path of a start-up script: folder/scripts/name.lua.
std::string script_full_name(const std::string& folder, const std::string& name);
// Runs the script; a missing file raises ScriptError.
void load_script(ScriptHost& host, const std::string& folder, const std::string& name);
// Runs the script when its file exists; false (and nothing changed) when it does not.
bool maybe_load_script(ScriptHost& host, const std::string& folder, const std::string& name);
// The file's lines without line ends; a file that cannot be opened raises std::runtime_error.
std::vector<std::string> lines_of_file(const std::string& path);

}  // namespace game

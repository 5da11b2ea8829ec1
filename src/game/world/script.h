#pragma once
// Start-up scripts: optional Lua 5.4 files "scripts/pre-init.lua" and "scripts/post-init.lua"
// in the game's folder, run with the base, table, string and math libraries only (no io, os,
// package or debug, no binary chunks) and a table `game` through which they reach the game's
// named procedures and variables.  Any area binds its own with `bind` and `bind_variable`;
// arguments and results convert between Lua and a small set of C++ types (numbers, strings,
// booleans, entities as handles that never keep an entity alive, direction and other name
// constants by their written form, Lua functions as callbacks).  Main thread only.
//
// Failures: a script's syntax or run-time error (and any failure of a procedure it calls)
// raises ScriptError carrying the script's file, line and message; nothing catches it on the
// way, so the program ends through its uncaught-failure path.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ecs/registry.h"
#include "game/world/names.h"

struct lua_State;

namespace game {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value passed to or returned from a Lua function held by C++.
using ScriptAny = std::variant<std::monostate, double, bool, std::string, ecs::Entity>;

// A Lua function kept for later calls (a timeout, a hook).  Calling it after the script state
// has closed raises ScriptError; so does an error inside it.
class ScriptFunction {
 public:
  ScriptFunction() = default;
  std::vector<ScriptAny> call(const std::vector<ScriptAny>& args) const;
  // The function's identity inside its state (the same Lua function gives the same key).
  const void* identity() const { return identity_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  friend class ScriptCall;
  struct Ref;
  std::shared_ptr<Ref> ref_;
  const void* identity_ = nullptr;
};

// One call from a script into a bound procedure: reads its arguments and pushes its results.
// Reading an argument of the wrong kind raises ScriptError.
class ScriptCall {
 public:
  ScriptCall(lua_State* L, std::string_view procedure) : L_(L), procedure_(procedure) {}
  int count() const;
  bool is_nil(int i) const;
  double number(int i) const;
  bool boolean(int i) const;
  std::string string(int i) const;
  // An entity that still exists (nil and gone entities fail; take std::optional<Entity> for
  // an argument that may be nil).
  ecs::Entity entity(int i) const;
  ScriptFunction function(int i) const;
  void push(std::monostate);
  void push(double v);
  void push(bool v);
  void push(const std::string& v);
  void push(const ecs::Entity& e);
  void push(const ScriptAny& v);
  [[noreturn]] void fail(const std::string& what) const;

 private:
  lua_State* L_;
  std::string_view procedure_;
};

// How a C++ type crosses into and out of Lua.  Extend by specialising in your own area.
template <class T, class = void>
struct ScriptValue;

template <class T>
struct ScriptValue<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static T from(const ScriptCall& c, int i) {
    const double d = c.number(i);
    if constexpr (std::is_integral_v<T>) {
      if (!(d >= -9.0e18 && d <= 9.0e18) || d != std::trunc(d))
        c.fail("argument " + std::to_string(i) + " must be a whole number");
    }
    return static_cast<T>(d);
  }
  static void to(ScriptCall& c, T v) { c.push(static_cast<double>(v)); }
};
template <>
struct ScriptValue<bool> {
  static bool from(const ScriptCall& c, int i) { return c.boolean(i); }
  static void to(ScriptCall& c, bool v) { c.push(v); }
};
template <>
struct ScriptValue<std::string> {
  static std::string from(const ScriptCall& c, int i) { return c.string(i); }
  static void to(ScriptCall& c, const std::string& v) { c.push(v); }
};
template <>
struct ScriptValue<ecs::Entity> {
  static ecs::Entity from(const ScriptCall& c, int i) { return c.entity(i); }
  static void to(ScriptCall& c, const ecs::Entity& v) { c.push(v); }
};
template <class T>
struct ScriptValue<std::optional<T>> {
  static std::optional<T> from(const ScriptCall& c, int i) {
    if (c.is_nil(i)) return std::nullopt;
    return ScriptValue<T>::from(c, i);
  }
  static void to(ScriptCall& c, const std::optional<T>& v) {
    if (v)
      ScriptValue<T>::to(c, *v);
    else
      c.push(std::monostate{});
  }
};
// Name constants by their written form ("up:"; the colon may be left out).
template <class E>
struct NamedScriptValue {
  static E from(const ScriptCall& c, int i, std::optional<E> (*read)(std::string_view)) {
    std::string s = c.string(i);
    if (!s.empty() && s.back() != ':') s += ':';
    if (auto v = read(s)) return *v;
    c.fail("argument " + std::to_string(i) + ": no such name: " + s);
  }
};
template <>
struct ScriptValue<Direction> {
  static Direction from(const ScriptCall& c, int i) {
    return NamedScriptValue<Direction>::from(c, i, direction_from_string);
  }
  static void to(ScriptCall& c, Direction d) { c.push(to_string(d)); }
};
template <>
struct ScriptValue<SoundState> {
  static SoundState from(const ScriptCall& c, int i) {
    return NamedScriptValue<SoundState>::from(c, i, sound_state_from_string);
  }
  static void to(ScriptCall& c, SoundState s) { c.push(to_string(s)); }
};
template <>
struct ScriptValue<HookName> {
  static HookName from(const ScriptCall& c, int i) {
    return NamedScriptValue<HookName>::from(c, i, hook_name_from_string);
  }
  static void to(ScriptCall& c, HookName h) { c.push(to_string(h)); }
};
template <>
struct ScriptValue<ScriptFunction> {
  static ScriptFunction from(const ScriptCall& c, int i) { return c.function(i); }
};

namespace script_detail {
template <class T>
ScriptAny to_any(const T& v) {
  if constexpr (std::is_same_v<T, bool>)
    return v;
  else if constexpr (std::is_arithmetic_v<T>)
    return static_cast<double>(v);
  else if constexpr (std::is_same_v<T, std::string>)
    return v;
  else if constexpr (std::is_same_v<T, ecs::Entity>)
    return v;
  else
    return to_string(v);
}
template <class R>
R from_any(const std::vector<ScriptAny>& results) {
  if constexpr (!std::is_void_v<R>) {
    const ScriptAny none;
    const ScriptAny& v = results.empty() ? none : results[0];
    if constexpr (std::is_same_v<R, bool>) {
      // Lua's truth: everything but nil and false.
      if (const bool* b = std::get_if<bool>(&v)) return *b;
      return !std::holds_alternative<std::monostate>(v);
    } else if constexpr (std::is_arithmetic_v<R>) {
      if (const double* d = std::get_if<double>(&v)) return static_cast<R>(*d);
    } else if constexpr (std::is_same_v<R, std::string>) {
      if (const std::string* t = std::get_if<std::string>(&v)) return *t;
    } else if constexpr (std::is_same_v<R, ecs::Entity>) {
      if (const ecs::Entity* e = std::get_if<ecs::Entity>(&v)) return *e;
      if (std::holds_alternative<std::monostate>(v)) return nullptr;
    }
    throw ScriptError("a script callback returned a value of the wrong kind");
  }
}
}  // namespace script_detail

// A Lua function as a C++ callback of any signature built from the supported types.
template <class R, class... A>
struct ScriptValue<std::function<R(A...)>> {
  static std::function<R(A...)> from(const ScriptCall& c, int i) {
    ScriptFunction f = c.function(i);
    return [f](A... args) -> R {
      return script_detail::from_any<R>(f.call({script_detail::to_any(args)...}));
    };
  }
};

class ScriptHost {
 public:
  // A bound procedure: reads its arguments from the call and pushes its results; returns the
  // number of results.
  using Native = std::function<int(ScriptCall&)>;

  ScriptHost();
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // game.<name>: a procedure (replacing an earlier binding of that name).
  void bind_native(const std::string& name, Native f);
  // game.<name>: a variable the script reads and assigns; a variable without a setter is
  // read-only (assigning it is a script error).
  void bind_variable_native(const std::string& name, Native get,
                            std::function<void(ScriptCall&)> set);
  bool bound_p(const std::string& name) const;
  std::vector<std::string> bound_names() const;

  // Runs a text chunk (binary chunks are refused); errors raise ScriptError.
  void run_file(const std::string& path);
  void run_string(std::string_view code, const std::string& chunk_name);

  lua_State* state() const { return L_.get(); }
  // Held weakly by the callbacks a script hands over, which may outlive the state.
  std::weak_ptr<lua_State> shared_state() const;

 private:
  std::shared_ptr<lua_State> L_;
  struct Variable {
    Native get;
    std::function<void(ScriptCall&)> set;
  };
  std::map<std::string, Variable, std::less<>> variables_;
  std::map<std::string, bool, std::less<>> procedures_;
  static int index(lua_State* L);
  static int newindex(lua_State* L);
};

namespace script_detail {
template <class R, class... A, std::size_t... I>
int invoke(const std::function<R(A...)>& f, ScriptCall& c, std::index_sequence<I...>) {
  std::tuple<std::decay_t<A>...> args{ScriptValue<std::decay_t<A>>::from(c, int(I) + 1)...};
  if constexpr (std::is_void_v<R>) {
    std::apply(f, std::move(args));
    return 0;
  } else {
    ScriptValue<std::decay_t<R>>::to(c, std::apply(f, std::move(args)));
    return 1;
  }
}
}  // namespace script_detail

// game.<name>(...) calls f with its arguments converted.
template <class R, class... A>
void bind(ScriptHost& host, const std::string& name, std::function<R(A...)> f) {
  host.bind_native(name, [f = std::move(f)](ScriptCall& c) {
    return script_detail::invoke(f, c, std::index_sequence_for<A...>{});
  });
}
template <class F>
void bind(ScriptHost& host, const std::string& name, F f) {
  bind(host, name, std::function(std::move(f)));
}

// game.<name> reads get() and assignments call set(value).
template <class T>
void bind_variable(ScriptHost& host, const std::string& name, std::function<T()> get,
                   std::function<void(T)> set = nullptr) {
  ScriptHost::Native getter = [get = std::move(get)](ScriptCall& c) {
    ScriptValue<T>::to(c, get());
    return 1;
  };
  std::function<void(ScriptCall&)> setter;
  if (set) setter = [set = std::move(set)](ScriptCall& c) { set(ScriptValue<T>::from(c, 1)); };
  host.bind_variable_native(name, std::move(getter), std::move(setter));
}
// A variable held in place: reads and writes go to *place.
template <class T>
void bind_variable(ScriptHost& host, const std::string& name, T* place) {
  bind_variable<T>(
      host, name, [place] { return *place; }, [place](T v) { *place = std::move(v); });
}

// The path of a start-up script: folder/scripts/name.lua.
std::string script_full_name(const std::string& folder, const std::string& name);
// Runs the script; a missing file raises ScriptError.
void load_script(ScriptHost& host, const std::string& folder, const std::string& name);
// Runs the script when its file exists; false (and nothing changed) when it does not.
bool maybe_load_script(ScriptHost& host, const std::string& folder, const std::string& name);
// The file's lines without line ends; a file that cannot be opened raises std::runtime_error.
std::vector<std::string> lines_of_file(const std::string& path);

}  // namespace game

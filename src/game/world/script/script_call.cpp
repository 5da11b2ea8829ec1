// The bindings' plumbing: the value `game` whose every read and write finds a bound procedure
// or variable, the calls into them with their arguments read and checked (ScriptCall), and
// their results pushed back.  Part of the script host (script_impl.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "game/world/geometry.h"
#include "game/world/script/script_impl.h"

namespace game {

namespace {

// Scripts reach C++ here through run_native, which charges the call to the script's budget, lets
// Impl::invoke run the bound function, then pushes its results or raises its failure. The two
// error systems are kept apart: a bound function reports trouble by a C++ exception, invoke turns
// that into text held in the host, and only after the C++ objects are gone does raise_failure turn
// the text into a Lua error. Results wait in the host's buffer in the same way until push_results.
// open_game_value must have run before ScriptHost::bind, which needs the metatable and the
// registry table it creates.
constexpr const char* native_meta = "morrowgast.native";
constexpr const char* game_meta = "morrowgast.game";
// Registry key of the table that maps a procedure's name to its closure; bind fills it and
// game_index reads it.
constexpr const char* procedures_key = "morrowgast.procedures";

using scripting::has_place;
using scripting::impl_of;
using scripting::one_line;
using scripting::push_any;
using scripting::push_place;

// Up to 15 significant digits without trailing zeros, so 8.0 reads "8" and 0.5 reads "0.5". NaN is
// spelled out because printf may give it a sign.
std::string number_text(double x) {
  if (std::isnan(x)) return "nan";
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", x);
  return text;
}

// Lua owns the memory of the userdata but knows nothing of the C++ object in it, so the destructor
// is run by hand. With the metatable gone, a second run finds no match in luaL_testudata and does
// nothing.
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
  // A reference into the host and not a local copy: lua_error may leave by a long jump, which
  // would skip the destructor of a std::string in this frame.
  const std::string& failure = impl_of(L)->failure;
  if (has_place(failure.c_str())) {  // a script error of a callback this procedure ran
    lua_pushlstring(L, failure.data(), failure.size());
    return lua_error(L);
  }
  push_place(L, 1);
  lua_pushfstring(L, "game.%s: ", name);
  lua_pushlstring(L, failure.data(), failure.size());
  lua_concat(L, 3);
  return lua_error(L);
}

// Moves the host's buffered results onto the Lua stack and returns their number, as Lua expects of
// a C function. The stack is grown first, since a C function is only promised a small number of
// free slots.
int push_results(lua_State* L) {
  ScriptHost::Impl* s = impl_of(L);
  const int n = static_cast<int>(s->results.size());
  luaL_checkstack(L, n, "too many results");
  for (int k = 0; k < n; ++k) push_any(L, s->results[static_cast<std::size_t>(k)]);
  s->results.clear();  // entities must not be kept alive by the buffer
  return n;
}

// The order matters. begin_game_call may raise, and then no call has been counted as running, so
// nothing needs closing. Once it returns, call_ends must come before raise_failure, which does not
// return: otherwise the budget would go on counting this call as under way. A negative count means
// failure; 0 is a success without results.
int run_native(lua_State* L, const ScriptHost::Native& f, const char* name, bool assigning) {
  scripting::begin_game_call(L, "game.", name);  // time spent in the game's procedures counts too
  const int pushed = impl_of(L)->invoke(L, f, name, assigning);
  ScriptBudget::of(L).call_ends();
  if (pushed < 0) return raise_failure(L, name);
  return push_results(L);
}

// Both upvalues were put there by bind: the userdata with the bound function, and its name. The
// closure keeps the userdata alive, so a script that saved a procedure can still call it after the
// name was bound anew.
int call_native(lua_State* L) {
  auto* f = static_cast<ScriptHost::Native*>(lua_touserdata(L, lua_upvalueindex(1)));
  return run_native(L, *f, lua_tostring(L, lua_upvalueindex(2)), false);
}

// The name at index i (a string, zero bytes and all).
std::string_view name_at(lua_State* L, int i) {
  // The view points into Lua's own string and holds only while that string stays on the stack.
  // Callers check for a string first, because lua_tolstring would change a number in place.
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
    // Unsigned, so that bytes from 128 up (UTF-8 text) are kept; as a signed char they would be
    // negative and count as control characters.
    const auto ch = static_cast<unsigned char>(text[k]);
    luaL_addchar(&b, ch < 32 || ch == 127 ? ' ' : static_cast<char>(ch));
  }
  luaL_pushresult(&b);
  // The converted text had to stay on the stack while it was read; removing it leaves just the
  // cleaned string, one value for the caller's concat.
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
  push_place(L, 1);
  lua_pushliteral(L, "game has no procedure or variable named ");
  push_printable(L, 2);
  lua_concat(L, 3);
  return lua_error(L);
}

int game_newindex(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) {
    push_place(L, 1);
    lua_pushliteral(L, "game's names are strings");
    lua_concat(L, 2);
    return lua_error(L);
  }
  ScriptHost::Impl* s = impl_of(L);
  const char* name = lua_tostring(L, 2);
  const auto it = s->variables.find(name_at(L, 2));
  if (it != s->variables.end() && it->second.set) {
    // The stack goes from (game, name, value) to (value, game, name), so the setter finds the
    // value as argument 1. The name must stay on the stack because the pointer taken above leads
    // into it.
    lua_rotate(L, 1, -2);  // the value first; the name stays on the stack
    return run_native(L, it->second.set, name, true);
  }
  push_place(L, 1);
  if (it != s->variables.end()) {
    lua_pushfstring(L, "game.%s is read-only", name);
  } else if (s->procedures.contains(name_at(L, 2))) {
    lua_pushfstring(L, "game.%s is a procedure and cannot be replaced", name);
  } else {
    lua_pushliteral(L, "game has no variable named ");
    push_printable(L, 2);
    // Joins the two pieces into one message, so that the concat shared by all three branches
    // always finds two values: the place and the message.
    lua_concat(L, 2);
  }
  lua_concat(L, 2);
  return lua_error(L);
}

int game_tostring(lua_State* L) {
  lua_pushliteral(L, "game");
  return 1;
}

// luaL_ref inside a protected call: it may need memory.
int make_reference(lua_State* L) {
  // luaL_ref pops the function passed as the argument and returns its registry slot, which goes
  // back to ScriptCall::function as the result.
  lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
  return 1;
}

}  // namespace

namespace scripting {

// Leaves the new metatable on the stack for the caller. The __metatable field makes a script's
// getmetatable return the shown text and its setmetatable fail, so scripts cannot get at the
// methods. The methods list must end with a null entry.
void push_protected_metatable(lua_State* L, const char* name, const luaL_Reg* methods,
                              const char* shown) {
  luaL_newmetatable(L, name);
  luaL_setfuncs(L, methods, 0);
  lua_pushstring(L, shown);
  lua_setfield(L, -2, "__metatable");
}

void push_any(lua_State* L, const ScriptAny& v) {
  if (const double* d = std::get_if<double>(&v)) {
    // Whole numbers go back as Lua integers, so 3.0 prints as 3 while 2.5 stays a float. The bound
    // lies just under 2^53 (about 9.007e15), below which a double holds each whole number exactly.
    // NaN and the infinities fail the test and stay floats.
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

// The value is an empty userdata and not a table because Lua asks a table's __index only for keys
// the table lacks. __gc has to be in the native metatable before bind gives it to an object: Lua
// marks an object for finalization when its metatable is set.
void open_game_value(lua_State* L) {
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
  static const luaL_Reg methods[] = {{"__index", game_index},
                                     {"__newindex", game_newindex},
                                     {"__tostring", game_tostring},
                                     {nullptr, nullptr}};
  push_protected_metatable(L, game_meta, methods, "game");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "game");
}

}  // namespace scripting

// Returns the number of results now in the host's buffer, or -1 with the failure's text in the
// host. Both catches are needed, since a C++ exception must not pass through Lua's own frames.
int ScriptHost::Impl::invoke(lua_State* Ls, const Native& f, const char* name, bool assigning) {
  // The procedure's frames hold C++ objects: no Lua error may unwind them (script_impl.h).
  ++procedures_running;
  int pushed = -1;
  try {
    ScriptCall c(Ls, assigning ? std::string_view() : std::string_view(name));
    f(c);
    // Filled only once f has returned: a callback run inside f may make calls of its own, which
    // use and empty the same buffer before this.
    results = c.take_results();
    pushed = static_cast<int>(results.size());
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  if (pushed < 0) results.clear();
  --procedures_running;
  return pushed;
}

// ---- ScriptCall -------------------------------------------------------------------------------

namespace {

// An empty procedure name marks an assignment, where "argument 1" would mean nothing to the
// script's author.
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
// Does not return. The checks below rely on that: entity reads through its handle right after one,
// and named ends with one in place of a return.
void ScriptCall::fail(const std::string& what) const {
  throw ScriptError(what);
}
double ScriptCall::number(int i) const {
  // The type itself is tested, so the string "5" is refused although Lua would convert it.
  if (lua_type(L_, i) != LUA_TNUMBER) fail(argument_name(procedure_, i) + " must be a number");
  const double d = lua_tonumber(L_, i);
  if (!std::isfinite(d)) fail(argument_name(procedure_, i) + " must be a finite number");
  return d;
}
// Both ends are allowed. NaN, which would slip through these comparisons, was already refused by
// number(i).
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
// Takes a Lua integer or a float with a whole value: 3 and 3.0 both give 3, while 3.5 fails.
std::int64_t ScriptCall::whole(int i, std::int64_t min, std::int64_t max) const {
  const auto wrong = [&] {
    fail(argument_name(procedure_, i) + " must be a whole number from " + std::to_string(min) +
         " to " + std::to_string(max));
  };
  if (lua_type(L_, i) != LUA_TNUMBER) wrong();
  std::int64_t v = 0;
  // Integers are read directly, since a detour through a double would round values beyond 2^53. A
  // float is checked against the range of int64 before the cast, which is undefined outside it.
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
  // A missing argument or nil counts as false; optional_boolean tells the two apart. Other types
  // are refused and not judged by Lua's rule, under which 0 is true.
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
  // The length is checked before the text is copied; exactly max_bytes still passes. A value that
  // is no string falls through to string(i), which reports the type.
  if (lua_type(L_, i) == LUA_TSTRING && lua_rawlen(L_, i) > max_bytes)
    fail(argument_name(procedure_, i) + " is longer than " + std::to_string(max_bytes) + " bytes");
  return string(i);
}
std::optional<std::string> ScriptCall::optional_string(int i) const {
  if (is_nil(i)) return std::nullopt;
  return string(i);
}
ecs::Entity ScriptCall::entity(int i) const {
  Handle* h = scripting::handle_at(L_, i);
  if (!h) fail(argument_name(procedure_, i) + " must be an entity");
  // A script can hold a handle longer than its entity lives, so a good handle may still lead to
  // nothing; that gets its own message.
  ecs::Entity e = impl_of(L_)->handles.entity_of(*h);
  if (!e) fail(argument_name(procedure_, i) + " is an entity that no longer exists");
  return e;
}

namespace {

template <class E>
E named(const ScriptCall& c, int i, std::optional<E> (*read)(std::string_view)) {
  std::string s = c.string(i);
  // The readers are given names with a closing colon, and scripts may leave it out: "abc" and
  // "abc:" both look up "abc:". An empty string stays empty.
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
// Keeps the function in the registry, so that Lua does not collect it while C++ holds it. C++
// objects are live in the frames above, hence lua_checkstack, which reports failure where
// luaL_checkstack would raise, and a protected call around luaL_ref.
ScriptFunction ScriptCall::function(int i, const char* role) const {
  if (!lua_isfunction(L_, i)) fail(argument_name(procedure_, i) + " must be a function");
  if (!lua_checkstack(L_, 3)) fail("the script's stack is full");
  lua_pushcfunction(L_, make_reference);
  lua_pushvalue(L_, i);
  const int procedures_before = impl_of(L_)->procedures_running;
  const int status = lua_pcall(L_, 1, 1, 0);
  impl_of(L_)->check_no_procedure_unwound(procedures_before);
  if (status != LUA_OK) {
    lua_pop(L_, 1);
    fail("not enough memory to keep a function");
  }
  const int ref = static_cast<int>(lua_tointeger(L_, -1));
  lua_pop(L_, 1);
  ScriptFunction f;
  f.ref_ = std::make_shared<ScriptFunction::Ref>();
  f.ref_->ref = ref;
  f.ref_->state = impl_of(L_)->state;
  f.ref_->file = impl_of(L_)->running_file;
  f.ref_->role = role;
  // Each call here takes a new registry slot, even for a function passed before, but the address
  // is the same for the same function.
  f.identity_ = lua_topointer(L_, i);
  return f;
}
// Reads two arguments, x at i and y at i + 1. Coordinates run from 0 to board_size - 1 and must be
// whole, so 2.5 is refused. NaN and infinity need no check of their own, as they fail the
// comparisons.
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
// A double holds an int exactly, and push_any turns it back into a Lua integer.
void ScriptCall::push(int v) {
  results_.emplace_back(static_cast<double>(v));
}
void ScriptCall::push(bool v) {
  results_.emplace_back(v);
}
// Without this overload a string literal would pick push(bool), because C++ prefers the built-in
// pointer conversion to building a std::string.
void ScriptCall::push(const char* v) {
  results_.emplace_back(std::string(v));
}
void ScriptCall::push(std::string v) {
  results_.emplace_back(std::move(v));
}
// An empty entity reaches the script as nil, which it can test for.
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

// ---- binding -----------------------------------------------------------------------------------

void ScriptHost::bind(const std::string& name, Native f) {
  lua_State* L = impl_->L;
  lua_getfield(L, LUA_REGISTRYINDEX, procedures_key);
  // The object is built in memory that Lua owns. Its metatable comes only afterwards, so native_gc
  // cannot meet an object that was never constructed.
  new (lua_newuserdatauv(L, sizeof(Native), 0)) Native(std::move(f));
  luaL_setmetatable(L, native_meta);
  lua_pushstring(L, name.c_str());
  lua_pushcclosure(L, call_native, 2);
  lua_setfield(L, -2, name.c_str());
  lua_pop(L, 1);
  impl_->procedures.insert(name);
  // A name is either a procedure or a variable. game_index looks at the variables first, so an old
  // variable left here would hide the new procedure.
  impl_->variables.erase(name);
}

// An empty set makes the variable read-only: game_newindex tests for it and raises. A procedure of
// the same name is dropped from both the host's set and the registry table.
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
  // The two groups share no name, so the list has no duplicates; it is sorted because they are
  // simply put one after the other.
  std::vector<std::string> out(impl_->procedures.begin(), impl_->procedures.end());
  for (const auto& [name, _] : impl_->variables) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

// The binding keeps the bare pointer, so the place must live as long as scripts can use the name.
// An assignment outside min to max fails in whole before anything is stored, and the old value
// stays.
void bind_variable(ScriptHost& host, const std::string& name, std::int64_t* place, std::int64_t min,
                   std::int64_t max) {
  host.bind_variable(
      name, [place](ScriptCall& c) { c.push(*place); },
      [place, min, max](ScriptCall& c) { *place = c.whole(1, min, max); });
}

// The place must outlive the binding here too. Assigning nil stores false, as ScriptCall::boolean
// reads it.
void bind_variable(ScriptHost& host, const std::string& name, bool* place) {
  host.bind_variable(
      name, [place](ScriptCall& c) { c.push(*place); },
      [place](ScriptCall& c) { *place = c.boolean(1); });
}

}  // namespace game

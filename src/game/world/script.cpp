#include "game/world/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/log.h"

namespace game {

namespace {

constexpr const char* entity_meta = "morrowgast.entity";
constexpr const char* native_meta = "morrowgast.native";
constexpr const char* procedures_key = "morrowgast.procedures";
constexpr const char* host_key = "morrowgast.host";

using WeakEntity = std::weak_ptr<ecs::EntityRecord>;

// Runs body, turning any C++ failure into a Lua error raised at the script's current line.
// The Lua error is raised only after every C++ object of the attempt is gone: Lua unwinds with
// longjmp, which must not cross live C++ frames.
template <class F>
int guarded(lua_State* L, const char* what, F&& body) {
  int results = -1;
  {
    std::string error;
    try {
      results = body();
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown failure";
    }
    if (results < 0) {
      luaL_where(L, 1);
      lua_pushstring(L, what);
      lua_pushstring(L, ": ");
      lua_pushstring(L, error.c_str());
      lua_concat(L, 4);
    }
  }
  if (results < 0) return lua_error(L);
  return results;
}

int entity_gc(lua_State* L) {
  std::destroy_at(static_cast<WeakEntity*>(lua_touserdata(L, 1)));
  return 0;
}

int entity_eq(lua_State* L) {
  auto* a = static_cast<WeakEntity*>(luaL_testudata(L, 1, entity_meta));
  auto* b = static_cast<WeakEntity*>(luaL_testudata(L, 2, entity_meta));
  lua_pushboolean(L, a && b && a->lock() == b->lock());
  return 1;
}

int entity_tostring(lua_State* L) {
  auto* w = static_cast<WeakEntity*>(lua_touserdata(L, 1));
  const ecs::Entity e = w->lock();
  if (e)
    lua_pushfstring(L, "entity %I", static_cast<lua_Integer>(e->id));
  else
    lua_pushliteral(L, "entity (gone)");
  return 1;
}

int native_gc(lua_State* L) {
  std::destroy_at(static_cast<ScriptHost::Native*>(lua_touserdata(L, 1)));
  return 0;
}

int call_native(lua_State* L) {
  auto* f = static_cast<ScriptHost::Native*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  return guarded(L, name, [&] {
    ScriptCall c(L, name);
    return (*f)(c);
  });
}

// print writes one SYSTEM log line.
int print_to_log(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, ' ');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  core::log_system("script: ", lua_tostring(L, -1));
  return 0;
}

void open_library(lua_State* L, const char* name, lua_CFunction open) {
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

std::string pop_message(lua_State* L) {
  const char* m = lua_tostring(L, -1);
  std::string text = m ? m : "(error object is not a string)";
  lua_pop(L, 1);
  return text;
}

ScriptHost* host_of(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, host_key);
  auto* h = static_cast<ScriptHost*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return h;
}

}  // namespace

// ---- ScriptFunction ---------------------------------------------------------------------------

struct ScriptFunction::Ref {
  std::weak_ptr<lua_State> state;
  int ref = LUA_NOREF;
  ~Ref() {
    if (auto L = state.lock()) luaL_unref(L.get(), LUA_REGISTRYINDEX, ref);
  }
};

std::vector<ScriptAny> ScriptFunction::call(const std::vector<ScriptAny>& args) const {
  if (!ref_) throw ScriptError("no script function");
  const std::shared_ptr<lua_State> state = ref_->state.lock();
  if (!state) throw ScriptError("a script callback ran after its script state was closed");
  lua_State* L = state.get();
  const int base = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref);
  ScriptCall pusher(L, "callback");
  for (const ScriptAny& a : args) pusher.push(a);
  if (lua_pcall(L, static_cast<int>(args.size()), LUA_MULTRET, 0) != LUA_OK)
    throw ScriptError(pop_message(L));
  std::vector<ScriptAny> results;
  ScriptCall reader(L, "callback");
  for (int i = base + 1; i <= lua_gettop(L); ++i) {
    switch (lua_type(L, i)) {
      case LUA_TNUMBER:
        results.emplace_back(lua_tonumber(L, i));
        break;
      case LUA_TBOOLEAN:
        results.emplace_back(lua_toboolean(L, i) != 0);
        break;
      case LUA_TSTRING:
        results.emplace_back(std::string(lua_tostring(L, i)));
        break;
      case LUA_TUSERDATA:
        results.emplace_back(reader.entity(i));
        break;  // fails for others
      default:
        results.emplace_back(std::monostate{});
        break;
    }
  }
  lua_settop(L, base);
  return results;
}

// ---- ScriptCall -------------------------------------------------------------------------------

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
  if (lua_type(L_, i) != LUA_TNUMBER) fail("argument " + std::to_string(i) + " must be a number");
  return lua_tonumber(L_, i);
}
bool ScriptCall::boolean(int i) const {
  if (lua_isnoneornil(L_, i)) return false;
  if (!lua_isboolean(L_, i)) fail("argument " + std::to_string(i) + " must be true or false");
  return lua_toboolean(L_, i) != 0;
}
std::string ScriptCall::string(int i) const {
  if (lua_type(L_, i) != LUA_TSTRING) fail("argument " + std::to_string(i) + " must be a string");
  std::size_t n = 0;
  const char* s = lua_tolstring(L_, i, &n);
  return std::string(s, n);
}
ecs::Entity ScriptCall::entity(int i) const {
  auto* w = static_cast<WeakEntity*>(luaL_testudata(L_, i, entity_meta));
  if (!w) fail("argument " + std::to_string(i) + " must be an entity");
  ecs::Entity e = w->lock();
  if (!e) fail("argument " + std::to_string(i) + " is an entity that no longer exists");
  return e;
}
ScriptFunction ScriptCall::function(int i) const {
  if (!lua_isfunction(L_, i)) fail("argument " + std::to_string(i) + " must be a function");
  ScriptHost* host = host_of(L_);
  ScriptFunction f;
  f.ref_ = std::make_shared<ScriptFunction::Ref>();
  f.identity_ = lua_topointer(L_, i);
  lua_pushvalue(L_, i);
  f.ref_->ref = luaL_ref(L_, LUA_REGISTRYINDEX);
  f.ref_->state = host->shared_state();
  return f;
}
void ScriptCall::push(std::monostate) {
  lua_pushnil(L_);
}
void ScriptCall::push(double v) {
  if (v == static_cast<double>(static_cast<lua_Integer>(v)) && v >= -9.0e15 && v <= 9.0e15)
    lua_pushinteger(L_, static_cast<lua_Integer>(v));
  else
    lua_pushnumber(L_, v);
}
void ScriptCall::push(bool v) {
  lua_pushboolean(L_, v);
}
void ScriptCall::push(const std::string& v) {
  lua_pushlstring(L_, v.data(), v.size());
}
void ScriptCall::push(const ecs::Entity& e) {
  if (!e) {
    lua_pushnil(L_);
    return;
  }
  void* mem = lua_newuserdatauv(L_, sizeof(WeakEntity), 0);
  new (mem) WeakEntity(e);
  luaL_setmetatable(L_, entity_meta);
}
void ScriptCall::push(const ScriptAny& v) {
  std::visit([this](const auto& x) { push(x); }, v);
}

// ---- ScriptHost -------------------------------------------------------------------------------

ScriptHost::ScriptHost() : L_(luaL_newstate(), lua_close) {
  if (!L_) throw std::bad_alloc();
  lua_State* L = L_.get();
  open_library(L, LUA_GNAME, luaopen_base);
  open_library(L, LUA_TABLIBNAME, luaopen_table);
  open_library(L, LUA_STRLIBNAME, luaopen_string);
  open_library(L, LUA_MATHLIBNAME, luaopen_math);
  // No file access and no binary chunks: the base library's file loaders go, load takes text.
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, print_to_log);
  lua_setglobal(L, "print");
  if (luaL_dostring(L,
                    "local load = load\n"
                    "_G.load = function(chunk, name, mode, env)\n"
                    "  return load(chunk, name, 't', env)\n"
                    "end") != LUA_OK)
    throw ScriptError(pop_message(L));

  lua_pushlightuserdata(L, this);
  lua_setfield(L, LUA_REGISTRYINDEX, host_key);

  luaL_newmetatable(L, entity_meta);
  lua_pushcfunction(L, entity_gc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, entity_eq);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, entity_tostring);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);

  luaL_newmetatable(L, native_meta);
  lua_pushcfunction(L, native_gc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);

  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, procedures_key);

  // game: every read and write goes through index / newindex.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, index);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, newindex);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "game");
}

ScriptHost::~ScriptHost() = default;

std::weak_ptr<lua_State> ScriptHost::shared_state() const {
  return L_;
}

void ScriptHost::bind_native(const std::string& name, Native f) {
  lua_State* L = L_.get();
  lua_getfield(L, LUA_REGISTRYINDEX, procedures_key);
  void* mem = lua_newuserdatauv(L, sizeof(Native), 0);
  new (mem) Native(std::move(f));
  luaL_setmetatable(L, native_meta);
  lua_pushstring(L, ("game." + name).c_str());
  lua_pushcclosure(L, call_native, 2);
  lua_setfield(L, -2, name.c_str());
  lua_pop(L, 1);
  procedures_[name] = true;
  variables_.erase(name);
}

void ScriptHost::bind_variable_native(const std::string& name, Native get,
                                      std::function<void(ScriptCall&)> set) {
  variables_[name] = Variable{std::move(get), std::move(set)};
  if (procedures_.erase(name)) {
    lua_State* L = L_.get();
    lua_getfield(L, LUA_REGISTRYINDEX, procedures_key);
    lua_pushnil(L);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
  }
}

bool ScriptHost::bound_p(const std::string& name) const {
  return procedures_.contains(name) || variables_.contains(name);
}

std::vector<std::string> ScriptHost::bound_names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : procedures_) out.push_back(name);
  for (const auto& [name, _] : variables_) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

int ScriptHost::index(lua_State* L) {
  // (game, name)
  if (lua_type(L, 2) == LUA_TSTRING) {
    // No C++ object with a destructor may be alive when a Lua error unwinds this frame.
    const char* name = lua_tostring(L, 2);
    ScriptHost* host = host_of(L);
    auto it = host->variables_.find(name);
    if (it != host->variables_.end()) {
      Native* get = &it->second.get;
      return guarded(L, "game", [&] {
        ScriptCall c(L, name);
        return (*get)(c);
      });
    }
    lua_getfield(L, LUA_REGISTRYINDEX, procedures_key);
    if (lua_getfield(L, -1, name) != LUA_TNIL) return 1;
    lua_pop(L, 2);
  }
  luaL_where(L, 1);
  lua_pushliteral(L, "game has no procedure or variable named ");
  luaL_tolstring(L, 2, nullptr);
  lua_concat(L, 3);
  return lua_error(L);
}

int ScriptHost::newindex(lua_State* L) {
  // (game, name, value)
  if (lua_type(L, 2) == LUA_TSTRING) {
    const char* name = lua_tostring(L, 2);
    ScriptHost* host = host_of(L);
    auto it = host->variables_.find(name);
    if (it != host->variables_.end() && it->second.set) {
      std::function<void(ScriptCall&)>* set = &it->second.set;
      lua_rotate(L, 1, -2);  // the value first
      return guarded(L, "game", [&] {
        ScriptCall c(L, name);
        (*set)(c);
        return 0;
      });
    }
    luaL_where(L, 1);
    if (it != host->variables_.end())
      lua_pushfstring(L, "game.%s is read-only", name);
    else if (host->procedures_.contains(name))
      lua_pushfstring(L, "game.%s is a procedure and cannot be replaced", name);
    else
      lua_pushfstring(L, "game has no variable named %s", name);
    lua_concat(L, 2);
    return lua_error(L);
  }
  luaL_where(L, 1);
  lua_pushliteral(L, "game's names are strings");
  lua_concat(L, 2);
  return lua_error(L);
}

void ScriptHost::run_string(std::string_view code, const std::string& chunk_name) {
  lua_State* L = L_.get();
  if (luaL_loadbufferx(L, code.data(), code.size(), ("=" + chunk_name).c_str(), "t") != LUA_OK)
    throw ScriptError(pop_message(L));
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) throw ScriptError(pop_message(L));
}

void ScriptHost::run_file(const std::string& path) {
  lua_State* L = L_.get();
  if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) throw ScriptError(pop_message(L));
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) throw ScriptError(pop_message(L));
}

// ---- files ------------------------------------------------------------------------------------

std::string script_full_name(const std::string& folder, const std::string& name) {
  return folder + "/scripts/" + name + ".lua";
}

void load_script(ScriptHost& host, const std::string& folder, const std::string& name) {
  host.run_file(script_full_name(folder, name));
}

bool maybe_load_script(ScriptHost& host, const std::string& folder, const std::string& name) {
  const std::string path = script_full_name(folder, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  host.run_file(path);
  return true;
}

std::vector<std::string> lines_of_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("Cannot open file " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace game

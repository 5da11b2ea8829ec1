// The state a script lives in: memory counted against script_memory_cap, the base, table,
// string and math libraries, and nothing that reaches files, the process or the collector's
// finalizers.  Part of the script host (script_impl.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "core/log.h"
#include "game/world/script/script_impl.h"

namespace game {

namespace {

// From Lua 5.4.5 on, growing the stack turns the pointers into it into offsets while the new
// block is asked for, so that no position can be read then.
constexpr bool lua_moves_records_while_growing = LUA_VERSION_RELEASE_NUM >= 50405;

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

// print writes one SYSTEM log line.
int print_to_log(lua_State* L) {
  scripting::count_call(L, "", "print");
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
  core::log_system("script: ", script_log_line(std::string_view(text, size)));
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

void open_library(lua_State* L, const char* name, lua_CFunction open) {
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

}  // namespace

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

namespace scripting {

lua_State* open_sandbox(ScriptHost::Impl& s) {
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
  return L;
}

}  // namespace scripting

}  // namespace game

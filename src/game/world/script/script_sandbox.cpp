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

using scripting::MemoryBlock;

void link_block(MemoryBlock& list, MemoryBlock* b) {
  b->prev = &list;
  b->next = list.next;
  list.next->prev = b;
  list.next = b;
}

void unlink_block(MemoryBlock* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

// Counts what the state holds and refuses what would take it past the cap (Lua then raises
// "not enough memory" after one emergency collection).  Each block has its links in front.
void* allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* s = static_cast<ScriptHost::Impl*>(ud);
  MemoryBlock* block = ptr ? static_cast<MemoryBlock*>(ptr) - 1 : nullptr;
  const std::size_t old = block ? sizeof(MemoryBlock) + osize : 0;
  if (nsize == 0) {
    if (block) {
      unlink_block(block);
      std::free(block);
      s->used -= old;
    }
    return nullptr;
  }
  const std::size_t size = sizeof(MemoryBlock) + nsize;
  if (size > old && size - old > s->cap - std::min(s->cap, s->used)) {
    if (!ptr || !lua_moves_records_while_growing) s->note_refused_allocation();
    return nullptr;
  }
  if (block) unlink_block(block);
  auto* moved = static_cast<MemoryBlock*>(std::realloc(block, size));
  if (!moved) {
    if (!block) return nullptr;
    link_block(s->blocks, block);
    if (size > old) return nullptr;
    // Shrinking must not fail: the block stays as it was, and Lua counts it at its new size.
    s->used = s->used - old + size;
    return ptr;
  }
  link_block(s->blocks, moved);
  s->used = s->used - old + size;
  return moved + 1;
}

// Once the state has closed: frees the blocks Lua lost track of.
void free_lost_blocks(ScriptHost::Impl& s) {
  while (s.blocks.next != &s.blocks) {
    MemoryBlock* b = s.blocks.next;
    unlink_block(b);
    std::free(b);
  }
  s.used = 0;
}

// print writes one SYSTEM log line: a call into the game like any other (its wait for the log
// counts against the frame), once its text is made.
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
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  scripting::begin_game_call(L, "", "print");
  core::log_system("script: ", script_log_line(std::string_view(text, size)));
  ScriptBudget::of(L).call_ends();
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
  memory_where = scripting::innermost_place(L, 0);
}

namespace scripting {

lua_State* open_sandbox(ScriptHost::Impl& s) {
  lua_State* L = lua_newstate(allocate, &s);
  if (!L) {
    free_lost_blocks(s);
    throw std::bad_alloc();
  }
  s.state = std::shared_ptr<lua_State>(L, [&s](lua_State* closing) {
    lua_close(closing);
    free_lost_blocks(s);
  });
  s.L = L;
  s.budget.attach(L);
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

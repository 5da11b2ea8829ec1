/*
 * Walks the call stack outwards to the first function with a known line and writes down its place.
 */
#include "game/world/script/script_place.h"

#include <cstdio>

extern "C" {
#include <lua.h>
}

namespace game::scripting {

ScriptPlace innermost_place(lua_State* L, int level) {
  ScriptPlace place;
  lua_Debug ar;
  for (; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    // A C function has line -1: when a script calls print, level 0 is passed over and level 1
    // gives the place.
    if (ar.currentline > 0) {
      std::snprintf(place.text, sizeof place.text, "%s:%d", ar.short_src, ar.currentline);
      break;
    }
  }
  return place;
}

void push_place(lua_State* L, int level) {
  const ScriptPlace place = innermost_place(L, level);
  if (place.empty())
    lua_pushliteral(L, "");
  else
    lua_pushfstring(L, "%s: ", place.text);
}

}  // namespace game::scripting

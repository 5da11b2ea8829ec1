#pragma once
// Where a script is: the place ("scripts/post-init.lua:12") of the innermost Lua function
// running.  The one maker of the places that the host's errors, the budget's doom message, a
// refused allocation and the log share's warning name.  Lua reports its errors with longjmp,
// which must never unwind a C++ frame that holds an object with a destructor: a place is a
// fixed buffer, and push_place has Lua build the text, so a frame may hold a place while it
// raises.  Part of the script host (script_impl.h); main thread only.
#include <type_traits>

struct lua_State;

namespace game::scripting {

struct ScriptPlace {
  // "<chunk>:<line>" (the chunk's name as Lua shortens it), or "" when no Lua function with a
  // line runs.
  char text[96] = "";
  bool empty() const { return text[0] == '\0'; }
};
static_assert(std::is_trivially_destructible_v<ScriptPlace>,
              "a place lives in frames that Lua's errors unwind");

// The place of the innermost Lua function from level on (0 is the function running).  Reads
// the call records only: it allocates nothing and never raises.
ScriptPlace innermost_place(lua_State* L, int level);

// Pushes "<place>: " of the innermost Lua function from level on, or "" when none runs.  It
// needs memory, so it may raise.
void push_place(lua_State* L, int level);

}  // namespace game::scripting

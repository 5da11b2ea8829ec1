#pragma once
// The GL core's module state, its log line and the frame entry.  Main thread only;
// glCoreInit needs the window's GL context current.  A failure raised by the frame hook
// propagates to the caller of glCoreInit.
#include <functional>

#include "core/log.h"

namespace glcore {

// Highest level glcore_log writes; trace messages use level 5 and are never written.
inline constexpr int glcore_debuglevel = 0;

// One SYSTEM line "glcore: " followed by the parts, only for level <= glcore_debuglevel.
// Costs nothing for higher levels (no message is built).
template <typename... Parts>
void glcore_log(int level, const Parts&... parts) {
  if (level > glcore_debuglevel) return;
  core::log_system("glcore: ", parts...);
}

// The frame hook (empty when none is registered); written only by glCore_registerhook.
extern std::function<void()> glCore_customhook;
// When true the next glCoreInit re-initialises the GL state.  The GUI toolkit sets it on
// resume; glCoreInit sets it after every hook call.
extern bool glCore_needsinit;

// Stores the frame hook, replacing any earlier one; an empty function removes it.  Called
// from the running hook, it takes effect when that hook returns.
void glCore_registerhook(std::function<void()> hook);

// The frame entry, once per redraw: runs the hook (when registered and the application
// size is known), then re-initialises the GL state when due, clears when no hook is
// registered, and forgets the bound texture.
void glCoreInit();

// The module's start-up: gives every variable of the GL core (frame, textures, batch,
// colour, clip stack) its initial value.  Makes no GL call.  Runs once in the program;
// tests run it again for a fresh core.
void glcore_startup();

}  // namespace glcore

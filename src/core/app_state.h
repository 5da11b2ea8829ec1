#pragma once
// The application size and the time of the current event delivery: the two values that the
// event loop writes and the GL core and the GUI toolkit read on every frame.  Main thread only;
// plain globals, because reading them is the engine's promised interface.
#include <optional>

namespace core {

// Application size in units: unset until the initialisation event, then the screen size,
// then the size the application asked for with make_window.  Only the event loop writes it;
// the GL core (projection) and the GUI toolkit (orientation, dynamic properties) read it.
extern std::optional<double> app_width;
extern std::optional<double> app_height;

// Seconds since the epoch at the start of the current event delivery (0.0 at start-up).
// Written by the event loop before each delivery (and reset by system_info_start); read by the
// widgets that animate without input (wheels, pickers, the input label's cursor).
extern double now;

}  // namespace core

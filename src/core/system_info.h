#pragma once
// What the engine knows about its setting: the executable's folder, platform, application
// name and build stamp, the command-line arguments, the application size and the time of
// the current event delivery.  Filled once at start-up by the host; read from the main thread.
#include <optional>
#include <string>

namespace core {

// Application size in units: unset until the initialisation event, then the screen size,
// then the size the application asked for with make_window.  Only the event loop writes it.
extern std::optional<double> app_width;
extern std::optional<double> app_height;

// Seconds since the epoch at the start of the current event delivery (0.0 at start-up).
extern double now;

// The executable's folder, without a trailing separator.
std::string system_directory();
std::string system_appdirectory();
std::string system_pathseparator();
std::string system_platform();

}  // namespace core

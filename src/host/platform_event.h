#pragma once
// The one entry through which a platform host hands an event (type, x, y) to the engine.  The
// first call starts the engine (system information, event loop, core, then the application's
// start-up procedure); every delivery runs under one process-wide, non-recursive mutex, so it
// must not be called from inside a delivery.  EVENT_TERMINATE ends the process (status 0); a
// failure that escapes a delivery is reported by core::log_exception_handler (status 1).
#include <functional>

namespace host {

// The application's start-up code, run once by runtime_start after the engine's own modules;
// it registers the application's procedures with host::main.
void set_application_startup(std::function<void()> startup);

void runtime_start();
void runtime_stop();

}  // namespace host

extern "C" void platform_event(int type, int x, int y);

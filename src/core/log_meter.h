#pragma once
// Metering what one thread logs: while a meter is set on a thread, every line that thread
// submits is first offered to it, and a line it refuses is not submitted at all (not written,
// not seen by the test sink).  Lines the meter writes itself pass unmetered, and so does the
// report of an uncaught failure (log_exception_handler).  The script host
// sets one while a start-up script runs, so that what a script makes the program log is
// bounded.  Lines of other threads are never metered.
#include <functional>
#include <string_view>

namespace core {

// True: the line is submitted.
using LogMeter = std::function<bool(std::string_view type, std::string_view message)>;

// Sets the calling thread's meter (nullptr: none) and returns the one it replaces.  The meter
// must live until it is replaced.
const LogMeter* log_set_thread_meter(const LogMeter* meter);

}  // namespace core

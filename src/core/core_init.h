#pragma once
// The core utilities' start-up: runs once, on the main thread, inside the first platform
// event, after the system information and the event loop.  Later calls do nothing.
namespace core {

void core_init();

}  // namespace core

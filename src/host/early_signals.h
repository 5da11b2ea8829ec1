#pragma once
// For the program's main file only: installs the host's SIGHUP, SIGTERM and SIGINT handlers
// before the program's static initialisers run (registering the compiled-in pictures takes a
// while), so that a signal at any moment of start-up still ends in the close and terminate
// deliveries instead of killing the process.  Runs once per including file; installing again
// is harmless.  A test binary that does not include it keeps the default signal behaviour.
#include "host/x11_host.h"

namespace host::early {

// Priority 101, the first one open to programs: before every ordinary static initialiser.
[[gnu::constructor(101)]] static void install_signal_handlers_first() {
  install_signal_handlers();
}

}  // namespace host::early

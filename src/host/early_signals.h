#pragma once
// For the program's main file only: installs the host's SIGHUP, SIGTERM and SIGINT handlers
// as the very first code of the process -- from the executable's pre-initialisation array,
// which the dynamic loader runs once it has loaded and relocated every library and before any
// library's or the program's own initialisers (the sound and GL libraries' take a good part of
// the start on a busy machine; registering the compiled-in pictures a while more) -- so that a
// signal at any moment of start-up still ends in the close and terminate deliveries instead of
// killing the process.  Only the loader's own work comes before: there the default action
// applies.  Installing again is harmless; include it once.  A test binary that does not include it
// keeps the default signal behaviour.
#include "host/x11_host.h"

namespace host::early {

// Runs before the C++ library is initialised: it may only make system calls.
static void install_signal_handlers_first(int, char**, char**) {
  install_signal_handlers();
}

using PreInit = void (*)(int, char**, char**);
[[gnu::section(".preinit_array"), gnu::used]] static const PreInit preinit_signal_handlers =
    install_signal_handlers_first;

}  // namespace host::early

#pragma once
// The native process entry on an X11 desktop: the one window with its GLX context, the frame
// loop (drain X events, one redraw request, 10 ms sleep), translation of X input into events
// and the orderly end on window close or SIGHUP/SIGTERM/SIGINT/SIGQUIT.  Main thread only; the only
// code that sees Xlib and GLX.  No display, an unreadable executable path or no usable GLX
// visual end start-up with a message on standard error (and in the log when it is on) and a
// non-zero exit status.
#include <functional>

namespace host {

// Runs the program: start-up, frame loop, shutdown.  app_startup is the application's start-up
// code (it registers its procedures with host::main).  Returns only when start-up failed (1);
// a normal end exits the process with status 0 from inside the terminate delivery.
int host_main(int argc, char** argv, std::function<void()> app_startup);

// Installs the handlers by which SIGHUP, SIGTERM, SIGINT and SIGQUIT end the frame loop in an
// orderly way, and unblocks them (the signal mask is inherited from the parent); the other
// signals that would end the program unannounced (SIGUSR1, SIGALRM, the real-time ones, ...)
// do the same, unless a library has a handler of its own for them; SIGPIPE and SIGXFSZ are
// ignored (the write that met them fails instead).  host_main does it first thing;
// host/early_signals.h does it before any initialiser of the process.  Any number of calls;
// system calls only.  The shutdown names its signal in a SYSTEM log line.
void install_signal_handlers();

// True once a signal has asked the program to end.  Safe from any thread (a long-running task
// asks it to stop in time).
bool stop_signal_received();

int host_screen_width();
int host_screen_height();
// True when the window is full screen and the keyboard and pointer grabs succeeded.
bool host_keyboard_grabbed();
bool host_pointer_grabbed();

}  // namespace host

#pragma once
// What the engine knows about its setting: the executable's folder, platform, application
// name, version and build stamp and the command-line arguments (the application size and the
// current time are in core/app_state.h).  Filled once at start-up by the host (system_info_init);
// read from the main thread.  An executable path that cannot be read fails start-up (exception).
#include <functional>
#include <optional>
#include <string>

namespace core {

// Stores the process arguments as the process entry received them (the host does this first).
void system_set_cmdargs(int argc, char** argv);

// Reads the executable's folder from /proc/self/exe (no length limit) and fixes the texts.
// Throws std::runtime_error with a readable message when the link cannot be read.  Repeated
// calls do nothing.
void system_info_init();
// Test seams: the folder from another symbolic link (done again at every call), or given.
void system_info_init_from_link(const std::string& link);
void system_info_init_with_directory(const std::string& directory);
// Module start: now := 0.0 and the executable's folder is created when missing (failure ignored).
void system_info_start();

// The executable's folder, without a trailing separator ("" for an executable in "/").
std::string system_directory();
std::string system_appdirectory();
std::string system_pathseparator();
std::string system_platform();
std::string system_appname();
std::string system_appversion();
std::string system_buildhash();
long system_buildepoch();
// The build epoch as local "%Y-%m-%d" and "%Y-%m-%d %H:%M:%S".
std::string system_builddate();
std::string system_builddatetime();

// Argument i (0 is the program's name), or nothing when i is out of range.
std::optional<std::string> system_cmdargv(int i);
int system_cmdargc();
std::optional<std::string> system_cmdarg();

// Procedures run once by runtime_stop, in registration order (subsystems with something to
// close, as the audio stream, register here).
void on_runtime_stop(std::function<void()> stop);
// The engine's orderly stop; a second call does nothing.
void runtime_stop();
// runtime_stop, then exit status 0.  Does not return.
[[noreturn]] void force_terminate();
// Procedures run once by a halt: the program ends at once, without runtime_stop (an uncaught
// failure, log_exception_handler; a script stuck past its watchdog), from whatever thread halts,
// while the main thread may be stuck anywhere.  Last work that must not be lost (the stores' last
// try): each must be safe on any thread, catch what it raises and bound its own time.  Run in
// registration order; a second halt meanwhile waits for them, and a halt inside one of them
// does not run them again.
void on_halt(std::function<void()> last_work);
void run_halt_work();
// Asked by a procedure of runtime_stop that had to leave a thread of its own behind, stuck in
// a library that cannot be interrupted (a sound device that never answers): force_terminate then
// ends the process without static destructors and exit handlers, which that thread may still
// be using (standard output is flushed first).  Any thread.
void exit_without_teardown();

}  // namespace core

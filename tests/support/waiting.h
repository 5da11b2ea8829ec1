#pragma once
// Waiting in tests for what another thread or process does, so that a verdict does not depend
// on the machine's speed or load: a generous backstop in wall time (every wait ends as soon as
// what it waits for is there), signs to wait for (a thread blocked in an open), and where a
// thread's time went (to bound what a program does itself, not how long the machine made it
// wait for a processor).  Linux /proc only; any thread.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace testing_support {

// How long a test waits for a program or a device before it gives up.  The sanitizer build
// takes seconds of processor time to start a program, which a machine loaded many times over
// stretches to minutes of wall time; a test that passes never waits this long.
constexpr int backstop_ms = 300000;

// Polls done() every 20 ms until it holds (true) or ms have passed (false).
bool wait_until(const std::function<bool()>& done, int ms = backstop_ms);

// Where one thread's time went up to a moment (/proc/<pid>/task/<tid>/schedstat): on a
// processor, or runnable and waiting for one.  The rest of the wall time between two readings
// the thread slept: in a timed wait, on a lock or another thread, on the X server or a disk.
// Load stretches the first two; a program's own waits (a time limit it keeps) are in the third.
struct ThreadClock {
  std::chrono::steady_clock::time_point at;
  double on_cpu_s = 0;
  double waiting_s = 0;
};
// nullopt where the kernel keeps no such counts (or the thread is gone).
std::optional<ThreadClock> thread_clock(pid_t pid, pid_t tid);
std::optional<ThreadClock> this_thread_clock();
// The seconds the thread slept between two readings.
double slept_seconds(const ThreadClock& from, const ThreadClock& to);

// The state letter of a thread (R, S, T, Z, ...) in /proc/<pid>/task/<tid>/stat; 0 when it
// cannot be read.
char thread_state(pid_t pid, pid_t tid);

// The processor time a process has used in all (every thread, user and system), from
// /proc/<pid>/stat; 0 when it cannot be read.
double process_cpu_seconds(pid_t pid);

// Whether a thread of the process is blocked opening path: its system call
// (/proc/<pid>/task/<tid>/syscall) is openat, naming path (read from the process's memory).
// An open of a pipe that nobody reads waits so for ever.
bool blocked_opening(pid_t pid, const std::filesystem::path& path);

}  // namespace testing_support

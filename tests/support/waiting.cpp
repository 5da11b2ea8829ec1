/*
 * Polls a condition against a steady-clock deadline and reads from /proc what threads and
 * processes are doing. Thread state and process time both go through one parser of stat text,
 * while a thread's clock comes from schedstat and a blocked open from the syscall file. Nothing is
 * kept between calls, so each answer is a snapshot that may be outdated once returned.
 */
#include "support/waiting.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// The fields of a /proc stat file after the name, from the state letter on; "" when it cannot
// be read.  The name, in parentheses, may hold spaces and parentheses: it ends at the last ')'.
std::string stat_fields(const std::string& path) {
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t name_end = text.rfind(')');
  // Skips the parenthesis and the space after it: "7 (a) b) S 1" gives "S 1".
  return name_end == std::string::npos || name_end + 2 > text.size() ? std::string()
                                                                     : text.substr(name_end + 2);
}

}  // namespace

bool wait_until(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Tested before the deadline, so done() runs at least once even when ms is 0.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::optional<ThreadClock> thread_clock(pid_t pid, pid_t tid) {
  ThreadClock c;
  c.at = std::chrono::steady_clock::now();
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  unsigned long long on_cpu_ns = 0, waiting_ns = 0;
  if (!(in >> on_cpu_ns >> waiting_ns)) return std::nullopt;
  c.on_cpu_s = static_cast<double>(on_cpu_ns) / 1e9;
  c.waiting_s = static_cast<double>(waiting_ns) / 1e9;
  return c;
}

std::optional<ThreadClock> this_thread_clock() {
  return thread_clock(getpid(), static_cast<pid_t>(syscall(SYS_gettid)));
}

// With 10 s of wall time between the readings, 3 s on a processor and 2 s waiting for one, the
// result is 5.
double slept_seconds(const ThreadClock& from, const ThreadClock& to) {
  return std::chrono::duration<double>(to.at - from.at).count() - (to.on_cpu_s - from.on_cpu_s) -
         (to.waiting_s - from.waiting_s);
}

char thread_state(pid_t pid, pid_t tid) {
  const std::string fields =
      stat_fields("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
  return fields.empty() ? '\0' : fields[0];
}

double process_cpu_seconds(pid_t pid) {
  std::istringstream fields(stat_fields("/proc/" + std::to_string(pid) + "/stat"));
  std::string skipped;
  // The text starts at field 3, so eleven reads leave the stream at field 14.
  for (int field = 3; field < 14; ++field) fields >> skipped;  // state ... cmajflt
  unsigned long long user = 0, system = 0;                     // fields 14 and 15, in ticks
  if (!(fields >> user >> system)) return 0;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool blocked_opening(pid_t pid, const fs::path& path) {
  const std::string proc = "/proc/" + std::to_string(pid);
  // The terminating zero is compared too, so a longer path that merely begins with this one does
  // not match.
  const std::string wanted = path.string() + '\0';
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(proc + "/task", ec)) {
    std::ifstream in(task.path() / "syscall");
    std::string number, dir, name;
    // A thread that is not in a system call shows just "running", which fails the three reads and
    // is passed over.
    if (!(in >> number >> dir >> name) || number != std::to_string(SYS_openat)) continue;
    const int mem = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0) continue;
    std::string named(wanted.size(), '\0');
    // The second argument of openat is the address of the name, printed in hexadecimal; it serves
    // as the offset into the process's memory.
    const ssize_t n =
        pread(mem, named.data(), named.size(), static_cast<off_t>(std::stoull(name, nullptr, 16)));
    close(mem);
    if (n == static_cast<ssize_t>(named.size()) && named == wanted) return true;
  }
  return false;
}

}  // namespace testing_support

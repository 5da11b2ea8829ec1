/*
 * Keeps process-wide facts set at startup and runs the work registered for the end of the process.
 * An init call fills in the directories, which system_info_start needs before it can create the
 * folder; the getters hand out copies. Two separate lists serve the end: the stops, run by
 * runtime_stop and so by force_terminate, and the halt work, run by run_halt_work under a mutex.
 * The stops and the startup facts have no lock, so callers must order their use.
 */
#include "core/system_info.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "build_stamp.h"
#include "core/app_state.h"
#include "core/seconds.h"

namespace core {

namespace {

constexpr long kBuildEpoch = MORROWGAST_BUILD_EPOCH;

struct SystemInfo {
  // Set once the directories are known; system_info_init then leaves them as they are.
  bool ready = false;
  std::string directory;
  std::string appdirectory;
  std::vector<std::string> args;
  std::vector<std::function<void()>> stops;
  bool stopped = false;
};

// Never destroyed: read by the failure handler and the log while the process exits.
SystemInfo& info() {
  static SystemInfo* i = new SystemInfo;
  return *i;
}

// The target of a symbolic link, read in growing buffers so that no length is cut.
std::string read_link(const char* path) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlink(path, buf.data(), buf.size());
    if (n < 0) {
      throw std::runtime_error(std::string("cannot read the executable's path from ") + path +
                               ": " + std::strerror(errno));
    }
    if (n == 0) throw std::runtime_error(std::string("empty executable path from ") + path);
    // readlink cuts a long target without an error and adds no terminator, so only a count below
    // the buffer size proves the text complete. A count of 256 in the first buffer leads to
    // another try with 512.
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

// No zone is passed, so the build moment is shown in the running machine's local zone, and the
// date can differ between machines.
std::string local_epoch_text(const char* pattern) {
  return seconds_to_string(static_cast<double>(kBuildEpoch), pattern);
}

}  // namespace

void system_set_cmdargs(int argc, char** argv) {
  info().args.clear();
  // A null entry becomes an empty string, because building a std::string from a null pointer is
  // undefined; the later indexes keep their places.
  for (int i = 0; i < argc; ++i) info().args.emplace_back(argv[i] ? argv[i] : "");
}

// Setting ready here makes a later system_info_init do nothing, so a directory chosen by the
// caller stays.
void system_info_init_with_directory(const std::string& directory) {
  info().directory = directory;
  info().appdirectory = directory;
  info().ready = true;
}

void system_info_init() {
  if (info().ready) return;
  system_info_init_from_link("/proc/self/exe");
}

void system_info_init_from_link(const std::string& link) {
  std::string exe = read_link(link.c_str());
  auto slash = exe.rfind('/');
  // "/opt/game/run" gives "/opt/game". A target with no slash, or only the leading one, gives an
  // empty directory, for which system_info_start creates nothing.
  system_info_init_with_directory(slash == std::string::npos ? std::string()
                                                             : exe.substr(0, slash));
}

void system_info_start() {
  now = 0.0;
  const std::string& dir = info().directory;
  if (dir.empty()) return;
  // The error code forms do not throw on a file system error, so startup goes on even when the
  // folder cannot be created.
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) std::filesystem::create_directories(dir, ec);
}

std::string system_directory() {
  return info().directory;
}
std::string system_appdirectory() {
  return info().appdirectory;
}
std::string system_pathseparator() {
  return "/";
}
std::string system_platform() {
  return "linux";
}
std::string system_appname() {
  return "Morrowgast";
}
std::string system_appversion() {
  return "0.8";
}
std::string system_buildhash() {
  return MORROWGAST_BUILD_HASH;
}
long system_buildepoch() {
  return kBuildEpoch;
}
std::string system_builddate() {
  return local_epoch_text("%Y-%m-%d");
}
std::string system_builddatetime() {
  return local_epoch_text("%Y-%m-%d %H:%M:%S");
}

std::optional<std::string> system_cmdargv(int i) {
  if (i < 0 || i >= static_cast<int>(info().args.size())) return std::nullopt;
  return info().args[i];
}
int system_cmdargc() {
  return static_cast<int>(info().args.size());
}
std::optional<std::string> system_cmdarg() {
  // Index 0 is by convention the program's own name, so this is the first real argument, or none
  // when there is no such entry.
  return system_cmdargv(1);
}

void on_runtime_stop(std::function<void()> stop) {
  info().stops.push_back(std::move(stop));
}

void runtime_stop() {
  if (info().stopped) return;
  // Set before the loop, so a stop that calls runtime_stop again returns at once. The stops run in
  // the order they were registered, and none may register another, since that could move the
  // vector being walked.
  info().stopped = true;
  for (auto& stop : info().stops) stop();
}

namespace {

std::atomic<bool> without_teardown{false};

struct HaltWork {
  std::mutex mutex;  // held while the work runs: a second halt waits for it
  std::vector<std::function<void()>> work;
  bool done = false;
};

// Never destroyed: a halt may come while the process exits.
HaltWork& halt_work() {
  static HaltWork* h = new HaltWork;
  return *h;
}

thread_local bool halting = false;  // this thread runs the halt work

}  // namespace

// Must not be called from halt work, whose thread already holds this mutex. Work added after the
// halt has run is stored but not run.
void on_halt(std::function<void()> last_work) {
  HaltWork& h = halt_work();
  const std::lock_guard lock(h.mutex);
  h.work.push_back(std::move(last_work));
}

void run_halt_work() {
  // Halt work that itself asks for a halt returns here; locking the mutex again on the same thread
  // would be undefined.
  if (halting) return;
  halting = true;
  HaltWork& h = halt_work();
  const std::lock_guard lock(h.mutex);
  // A second thread gets here only after the first has finished the work, so its return also means
  // that the work is done.
  if (std::exchange(h.done, true)) return;
  for (const auto& work : h.work) {
    try {
      work();
    } catch (...) {
      // The halt goes on.
    }
  }
}

void exit_without_teardown() {
  without_teardown = true;
}

void force_terminate() {
  runtime_stop();
  if (without_teardown) {
    // Only the program's own output: flushing every stream would wait for the lock of any
    // stream the stuck thread holds.
    std::fflush(stdout);
    // _Exit runs no atexit handlers or static destructors, and std::exit below runs both.
    std::_Exit(0);
  }
  std::exit(0);
}

}  // namespace core

#include "core/log.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "core/floatstring.h"
#include "core/log_meter.h"
#include "core/seconds.h"
#include "core/string.h"
#include "core/system_info.h"

namespace core {
namespace {

namespace fs = std::filesystem;

struct LogState {
  std::mutex mutex;  // one line or the clean-up at a time; never held while anything logs
  bool initialised = false;
  bool on = false;
  std::string path;
  std::string file;
  int verbose = 0;
  LogSink sink;
};

// Never destroyed: lines may still be submitted while the process exits.
LogState& state() {
  static LogState* s = new LogState;
  return *s;
}

thread_local std::string thread_name;
thread_local const LogMeter* thread_meter = nullptr;

// Offers a line to the calling thread's meter; true when it is to be submitted.  While the
// meter decides, the thread has none, so that the meter's own lines pass.
bool metered_in(std::string_view type, const std::string& message) {
  if (!thread_meter) return true;
  struct Lift {
    const LogMeter* meter = std::exchange(thread_meter, nullptr);
    ~Lift() { thread_meter = meter; }
  } lift;
  return (*lift.meter)(type, message);
}

std::string local_time_text(const char* pattern) {
  return seconds_to_string(current_time_seconds(), pattern);
}

bool folder_usable(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) && access(path.c_str(), W_OK | X_OK) == 0;
}

// "log_" + 8 digits + "_" + 6 digits + ".txt": the only names the clean-up may delete.
bool own_log_name(const std::string& name) {
  if (name.size() != 23 || name.compare(0, 4, "log_") != 0 || name.compare(19, 4, ".txt") != 0 ||
      name[12] != '_')
    return false;
  for (int i : {4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18})
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

void on_terminate() {
  log_exception_handler(std::current_exception());
}

}  // namespace

std::string plain_text(double x) {
  return number_to_string(x);
}

void log_init() {
  if (state().initialised) return;
  log_init_for_directory(system_directory());
}

void log_init_for_directory(const std::string& directory) {
  tzset();
  LogState& s = state();
  {
    std::lock_guard lock(s.mutex);
    s.initialised = true;
    s.verbose = 0;
    s.path = directory + system_pathseparator() + "log";
    s.file = s.path + system_pathseparator() + "log_" + local_time_text("%Y%m%d_%H%M%S") + ".txt";
    std::error_code ec;
    s.on = fs::is_directory(directory.empty() ? "/" : directory, ec) && folder_usable(s.path);
    // A missing folder is the normal way to turn logging off; one that is there but cannot be
    // written would otherwise silence the log without a word.
    if (!s.on && fs::exists(fs::symlink_status(s.path, ec)))
      std::fprintf(stderr, "%s: cannot write to the log folder %s; logging is off\n",
                   system_appname().c_str(), s.path.c_str());
  }
  std::set_terminate(on_terminate);
  log_folder_cleanup();
  log_system("Application ", system_appname(), " built ", system_builddatetime());
  log_system("Git hash ", system_buildhash());
}

bool log_on() {
  return state().on;
}
std::string log_path() {
  return state().path;
}
std::string log_file() {
  return state().file;
}

void log_submit(std::string_view type, const std::string& message) {
  if (!metered_in(type, message)) return;
  LogState& s = state();
  if (s.sink) s.sink(type, message);
  if (!s.on) return;
  // The whole line is made before the lock is taken: nothing that can fail runs under it.
  std::string line;
  line.reserve(type.size() + message.size() + 32);
  line.append("[").append(type).append("] ").append(local_time_text("%Y-%m-%d %T"));
  line.append(": ").append(message).append("\n");
  std::lock_guard lock(s.mutex);
  // One write of the whole line, never waiting for a reader: a log that cannot take a line at
  // once (a FIFO in the log's place, full or with nobody reading) loses it instead of holding
  // the program, and every other thread that logs, for good.  No stdio: a halt flushes stdio's
  // streams from another thread, which must not wait for this one.
  const int fd =
      ::open(s.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return;
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  ::close(fd);
}

void log_verbose(int v) {
  state().verbose = v;
}
int log_verbosity() {
  return state().verbose;
}
void log_c(std::string_view s) {
  log_submit("C", std::string(s));
}
void log_set_sink(LogSink s) {
  state().sink = std::move(s);
}
const LogMeter* log_set_thread_meter(const LogMeter* meter) {
  return std::exchange(thread_meter, meter);
}

void log_folder_cleanup() {
  LogState& s = state();
  if (!s.on) return;
  std::vector<std::string> undeletable;
  {
    std::lock_guard lock(s.mutex);
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(s.path, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      std::error_code type_ec;
      if (own_log_name(name) && it->symlink_status(type_ec).type() == fs::file_type::regular)
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), std::greater<>());
    for (std::size_t i = 9; i < names.size(); ++i) {
      std::string victim = s.path + system_pathseparator() + names[i];
      std::error_code rm_ec;
      if (!fs::remove(victim, rm_ec) || rm_ec) undeletable.push_back(victim);
    }
  }
  for (const auto& v : undeletable) log_warning("Cannot delete old log file ", v);
}

std::string exception_to_string(const std::exception& e) {
  auto lines = string_split(e.what(), '\n');
  std::reverse(lines.begin(), lines.end());
  return string_mapconcat(lines, ": ");
}

std::string exception_to_string(std::exception_ptr e) {
  if (!e) return "no failure";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return exception_to_string(ex);
  } catch (...) {
    return "unknown failure";
  }
}

std::string log_thread_name() {
  if (!thread_name.empty()) return thread_name;
  return syscall(SYS_gettid) == getpid() ? "main" : "unnamed_thread";
}

void log_exception_handler(std::exception_ptr e) {
  thread_meter = nullptr;  // the last report is never dropped (it may come without unwinding)
  std::string text = exception_to_string(e);
  std::string who = log_thread_name();
  // The report must reach standard error and the exit even when its log lines cannot be made.
  try {
    log_error(who, ": ", text);
  } catch (...) {
  }
  run_halt_work();  // the stores' last try, say
  try {
    log_error("HALT");
  } catch (...) {
  }
  std::fprintf(stderr, "%s: uncaught failure in thread %s: %s\n", system_appname().c_str(),
               who.c_str(), text.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

SafeThread::SafeThread(std::function<void()> body, std::string name)
    : body_(std::move(body)), name_(std::move(name)) {}

void SafeThread::start() {
  thread_ = std::thread([body = body_, name = name_] {
    thread_name = name;
    try {
      body();
    } catch (...) {
      log_exception_handler(std::current_exception());
    }
  });
}

SafeThread& SafeThread::operator=(SafeThread&& other) noexcept {
  if (this != &other) {
    if (thread_.joinable()) thread_.detach();
    body_ = std::move(other.body_);
    name_ = std::move(other.name_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

SafeThread::~SafeThread() {
  if (thread_.joinable()) thread_.detach();
}

void SafeThread::join() {
  if (thread_.joinable()) thread_.join();
}

SafeThread make_safe_thread(std::function<void()> p, std::string name) {
  return SafeThread(std::move(p), std::move(name));
}

}  // namespace core

extern "C" void log_c_entry(const char* s) {
  core::log_c(s ? s : "");
}

#pragma once
// Dated log lines, one file per program start in the folder "log" beside the executable, and
// the handler of failures nothing else catches.  Whether lines are written is decided once, by
// log_init: only when that folder exists (and can be written) then; one that exists but cannot
// be written is named in a line on standard error.  Lines may be submitted
// from any thread (one mutex per line); a line that cannot be written is lost silently; with
// logging off every call returns at once.  Tests can watch every line through a sink.
#include <concepts>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace core {

// The plain text of a logged value: strings as their characters, integers in decimal, reals
// in the engine's standard float text ('.5', '3.'), booleans as #t / #f.
inline std::string plain_text(std::string_view s) {
  return std::string(s);
}
inline std::string plain_text(const char* s) {
  return s ? std::string(s) : std::string();
}
inline std::string plain_text(const std::string& s) {
  return s;
}
inline std::string plain_text(char c) {
  return std::string(1, c);
}
inline std::string plain_text(bool b) {
  return b ? "#t" : "#f";
}
template <std::integral I>
requires(!std::same_as<I, bool> && !std::same_as<I, char>) std::string plain_text(I i) {
  return std::to_string(i);
}
std::string plain_text(double x);
inline std::string plain_text(float x) {
  return plain_text(static_cast<double>(x));
}

template <typename... Args>
std::string log_message(const Args&... args) {
  std::string out;
  (out += ... += plain_text(args));
  return out;
}

// Sets the log up once (later calls do nothing): log folder system_directory() + "/log", this
// run's file "log_" + local start time "%Y%m%d_%H%M%S" + ".txt", the on/off decision, the
// handler of uncaught failures, the clean-up of old log files, and the two first lines
// (application name and build time, build hash).
void log_init();
// Test seam: the same set-up for the given executable folder, done again at every call.
void log_init_for_directory(const std::string& directory);

bool log_on();
std::string log_path();
std::string log_file();

// Writes one line "[type] YYYY-MM-DD HH:MM:SS: message" when logging is on.
void log_submit(std::string_view type, const std::string& message);

template <typename... Args>
void log_system(const Args&... args) {
  log_submit("SYSTEM", log_message(args...));
}
template <typename... Args>
void log_status(const Args&... args) {
  log_submit("STATUS", log_message(args...));
}
template <typename... Args>
void log_error(const Args&... args) {
  log_submit("ERROR", log_message(args...));
}
template <typename... Args>
void log_warning(const Args&... args) {
  log_submit("WARNING", log_message(args...));
}

// Written only when level >= the verbosity set with log_verbose (0 at start-up).
void log_verbose(int v);
int log_verbosity();
template <typename... Args>
void log_debug(std::string_view s, int level, const Args&... args) {
  if (level >= log_verbosity()) log_submit("DEBUG", log_message(s, args...));
}
void log_c(std::string_view s);

// Keeps the nine newest files named "log_YYYYMMDD_HHMMSS.txt" in the log folder and deletes
// older ones of that form; any other file or folder there is left alone.  Nothing when off.
void log_folder_cleanup();

// A failure's description as one line: its lines in reverse order joined with ": ".
std::string exception_to_string(const std::exception& e);
std::string exception_to_string(std::exception_ptr e);

// The handler of uncaught failures: ERROR "<thread name>: <failure>", ERROR "HALT", a note on
// standard error, then exit status 1 (a crash must not look like success).  Does not return.
[[noreturn]] void log_exception_handler(std::exception_ptr e);

// Name of the calling thread as failure reports show it ("main" for the process's first thread).
std::string log_thread_name();

// A thread whose body runs under log_exception_handler; created unstarted, started by start().
class SafeThread {
 public:
  SafeThread(std::function<void()> body, std::string name);
  SafeThread(SafeThread&&) = default;
  // A started thread that was not joined is detached, here as in the destructor.
  SafeThread& operator=(SafeThread&& other) noexcept;
  ~SafeThread();
  void start();
  void join();
  const std::string& name() const { return name_; }

 private:
  std::function<void()> body_;
  std::string name_;
  std::thread thread_;
};
SafeThread make_safe_thread(std::function<void()> p, std::string name = "unnamed_thread");

// Test seam: receives (type, message) of every submitted line, whether or not a file is written.
using LogSink = std::function<void(std::string_view type, std::string_view message)>;
void log_set_sink(LogSink sink);

}  // namespace core

extern "C" void log_c_entry(const char* s);

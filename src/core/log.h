#pragma once
// Dated log lines, one file per program start in the folder "log" beside the executable.
// Main thread only.  A line that cannot be written is lost silently; with logging off
// every call returns at once.  Tests can watch every line through a sink.
#include <concepts>
#include <functional>
#include <string>
#include <string_view>

namespace core {

// The plain text of a logged value: strings as their characters, numbers in decimal
// (reals in the engine's standard float text), booleans as #t / #f.
inline std::string plain_text(std::string_view s) { return std::string(s); }
inline std::string plain_text(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string plain_text(const std::string& s) { return s; }
inline std::string plain_text(char c) { return std::string(1, c); }
inline std::string plain_text(bool b) { return b ? "#t" : "#f"; }
template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>)
std::string plain_text(I i) {
  return std::to_string(i);
}
std::string plain_text(double x);
inline std::string plain_text(float x) { return plain_text(static_cast<double>(x)); }

template <typename... Args>
std::string log_message(const Args&... args) {
  std::string out;
  (out += ... += plain_text(args));
  return out;
}

// Writes one line "[type] YYYY-MM-DD HH:MM:SS: message" when logging is on.
void log_submit(std::string_view type, const std::string& message);

template <typename... Args>
void log_system(const Args&... args) { log_submit("SYSTEM", log_message(args...)); }
template <typename... Args>
void log_status(const Args&... args) { log_submit("STATUS", log_message(args...)); }
template <typename... Args>
void log_error(const Args&... args) { log_submit("ERROR", log_message(args...)); }
template <typename... Args>
void log_warning(const Args&... args) { log_submit("WARNING", log_message(args...)); }

// Written only when level >= the verbosity set with log_verbose (0 at start-up).
void log_verbose(int v);
int log_verbosity();
template <typename... Args>
void log_debug(std::string_view s, int level, const Args&... args) {
  if (level >= log_verbosity()) log_submit("DEBUG", log_message(s, args...));
}
void log_c(std::string_view s);

// Test seam: receives (type, message) of every submitted line, whether or not a file is written.
using LogSink = std::function<void(std::string_view type, std::string_view message)>;
void log_set_sink(LogSink sink);

}  // namespace core

extern "C" void log_c_entry(const char* s);

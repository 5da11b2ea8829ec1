#include "core/log.h"

#include <cstdio>
#include <mutex>

namespace core {
namespace {
int verbose = 0;
LogSink sink;
}  // namespace

std::string plain_text(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

void log_submit(std::string_view type, const std::string& message) {
  if (sink) sink(type, message);
}

void log_verbose(int v) { verbose = v; }
int log_verbosity() { return verbose; }
void log_c(std::string_view s) { log_submit("C", std::string(s)); }
void log_set_sink(LogSink s) { sink = std::move(s); }

}  // namespace core

extern "C" void log_c_entry(const char* s) { core::log_c(s ? s : ""); }

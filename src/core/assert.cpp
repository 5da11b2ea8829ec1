#include "core/assert.h"

#include <cstdio>
#include <cstdlib>

#include "core/log.h"

namespace core {

void assertion_failed(const char* file, int line, const char* condition, const char* what_to_do) {
  std::fprintf(stderr, "%s:%d: internal invariant broken: %s; %s\n", file, line, condition,
               what_to_do);
  std::fflush(stderr);
  // The log line is a courtesy: a failure while making it must not hide the abort.
  try {
    log_error(file, ":", line, ": internal invariant broken: ", condition, "; ", what_to_do);
  } catch (...) {
  }
  std::abort();
}

}  // namespace core

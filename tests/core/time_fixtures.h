#pragma once
// Test helpers for the time library: a time zone set for one test, a fixed wall clock, and
// catching the time error to look at its message and parameters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/time.h"

namespace core::testing {

// Sets TZ (and re-reads it) for the lifetime of the object, then restores the old value.
class ScopedTz {
 public:
  explicit ScopedTz(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTz() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

 private:
  std::optional<std::string> old_;
};

// Fixes "now" for the lifetime of the object.
class FixedClock {
 public:
  FixedClock(std::int64_t second, std::int64_t nanosecond = 0) {
    set_wall_clock([=] { return ClockReading{second, nanosecond}; });
  }
  ~FixedClock() { set_wall_clock({}); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

// Runs f, which must raise a TimeError, and answers that error.
template <typename F>
TimeError time_error_of(F&& f) {
  try {
    f();
  } catch (const TimeError& e) {
    return e;
  }
  ADD_FAILURE() << "no TimeError raised";
  return TimeError("", {});
}

}  // namespace core::testing

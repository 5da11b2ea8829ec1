#pragma once
// Time values (a second count, a nanosecond count and a time type), the wall clock, the
// local zone offset, comparison and duration arithmetic.  Any thread may call; the clock
// override is for tests and is set before other threads read the clock.  Every error of
// the time library is a TimeError raised by tm_time_error with fixed texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The scale or clock a time value belongs to; a duration is a length, not an instant.
enum class TimeType { utc, tai, monotonic, thread, process, duration };
inline constexpr TimeType time_utc = TimeType::utc;
inline constexpr TimeType time_tai = TimeType::tai;
inline constexpr TimeType time_monotonic = TimeType::monotonic;
inline constexpr TimeType time_thread = TimeType::thread;
inline constexpr TimeType time_process = TimeType::process;
inline constexpr TimeType time_duration = TimeType::duration;

// "time-utc", "time-tai", ... as the error values name them.
std::string_view time_type_name(TimeType type);

inline constexpr std::int64_t tm_nano = 1'000'000'000;
inline constexpr std::int64_t tm_sid = 86'400;
inline constexpr std::int64_t tm_sihd = 43'200;

// A time value.  The fields are stored unchecked.  Clocks, differences and durations keep
// 0 <= nanosecond < tm_nano and carry the sign in second (floored), so for any two values
// of one type a + (b - a) == b.
struct Time {
  TimeType type = time_utc;
  std::int64_t nanosecond = 0;
  std::int64_t second = 0;
  friend bool operator==(const Time&, const Time&) = default;
};

inline Time make_srfi19_time(TimeType type, std::int64_t nanosecond, std::int64_t second) {
  return Time{type, nanosecond, second};
}
inline Time copy_time(const Time& t) {
  return t;
}
std::string time_to_text(const Time& t);  // "time-utc 5s 100ns", for error values

// --- errors -------------------------------------------------------------------------

// The eight error types tm_time_error knows, in order.
extern const std::vector<std::string_view> tm_time_error_types;

// message() is the failing operation's name (the caller); parameters() are the fixed text
// ("TIME-ERROR type ~S: ~S", "TIME-ERROR type ~S" or "TIME-ERROR unsupported error type ~S")
// followed by the type and, when given, the value as text.  what() joins them with spaces.
class TimeError : public std::runtime_error {
 public:
  TimeError(std::string message, std::vector<std::string> parameters);
  const std::string& message() const { return message_; }
  const std::vector<std::string>& parameters() const { return parameters_; }
  // The error type ("" for "Unimplemented") and the value (empty when none).
  std::string type() const { return parameters_.size() > 1 ? parameters_[1] : std::string(); }
  std::optional<std::string> value() const {
    if (parameters_.size() > 2) return parameters_[2];
    return std::nullopt;
  }

 private:
  std::string message_;
  std::vector<std::string> parameters_;
};

// Raises the time library's error.  An empty caller with the type "Unimplemented" raises
// the plain error "Unimplemented" without parameters (the CPU clocks).
[[noreturn]] void tm_time_error(std::string_view caller, std::string_view type,
                                std::optional<std::string> value);
[[noreturn]] void tm_time_unimplemented();

// --- clock ----------------------------------------------------------------------------

// One reading of the wall clock: seconds since 1970-01-01 00:00:00 UTC, floored, and the
// nanoseconds within that second (0 .. 999,999,999).
struct ClockReading {
  std::int64_t second = 0;
  std::int64_t nanosecond = 0;
};
using WallClock = std::function<ClockReading()>;

// Replaces the clock every reading below uses (tests fix "now"); an empty function restores
// the system's real-time clock.
void set_wall_clock(WallClock clock);
ClockReading read_wall_clock();

std::int64_t current_seconds();
std::int64_t current_milliseconds();
struct TimeOfDay {
  std::int64_t seconds;
  std::int64_t milliseconds;  // within the second, 0 .. 999
};
TimeOfDay tm_get_time_of_day();  // one clock reading for both parts
Time tm_current_time_utc();
Time tm_current_time_ms_time(TimeType type, const std::function<std::int64_t()>& milliseconds);
[[noreturn]] void tm_current_time_thread();
[[noreturn]] void tm_current_time_process();
std::int64_t time_resolution(TimeType type = time_utc);

// --- local zone -------------------------------------------------------------------------

// The operating system's offset from UTC in seconds, positive east, in force at the given
// UTC second (the zone's true offset then, daylight saving included).  Re-reads TZ.
// Outside the range the system library can break down, answers 0.
std::int64_t local_offset_at(std::int64_t utc_second);
// timezone_hours(): the offset in force now (by the wall clock), in hours; the _at form
// answers it for a given instant in seconds.
double timezone_hours();
double timezone_hours_at(double seconds);

// --- comparison and arithmetic ------------------------------------------------------

bool tm_time_compare_check(const Time& a, const Time& b, std::string_view caller);
bool time_eq_p(const Time& a, const Time& b);  // time=?
bool time_lt_p(const Time& a, const Time& b);  // time<?
bool time_gt_p(const Time& a, const Time& b);  // time>?
bool time_le_p(const Time& a, const Time& b);  // time<=?
bool time_ge_p(const Time& a, const Time& b);  // time>=?

// Exact within +-292 years of 1970 (int64 nanoseconds).
std::int64_t tm_time_to_nanoseconds(const Time& t);
Time tm_nanoseconds_to_time(TimeType type, std::int64_t n);  // truncating: may give ns < 0
struct NanosecondValues {
  std::int64_t nanoseconds;
  std::int64_t seconds;
};
// Floored: n = seconds * tm_nano + nanoseconds with 0 <= nanoseconds < tm_nano.
NanosecondValues tm_nanoseconds_to_values(std::int64_t n);

Time& tm_time_difference(const Time& t1, const Time& t2, Time& result);
Time time_difference(const Time& t1, const Time& t2);
Time& time_difference_x(Time& t1, const Time& t2);  // time-difference!
Time& tm_add_duration(const Time& t1, const Time& duration, Time& result);
Time add_duration(const Time& t1, const Time& duration);
Time& add_duration_x(Time& t1, const Time& duration);  // add-duration!
Time& tm_subtract_duration(const Time& t1, const Time& duration, Time& result);
Time subtract_duration(const Time& t1, const Time& duration);
Time& subtract_duration_x(Time& t1, const Time& duration);  // subtract-duration!

// Start-up work of the time library (reads the zone rules once).  Everything here also
// works without it.
void time_init();

}  // namespace core

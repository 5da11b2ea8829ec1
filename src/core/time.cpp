/*
 * Reads the wall clock, wraps its readings as typed time values, and compares, converts and shifts
 * those values. Current-time calls go through read_wall_clock, which prefers a replacement clock
 * held behind a mutex and otherwise asks the system. Differences and shifts pass through one
 * normalising step that leaves the sign in the seconds and the nanoseconds non-negative. Mixed
 * types and misplaced durations are refused by throwing a TimeError before the result is written,
 * so a failed in-place call leaves its operand unchanged.
 */
#include "core/time.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <utility>

namespace core {

namespace {

// Guards the replacement clock below; take it before calling clock_override, which does no locking
// of its own.
std::mutex clock_mutex;
// The function-local static is built on first use, so a clock can be set or read even while other
// static objects are still being initialised.
WallClock& clock_override() {
  static WallClock clock;
  return clock;
}

ClockReading system_clock_reading() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ClockReading{static_cast<std::int64_t>(ts.tv_sec), static_cast<std::int64_t>(ts.tv_nsec)};
}

// Floored division and its non-negative remainder.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero, so an inexact quotient of operands with different signs is
  // one too high. For -1 / 1,000,000 the quotient is 0 with remainder -1, and the step down gives
  // -1. The remainder is non-negative only for a positive b, as the callers here pass.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::string_view time_type_name(TimeType type) {
  switch (type) {
    case TimeType::utc:
      return "time-utc";
    case TimeType::tai:
      return "time-tai";
    case TimeType::monotonic:
      return "time-monotonic";
    case TimeType::thread:
      return "time-thread";
    case TimeType::process:
      return "time-process";
    case TimeType::duration:
      return "time-duration";
  }
  // Reached only by a value cast from outside the enumeration, since each enumerator returns
  // above.
  return "time-unknown";
}

std::string time_to_text(const Time& t) {
  return std::string(time_type_name(t.type)) + " " + std::to_string(t.second) + "s " +
         std::to_string(t.nanosecond) + "ns";
}

// --- errors ---------------------------------------------------------------------------

const std::vector<std::string_view> tm_time_error_types = {
    "invalid-clock-type",       "unsupported-clock-type",
    "incompatible-time-types",  "not-duration",
    "dates-are-immutable",      "bad-date-format-string",
    "bad-date-template-string", "invalid-month-specification"};

namespace {
std::string join_error_text(const std::string& message, const std::vector<std::string>& params) {
  std::string s = message;
  for (const auto& p : params) s += " " + p;
  return s;
}
}  // namespace

// The base class is initialised before the members, so the joined text is built while message and
// parameters are still intact; the moves come afterwards.
TimeError::TimeError(std::string message, std::vector<std::string> parameters)
    : std::runtime_error(join_error_text(message, parameters)),
      message_(std::move(message)),
      parameters_(std::move(parameters)) {}

// The type is looked up in tm_time_error_types first. A type missing from that list still throws,
// but with the "unsupported" text, and a supplied value is then dropped. The caller's name becomes
// the message, and the type stays at parameter index 1 in all three cases, where TimeError::type()
// looks for it.
void tm_time_error(std::string_view caller, std::string_view type,
                   std::optional<std::string> value) {
  bool known = false;
  for (auto t : tm_time_error_types) known = known || t == type;
  std::vector<std::string> params;
  if (!known) {
    params = {"TIME-ERROR unsupported error type ~S", std::string(type)};
  } else if (value) {
    params = {"TIME-ERROR type ~S: ~S", std::string(type), std::move(*value)};
  } else {
    params = {"TIME-ERROR type ~S", std::string(type)};
  }
  throw TimeError(std::string(caller), std::move(params));
}

void tm_time_unimplemented() {
  throw TimeError("Unimplemented", {});
}

// --- clock ------------------------------------------------------------------------------

void set_wall_clock(WallClock clock) {
  std::lock_guard lock(clock_mutex);
  clock_override() = std::move(clock);
}

// Copies the function under the lock and calls it after the lock is released. A replacement clock
// may therefore call set_wall_clock itself without deadlock, and a slow one does not hold up other
// threads.
ClockReading read_wall_clock() {
  WallClock clock;
  {
    std::lock_guard lock(clock_mutex);
    clock = clock_override();
  }
  return clock ? clock() : system_clock_reading();
}

std::int64_t current_seconds() {
  return read_wall_clock().second;
}

std::int64_t current_milliseconds() {
  ClockReading r = read_wall_clock();
  // Part milliseconds are dropped: second 5 with 1,999,999 ns gives 5001.
  return r.second * 1000 + floor_div(r.nanosecond, 1'000'000);
}

TimeOfDay tm_get_time_of_day() {
  ClockReading r = read_wall_clock();
  return TimeOfDay{r.second, floor_div(r.nanosecond, 1'000'000)};
}

// The nanoseconds are rebuilt from whole milliseconds, so the value has millisecond steps: a
// reading of 1,234,567 ns becomes 1,000,000 ns.
Time tm_current_time_utc() {
  TimeOfDay now = tm_get_time_of_day();
  return Time{time_utc, now.milliseconds * 1'000'000, now.seconds};
}

// Splits a caller-supplied millisecond count, calling the function exactly once so both fields
// come from the same reading; 1234 becomes second 1 and 234,000,000 ns.
Time tm_current_time_ms_time(TimeType type, const std::function<std::int64_t()>& milliseconds) {
  std::int64_t ms = milliseconds();
  return Time{type, (ms % 1000) * 1'000'000, ms / 1000};
}

void tm_current_time_thread() {
  tm_time_unimplemented();
}
void tm_current_time_process() {
  tm_time_unimplemented();
}

// A duration belongs to no clock, so it leaves the switch and raises "invalid-clock-type". No
// return follows because tm_time_error does not return.
std::int64_t time_resolution(TimeType type) {
  switch (type) {
    case TimeType::tai:
    case TimeType::utc:
    case TimeType::monotonic:
    case TimeType::thread:
    case TimeType::process:
      return 10000;
    case TimeType::duration:
      break;
  }
  tm_time_error("time-resolution", "invalid-clock-type", std::string(time_type_name(type)));
}

// --- local zone ---------------------------------------------------------------------

std::int64_t local_offset_at(std::int64_t utc_second) {
  // POSIX does not require localtime_r to look at TZ again, so without this call a changed zone
  // could go unnoticed.
  tzset();
  std::time_t t = static_cast<std::time_t>(utc_second);
  std::tm local{};
  // A null result means the year does not fit in std::tm.
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

double timezone_hours() {
  return static_cast<double>(local_offset_at(current_seconds())) / 3600.0;
}

double timezone_hours_at(double seconds) {
  // Rejects NaN, infinities and huge values before the cast below, because converting a double
  // outside the integer's range is undefined. The floor matters for instants before 1970: -0.5
  // belongs to second -1, not 0.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return 0.0;
  return static_cast<double>(local_offset_at(static_cast<std::int64_t>(std::floor(seconds)))) /
         3600.0;
}

// --- comparison -----------------------------------------------------------------------

bool tm_time_compare_check(const Time& a, const Time& b, std::string_view caller) {
  if (a.type != b.type) tm_time_error(caller, "incompatible-time-types", std::nullopt);
  return true;
}

bool time_eq_p(const Time& a, const Time& b) {
  tm_time_compare_check(a, b, "time=?");
  return a.second == b.second && a.nanosecond == b.nanosecond;
}
bool time_lt_p(const Time& a, const Time& b) {
  tm_time_compare_check(a, b, "time<?");
  // Seconds decide first and nanoseconds break ties. This matches real order when nanoseconds are
  // within 0 .. 999,999,999: -0.5 s is stored as (-1, 500,000,000) and sorts before (0, 0).
  return a.second < b.second || (a.second == b.second && a.nanosecond < b.nanosecond);
}
bool time_gt_p(const Time& a, const Time& b) {
  tm_time_compare_check(a, b, "time>?");
  return a.second > b.second || (a.second == b.second && a.nanosecond > b.nanosecond);
}
bool time_le_p(const Time& a, const Time& b) {
  tm_time_compare_check(a, b, "time<=?");
  return a.second < b.second || (a.second == b.second && a.nanosecond <= b.nanosecond);
}
bool time_ge_p(const Time& a, const Time& b) {
  tm_time_compare_check(a, b, "time>=?");
  return a.second > b.second || (a.second == b.second && a.nanosecond >= b.nanosecond);
}

// --- nanoseconds and durations -----------------------------------------------------------

std::int64_t tm_time_to_nanoseconds(const Time& t) {
  return t.second * tm_nano + t.nanosecond;
}

Time tm_nanoseconds_to_time(TimeType type, std::int64_t n) {
  // Both parts take the sign of n: -1,500,000,000 gives second -1 and -500,000,000 ns, where
  // tm_nanoseconds_to_values gives -2 and 500,000,000.
  return Time{type, n % tm_nano, n / tm_nano};
}

NanosecondValues tm_nanoseconds_to_values(std::int64_t n) {
  std::int64_t s = floor_div(n, tm_nano);
  return NanosecondValues{n - s * tm_nano, s};
}

namespace {

// second + nanosecond / 1e9 written as floored seconds and a nanosecond in 0 .. 1e9 - 1.
// Works on the two fields separately so that no product can overflow.
std::pair<std::int64_t, std::int64_t> normalise(std::int64_t second, std::int64_t nanosecond) {
  // The carry is negative for a borrow: (3, -200,000,000) has carry -1 and becomes (2,
  // 800,000,000), while (3, 1,200,000,000) has carry 1 and becomes (4, 200,000,000).
  std::int64_t carry = floor_div(nanosecond, tm_nano);
  return {second + carry, nanosecond - carry * tm_nano};
}

}  // namespace

Time& tm_time_difference(const Time& t1, const Time& t2, Time& result) {
  if (t1.type != t2.type) tm_time_error("time-difference", "incompatible-time-types", std::nullopt);
  // A negative difference is floored (-0.5 s is second -1 and 500,000,000 ns) so that adding
  // it back gives the original instant.
  auto [s, n] = normalise(t1.second - t2.second, t1.nanosecond - t2.nanosecond);
  // Result may be t1 itself, as in time_difference_x, so both fields are computed before any is
  // stored. The type is overwritten too, which turns that t1 into a duration.
  result.second = s;
  result.nanosecond = n;
  result.type = time_duration;
  return result;
}

Time time_difference(const Time& t1, const Time& t2) {
  Time r;
  return tm_time_difference(t1, t2, r);
}
Time& time_difference_x(Time& t1, const Time& t2) {
  return tm_time_difference(t1, t2, t1);
}

namespace {
// Shared by addition (sign 1) and subtraction (sign -1). Result keeps whatever type it already
// has, so callers give it t1's type beforehand or pass t1 itself. The type of t1 is not checked,
// so durations can be added to durations.
Time& shift_by(const Time& t1, const Time& duration, Time& result, int sign,
               std::string_view caller) {
  if (duration.type != time_duration) tm_time_error(caller, "not-duration", time_to_text(duration));
  auto [s, n] =
      normalise(t1.second + sign * duration.second, t1.nanosecond + sign * duration.nanosecond);
  result.second = s;
  result.nanosecond = n;
  return result;
}
}  // namespace

Time& tm_add_duration(const Time& t1, const Time& duration, Time& result) {
  return shift_by(t1, duration, result, 1, "add-duration");
}
Time add_duration(const Time& t1, const Time& duration) {
  // The type must be set here, since shift_by writes only the two counts.
  Time r{t1.type, 0, 0};
  return tm_add_duration(t1, duration, r);
}
Time& add_duration_x(Time& t1, const Time& duration) {
  return tm_add_duration(t1, duration, t1);
}

Time& tm_subtract_duration(const Time& t1, const Time& duration, Time& result) {
  return shift_by(t1, duration, result, -1, "tm:subtract-duration");
}
Time subtract_duration(const Time& t1, const Time& duration) {
  Time r{t1.type, 0, 0};
  return tm_subtract_duration(t1, duration, r);
}
Time& subtract_duration_x(Time& t1, const Time& duration) {
  return tm_subtract_duration(t1, duration, t1);
}

void time_init() {
  tzset();
}

}  // namespace core

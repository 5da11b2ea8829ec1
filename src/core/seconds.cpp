#include "core/seconds.h"

#include <cmath>
#include <stdexcept>

#include "core/date.h"
#include "core/date_format.h"
#include "core/date_parse.h"
#include "core/time.h"

namespace core {

namespace {

// Far beyond any date the program shows, and well inside what the calendar arithmetic
// holds without overflow.
constexpr double max_abs_seconds = 1e15;
// 00:00:00 of the day that holds Julian day 0 (-4714-11-24): the calendar breakdown is
// right from here on and nonsense before it.
constexpr double first_calendar_second = -210'866'803'200.0;

std::int64_t zone_seconds(double hours) {
  if (!std::isfinite(hours) || std::fabs(hours) > 48.0)
    throw std::domain_error("time zone hours out of range");
  return std::llround(hours * 3600.0);
}

double seconds_of(SystemTime t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The UTC second at which the local wall clock shows wall (a count read as if UTC): the
// offset in force at the answer.  The offsets two days either side of wall cover any one
// change near it.  When the wall time happens twice (the autumn hour) the later instant
// wins; when it never happens (the spring gap) it is read at the offset before the change,
// which moves it forward by the gap.
std::int64_t local_wall_to_utc(std::int64_t wall) {
  constexpr std::int64_t two_days = 2 * 86'400;
  const std::int64_t before = local_offset_at(wall - two_days);
  const std::int64_t candidates[] = {before, local_offset_at(wall + two_days),
                                     local_offset_at(wall)};
  std::optional<std::int64_t> best;
  for (std::int64_t o : candidates) {
    std::int64_t u = wall - o;
    if (local_offset_at(u) == o && (!best || u > *best)) best = u;
  }
  return best ? *best : wall - before;
}

}  // namespace

std::string tm_tildify(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '%') c = '~';
  return out;
}

std::string seconds_to_string(double secs, std::string_view fmt, std::optional<double> zone_hours) {
  if (!std::isfinite(secs) || std::fabs(secs) > max_abs_seconds)
    throw std::domain_error("seconds->string: not a usable second count");
  std::int64_t offset = zone_hours ? zone_seconds(*zone_hours)
                                   : local_offset_at(static_cast<std::int64_t>(std::floor(secs)));
  // Truncated, never rounded: 59.9999999 s shows as second 59.
  double s = secs + static_cast<double>(offset);
  double whole = std::floor(s);
  if (whole < first_calendar_second)
    throw std::domain_error("seconds->string: before the first calendar day");
  auto nanosecond = static_cast<std::int64_t>(std::floor((s - whole) * 1e9));
  if (nanosecond > tm_nano - 1) nanosecond = tm_nano - 1;
  Date d =
      time_monotonic_to_date(Time{time_monotonic, nanosecond, static_cast<std::int64_t>(whole)});
  // The fields are the wall clock at the offset; the date carries that offset, so "%z"
  // prints it and "%s" the true UTC count.
  d.zone_offset = offset;
  return date_to_string(d, tm_tildify(fmt));
}

std::string localseconds_to_string(double secs, std::string_view fmt) {
  return seconds_to_string(secs, fmt, 0.0);
}

std::string secondselapsed_to_string(double secs, std::string_view fmt) {
  return seconds_to_string(secs, fmt, 0.0);
}

std::string seconds_to_timestamp(double secs) {
  return seconds_to_string(secs, "%y%m%d-%H%M%S");
}

std::string time_to_string(SystemTime t, std::string_view fmt) {
  return seconds_to_string(seconds_of(t), fmt);
}

std::string time_to_timestamp(SystemTime t) {
  return seconds_to_string(seconds_of(t), "%y%m%d-%H%M%S");
}

double string_to_seconds(std::string_view str, std::string_view fmt,
                         std::optional<double> zone_hours) {
  bool zone_in_text = false;
  Date d = string_to_date(str, tm_tildify(fmt), &zone_in_text);
  if (!zone_in_text) {
    if (zone_hours) {
      d.zone_offset = zone_seconds(*zone_hours);
    } else {
      d.zone_offset = 0;
      std::int64_t wall = date_to_time_utc(d).second;
      d.zone_offset = wall - local_wall_to_utc(wall);
    }
  }
  // A UTC (POSIX) count: leap seconds are neither added nor taken out.
  Time t = date_to_time_utc(d);
  return static_cast<double>(t.second) + static_cast<double>(t.nanosecond) * 1e-9;
}

double current_time_seconds() {
  ClockReading r = read_wall_clock();
  return static_cast<double>(r.second) + static_cast<double>(r.nanosecond) * 1e-9;
}

}  // namespace core

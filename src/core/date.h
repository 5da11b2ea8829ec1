#pragma once
// Calendar dates (proleptic Gregorian, no year 0) and Julian day arithmetic: conversions
// between time values and dates, leap years and the day of the year.  Pure functions, any
// thread.  Wrong time types and bad months raise TimeError.
#include <cstdint>
#include <optional>
#include <string>

#include "core/time.h"

namespace core {

// A broken-down wall-clock time in the zone zone_offset seconds east of UTC
// (local = UTC + zone_offset).  Fields are stored unchecked; second 60 is a leap second.
struct Date {
  std::int64_t nanosecond = 0;
  std::int64_t second = 0;
  std::int64_t minute = 0;
  std::int64_t hour = 0;
  std::int64_t day = 1;
  std::int64_t month = 1;
  std::int64_t year = 1970;
  std::int64_t zone_offset = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

inline Date make_date(std::int64_t nanosecond, std::int64_t second, std::int64_t minute,
                      std::int64_t hour, std::int64_t day, std::int64_t month, std::int64_t year,
                      std::int64_t zone_offset) {
  return Date{nanosecond, second, minute, hour, day, month, year, zone_offset};
}

// An exact day count: day + nanos / ns_per_day with 0 <= nanos < ns_per_day.  Holds Julian
// days (JD, starting at noon), modified Julian days and the library's internal day counts
// without rounding; every value the library makes from integer fields is exact in it.
struct JulianDay {
  static constexpr std::int64_t ns_per_day = 86'400 * 1'000'000'000LL;
  std::int64_t day = 0;
  std::int64_t nanos = 0;

  // num / den days; throws std::domain_error when that is not a whole number of
  // nanoseconds (for example a seventh of a day).
  static JulianDay from_fraction(std::int64_t num, std::int64_t den);
  static JulianDay from_nanos(std::int64_t day, std::int64_t nanos);  // normalises
  double to_double() const { return double(day) + double(nanos) / double(ns_per_day); }
  friend bool operator==(const JulianDay&, const JulianDay&) = default;
};
JulianDay operator+(JulianDay a, JulianDay b);
JulianDay operator-(JulianDay a, JulianDay b);

// 4881175/2: the Julian date of 1970-01-01 00:00:00, where all three time scales count 0.
inline const JulianDay tm_tai_epoch_in_jd = JulianDay{2'440'587, JulianDay::ns_per_day / 2};

std::int64_t tm_encode_julian_day_number(std::int64_t day, std::int64_t month, std::int64_t year);
struct DecodedDay {
  std::int64_t second;      // whole seconds into the day
  std::int64_t nanosecond;  // and the nanoseconds beyond them
  std::int64_t day, month, year;
};
DecodedDay tm_decode_julian_day_number(JulianDay j);
JulianDay tm_time_to_julian_day_number(std::int64_t seconds, std::int64_t offset);

// The default zone offset of the date conversions: UTC.
inline constexpr std::int64_t tm_local_tz_offset() {
  return 0;
}

Date tm_time_to_date(const Time& t, std::optional<std::int64_t> offset, TimeType required);
Date time_utc_to_date(const Time& t, std::int64_t offset = tm_local_tz_offset());
Date time_tai_to_date(const Time& t, std::int64_t offset = tm_local_tz_offset());
Date time_monotonic_to_date(const Time& t, std::int64_t offset = tm_local_tz_offset());

Time date_to_time_utc(const Date& d);
Time date_to_time_tai(const Date& d);
Time date_to_time_monotonic(const Date& d);

bool tm_leap_year_p(std::int64_t year);
inline bool leap_year_p(const Date& d) {
  return tm_leap_year_p(d.year);
}
std::int64_t tm_year_day(std::int64_t day, std::int64_t month, std::int64_t year);
inline std::int64_t date_year_day(const Date& d) {
  return tm_year_day(d.day, d.month, d.year);
}

// Days of a common year before month m + 1, for m = 0 .. 11.
extern const std::int64_t tm_month_assoc[12];

std::optional<std::size_t> tm_char_pos(char c, std::string_view text, std::size_t start,
                                       std::size_t end);
// The digits after the point of x's shortest decimal text ("0" for a whole number).
std::string tm_fractional_part(double x);
std::string tm_fractional_part(std::int64_t num, std::int64_t den);  // an exact fraction

}  // namespace core

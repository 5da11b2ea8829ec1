/*
 * Converts between counts of seconds and calendar fields by way of a day number. A time gets the
 * zone offset added and becomes a day count, which is then split into year, month and day; the way
 * back encodes the day and subtracts the offset. TAI times go through UTC, with one second moved
 * by hand so that a leap second keeps its own value 60. Day fractions are whole nanoseconds, so no
 * floating point enters these conversions.
 */
#include "core/date.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/leap_seconds.h"

namespace core {

namespace {

// Rounds toward minus infinity where C++ division truncates: -1 over 86400 gives -1, not 0, which
// keeps the remainder at zero or above for a positive b.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

JulianDay JulianDay::from_nanos(std::int64_t day, std::int64_t nanos) {
  std::int64_t carry = floor_div(nanos, ns_per_day);
  return JulianDay{day + carry, nanos - carry * ns_per_day};
}

JulianDay JulianDay::from_fraction(std::int64_t num, std::int64_t den) {
  if (den == 0) throw std::domain_error("JulianDay: division by zero");
  if (den < 0) {
    num = -num;
    den = -den;
  }
  std::int64_t whole = floor_div(num, den);
  // The product can exceed 64 bits, hence the wide type; the quotient is below ns_per_day and fits
  // again. For -1/2, whole is -1 and the remaining half day becomes the nanos.
  __int128 rest = static_cast<__int128>(num - whole * den) * ns_per_day;
  if (rest % den != 0) throw std::domain_error("JulianDay: not a whole number of nanoseconds");
  return from_nanos(whole, static_cast<std::int64_t>(rest / den));
}

JulianDay operator+(JulianDay a, JulianDay b) {
  return JulianDay::from_nanos(a.day + b.day, a.nanos + b.nanos);
}
JulianDay operator-(JulianDay a, JulianDay b) {
  return JulianDay::from_nanos(a.day - b.day, a.nanos - b.nanos);
}

std::int64_t tm_encode_julian_day_number(std::int64_t day, std::int64_t month, std::int64_t year) {
  // a is 1 for January and February, which count as months 10 and 11 of the year before, so the
  // leap day falls at the year's end. 1970-01-01 has a 1, y 6769 and m 10, and gives 2440588.
  std::int64_t a = (14 - month) / 12;
  std::int64_t y = year + 4800 - a + (year < 0 ? 1 : 0);
  std::int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

DecodedDay tm_decode_julian_day_number(JulianDay j) {
  // Truncation toward zero, as for a negative count.
  std::int64_t days = (j.day < 0 && j.nanos > 0) ? j.day + 1 : j.day;
  std::int64_t frac_ns = (j.day - days) * JulianDay::ns_per_day + j.nanos;
  // Undoes the encoding: b counts centuries, d years within the century and m months from March.
  // Day 2440588 gives b 67, d 69, e 306 and m 10, which is 1 January 1970.
  std::int64_t a = days + 32044;
  std::int64_t b = (4 * a + 3) / 146097;
  std::int64_t c = a - (146097 * b) / 4;
  std::int64_t d = (4 * c + 3) / 1461;
  std::int64_t e = c - (1461 * d) / 4;
  std::int64_t m = (5 * e + 2) / 153;
  std::int64_t y = 100 * b + d - 4800 + m / 10;
  return DecodedDay{frac_ns / tm_nano, frac_ns % tm_nano, e - (153 * m + 2) / 5 + 1,
                    m + 3 - 12 * (m / 10), y <= 0 ? y - 1 : y};
}

JulianDay tm_time_to_julian_day_number(std::int64_t seconds, std::int64_t offset) {
  std::int64_t s = seconds + offset + tm_sihd;
  std::int64_t days = floor_div(s, tm_sid);
  // Floor division keeps the nanos part within a day for times before the epoch too, and operator+
  // carries the half day the epoch brings.
  return JulianDay{days, (s - days * tm_sid) * tm_nano} + tm_tai_epoch_in_jd;
}

Date tm_time_to_date(const Time& t, std::optional<std::int64_t> offset_arg, TimeType required) {
  if (t.type != required) tm_time_error("time->date", "incompatible-time-types", time_to_text(t));
  std::int64_t offset = offset_arg.value_or(0);
  DecodedDay dd = tm_decode_julian_day_number(tm_time_to_julian_day_number(t.second, offset));
  std::int64_t r = dd.second % 3600;
  return make_date(t.nanosecond, r % 60, r / 60, dd.second / 3600, dd.day, dd.month, dd.year,
                   offset);
}

Date time_utc_to_date(const Time& t, std::int64_t offset) {
  return tm_time_to_date(t, offset, time_utc);
}

Date time_monotonic_to_date(const Time& t, std::int64_t offset) {
  return tm_time_to_date(t, offset, time_monotonic);
}

Date time_tai_to_date(const Time& t, std::int64_t offset) {
  if (t.type != time_tai) tm_time_error("time->date", "incompatible-time-types", time_to_text(t));
  if (tm_tai_before_leap_second_p(t.second)) {
    Time u = time_tai_to_time_utc(t);
    // Stepping back one second keeps the date on the day that the leap second ends; the second is
    // then overwritten with 60.
    subtract_duration_x(u, Time{time_duration, 0, 1});
    Date d = tm_time_to_date(u, offset, time_utc);
    d.second = 60;
    return d;
  }
  return tm_time_to_date(time_tai_to_time_utc(t), offset, time_utc);
}

Time date_to_time_utc(const Date& d) {
  std::int64_t jdn = tm_encode_julian_day_number(d.day, d.month, d.year);
  // (jdn - 2440587.5 - 0.5) days, in seconds
  std::int64_t second =
      (jdn - 2'440'588) * tm_sid + d.hour * 3600 + d.minute * 60 + d.second - d.zone_offset;
  return Time{time_utc, d.nanosecond, second};
}

Time date_to_time_tai(const Date& d) {
  Time t = date_to_time_utc(d);
  time_utc_to_time_tai_x(t);
  // Second 60 ran over into the next minute in the UTC count, so one second comes off to tell it
  // from the second 0 that follows.
  if (d.second == 60) subtract_duration_x(t, Time{time_duration, 0, 1});
  return t;
}

Time date_to_time_monotonic(const Date& d) {
  Time t = date_to_time_utc(d);
  return time_utc_to_time_monotonic_x(t);
}

bool tm_leap_year_p(std::int64_t year) {
  if (year % 400 == 0) return true;
  return year % 4 == 0 && year % 100 != 0;
}

const std::int64_t tm_month_assoc[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

std::int64_t tm_year_day(std::int64_t day, std::int64_t month, std::int64_t year) {
  if (month < 1 || month > 12)
    tm_time_error("date-year-day", "invalid-month-specification", std::to_string(month));
  return day + tm_month_assoc[month - 1] + ((tm_leap_year_p(year) && month > 2) ? 1 : 0);
}

std::optional<std::size_t> tm_char_pos(char c, std::string_view text, std::size_t start,
                                       std::size_t end) {
  for (std::size_t i = start; i < end && i < text.size(); ++i)
    if (text[i] == c) return i;
  return std::nullopt;
}

std::string tm_fractional_part(double x) {
  if (!std::isfinite(x) || x == std::floor(x)) return "0";
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  auto dot = tm_char_pos('.', text, 0, text.size());
  if (!dot) return "0";
  return std::string(text.substr(*dot + 1));
}

std::string tm_fractional_part(std::int64_t num, std::int64_t den) {
  // A zero den skips the remainder, which would be undefined; the double division then gives
  // infinity or NaN, which the other overload turns into "0".
  if (den != 0 && num % den == 0) return "0";
  return tm_fractional_part(static_cast<double>(num) / static_cast<double>(den));
}

}  // namespace core

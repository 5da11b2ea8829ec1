/*
 * Converts between calendar dates, typed times and Julian days, and works out weekdays, week
 * numbers and short years. UTC is the hub: a date is shifted by its zone offset, and TAI and
 * monotonic counts lose their leap-second offset, before becoming a Julian day. The way back
 * builds a UTC time first. Modified Julian days differ only by tm_mjd_offset.
 */
#include "core/calendar.h"

#include "core/leap_seconds.h"

namespace core {

namespace {

// The result takes the sign of b, unlike %: modulo(-1, 7) is 6.
std::int64_t modulo(std::int64_t a, std::int64_t b) {
  std::int64_t r = a % b;
  return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// base days + seconds + nanosecond / 1e9, exactly, without overflowing for any instant
// the int64 second count can hold.
JulianDay day_plus_seconds(std::int64_t base, std::int64_t seconds, std::int64_t nanosecond) {
  // Splitting off whole days first keeps rest under a day in size, so its product with tm_nano
  // fits in int64.
  std::int64_t days = seconds / tm_sid;
  std::int64_t rest = seconds - days * tm_sid;
  return JulianDay::from_nanos(base + days, rest * tm_nano + nanosecond);
}

// Conversions check the type before using the count, because the same seconds mean different
// instants on different scales.
void expect(const Time& t, TimeType type, std::string_view caller) {
  if (t.type != type) tm_time_error(caller, "incompatible-time-types", time_to_text(t));
}

}  // namespace

// 0 is Sunday. January and February count as months 11 and 12 of the previous year, which puts the
// leap day last. For 1 January 2024, y is 2023 and m is 11, the sum is 2542, and the result is 1,
// Monday.
std::int64_t tm_week_day(std::int64_t day, std::int64_t month, std::int64_t year) {
  std::int64_t a = (14 - month) / 12;
  std::int64_t y = year - a;
  std::int64_t m = month + 12 * a - 2;
  return modulo(day + y + y / 4 - y / 100 + y / 400 + (31 * m) / 12, 7);
}

// With weeks starting on Sunday (0), 2024 gives modulo(0 - 1, 7) = 6: its first Sunday is 7
// January.
std::int64_t tm_days_before_first_week(const Date& d, std::int64_t first_weekday) {
  std::int64_t w1 = tm_week_day(1, 1, d.year);
  return modulo(first_weekday - w1, 7);
}

std::int64_t date_week_number(const Date& d, std::int64_t first_weekday) {
  return (date_year_day(d) - tm_days_before_first_week(d, first_weekday)) / 7;
}

Date current_date(std::int64_t tz_offset) {
  return time_utc_to_date(current_time_tc(time_utc), tz_offset);
}

std::int64_t tm_natural_year(std::int64_t n) {
  if (n >= 100 || n < 0) return n;
  std::int64_t year = current_date().year;
  std::int64_t century = (year / 100) * 100;
  // In 2024, 74 becomes 2074, exactly 50 years ahead, while 75 becomes 1975.
  return (century + n) - year <= 50 ? century + n : century - 100 + n;
}

JulianDay date_to_julian_day(const Date& d) {
  std::int64_t jdn = tm_encode_julian_day_number(d.day, d.month, d.year);
  // Julian days begin at noon, hence the half day taken off: midnight UTC gives -43200 seconds, so
  // jdn - 0.5.
  std::int64_t secs = d.hour * 3600 + d.minute * 60 + d.second - d.zone_offset - tm_sihd;
  return day_plus_seconds(jdn, secs, d.nanosecond);
}

JulianDay date_to_modified_julian_day(const Date& d) {
  return date_to_julian_day(d) - tm_mjd_offset;
}

JulianDay time_utc_to_julian_day(const Time& t) {
  expect(t, time_utc, "time-utc->julian-day");
  return day_plus_seconds(0, t.second, t.nanosecond) + tm_tai_epoch_in_jd;
}
JulianDay time_utc_to_modified_julian_day(const Time& t) {
  expect(t, time_utc, "time-utc->julian-day");
  return time_utc_to_julian_day(t) - tm_mjd_offset;
}

// A TAI (or monotonic) count loses the offset in force at that TAI count: the same lookup
// time_tai_to_time_utc uses, so both routes give one instant even in the 36 or so seconds
// before a leap second.
JulianDay time_tai_to_julian_day(const Time& t) {
  expect(t, time_tai, "time-tai->julian-day");
  return day_plus_seconds(0, t.second - tm_leap_second_neg_delta(t.second), t.nanosecond) +
         tm_tai_epoch_in_jd;
}
JulianDay time_tai_to_modified_julian_day(const Time& t) {
  expect(t, time_tai, "time-tai->julian-day");
  return time_tai_to_julian_day(t) - tm_mjd_offset;
}

JulianDay time_monotonic_to_julian_day(const Time& t) {
  expect(t, time_monotonic, "time-monotonic->julian-day");
  return day_plus_seconds(0, t.second - tm_leap_second_neg_delta(t.second), t.nanosecond) +
         tm_tai_epoch_in_jd;
}
JulianDay time_monotonic_to_modified_julian_day(const Time& t) {
  expect(t, time_monotonic, "time-monotonic->julian-day");
  return time_monotonic_to_julian_day(t) - tm_mjd_offset;
}

Time julian_day_to_time_utc(JulianDay jd) {
  // ns = 1e9 * 86400 * (jd - epoch), split truncating toward zero.
  JulianDay rel = jd - tm_tai_epoch_in_jd;
  std::int64_t second = rel.day * tm_sid + rel.nanos / tm_nano;
  std::int64_t nanosecond = rel.nanos % tm_nano;
  // Both parts must not disagree in sign: -2 s with +500000000 ns becomes -1 s with -500000000 ns,
  // still -1.5 s.
  if (second < 0 && nanosecond > 0) {
    second += 1;
    nanosecond -= tm_nano;
  }
  return Time{time_utc, nanosecond, second};
}

Time julian_day_to_time_tai(JulianDay jd) {
  // A Julian day here carries no leap seconds, so it is read as UTC before the TAI offset goes in.
  Time t = julian_day_to_time_utc(jd);
  return time_utc_to_time_tai_x(t);
}

Time julian_day_to_time_monotonic(JulianDay jd) {
  Time t = julian_day_to_time_utc(jd);
  return time_utc_to_time_monotonic_x(t);
}

Time modified_julian_day_to_time_utc(JulianDay mjd) {
  return julian_day_to_time_utc(mjd + tm_mjd_offset);
}
Time modified_julian_day_to_time_tai(JulianDay mjd) {
  return julian_day_to_time_tai(mjd + tm_mjd_offset);
}
Time modified_julian_day_to_time_monotonic(JulianDay mjd) {
  return julian_day_to_time_monotonic(mjd + tm_mjd_offset);
}

Date julian_day_to_date(JulianDay jd, std::int64_t tz_offset) {
  return time_utc_to_date(julian_day_to_time_utc(jd), tz_offset);
}
Date modified_julian_day_to_date(JulianDay mjd, std::int64_t tz_offset) {
  return julian_day_to_date(mjd + tm_mjd_offset, tz_offset);
}

JulianDay current_julian_day() {
  return time_utc_to_julian_day(current_time_tc(time_utc));
}
JulianDay current_modified_julian_day() {
  return time_utc_to_modified_julian_day(current_time_tc(time_utc));
}

}  // namespace core

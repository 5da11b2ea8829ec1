#pragma once
// Calendar queries: week days and week numbers, the current date, two-digit years and
// Julian / modified Julian days of dates and time values with their inverses.  Exact
// (JulianDay) throughout.  Any thread; wrong time types raise TimeError.
#include <cstdint>

#include "core/date.h"
#include "core/time.h"

namespace core {

// MJD = JD - 4800001/2.
inline const JulianDay tm_mjd_offset = JulianDay{2'400'000, JulianDay::ns_per_day / 2};

std::int64_t tm_week_day(std::int64_t day, std::int64_t month, std::int64_t year);  // 0 = Sunday
inline std::int64_t date_week_day(const Date& d) {
  return tm_week_day(d.day, d.month, d.year);
}
std::int64_t tm_days_before_first_week(const Date& d, std::int64_t first_weekday);
std::int64_t date_week_number(const Date& d, std::int64_t first_weekday);

// The date of now at tz_offset seconds east of UTC (not the system's zone).
Date current_date(std::int64_t tz_offset = 0);
// A two-digit year as the year within 50 years ahead of the current UTC year or before it.
std::int64_t tm_natural_year(std::int64_t n);

JulianDay date_to_julian_day(const Date& d);
JulianDay date_to_modified_julian_day(const Date& d);
JulianDay time_utc_to_julian_day(const Time& t);
JulianDay time_utc_to_modified_julian_day(const Time& t);
JulianDay time_tai_to_julian_day(const Time& t);
JulianDay time_tai_to_modified_julian_day(const Time& t);
JulianDay time_monotonic_to_julian_day(const Time& t);
JulianDay time_monotonic_to_modified_julian_day(const Time& t);

Time julian_day_to_time_utc(JulianDay jd);
Time julian_day_to_time_tai(JulianDay jd);
Time julian_day_to_time_monotonic(JulianDay jd);
Time modified_julian_day_to_time_utc(JulianDay mjd);
Time modified_julian_day_to_time_tai(JulianDay mjd);
Time modified_julian_day_to_time_monotonic(JulianDay mjd);
Date julian_day_to_date(JulianDay jd, std::int64_t tz_offset = 0);
Date modified_julian_day_to_date(JulianDay mjd, std::int64_t tz_offset = 0);

JulianDay current_julian_day();
JulianDay current_modified_julian_day();

}  // namespace core

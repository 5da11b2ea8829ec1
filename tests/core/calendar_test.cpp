/*
 * Checks calendar arithmetic against known instants: week days and week numbers, conversions
 * between dates, times and Julian days in both directions, the current date, and short years. Day
 * counts are built as exact fractions, so equality needs no tolerance. Tests that depend on the
 * present hold a FixedClock in a local variable, which must exist before the calls that read the
 * time.
 */
#include "core/calendar.h"

#include <gtest/gtest.h>

#include "core/leap_seconds.h"
#include "time_fixtures.h"

namespace core {
namespace {

using testing::FixedClock;
using testing::ScopedTz;
using testing::time_error_of;

JulianDay jd(std::int64_t num, std::int64_t den) {
  return JulianDay::from_fraction(num, den);
}

TEST(Calendar, WeekDays) {
  struct Row {
    std::int64_t day, month, year, week_day;
  };
  // Week days count from 0 for Sunday: 11 June 2017 was a Sunday and 1 January 2000 a Saturday, 6.
  // The last row lies before 1970.
  const Row rows[] = {{1, 1, 2000, 6},  {11, 6, 2017, 0}, {1, 3, 2000, 3},
                      {29, 2, 2024, 4}, {1, 1, 1970, 4},  {31, 12, 1969, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.year) + "-" + std::to_string(r.month));
    EXPECT_EQ(tm_week_day(r.day, r.month, r.year), r.week_day);
  }
  // 1 January 2017 is a Sunday, so weeks starting on Sunday (0) leave no days before the first
  // one, and weeks starting on Monday (1) leave one.
  Date jan1 = make_date(0, 0, 0, 0, 1, 1, 2017, 0);
  EXPECT_EQ(tm_days_before_first_week(jan1, 0), 0);
  EXPECT_EQ(tm_days_before_first_week(jan1, 1), 1);
  EXPECT_EQ(date_week_number(jan1, 0), 0);
  EXPECT_EQ(date_week_number(make_date(0, 0, 0, 0, 7, 1, 2017, 0), 0), 1);
  EXPECT_EQ(date_week_number(make_date(0, 0, 0, 0, 8, 1, 2017, 0), 0), 1);
}

TEST(Calendar, JulianDaysOfDatesAndTimes) {
  Date noon = make_date(0, 0, 0, 12, 1, 1, 2000, 0);
  EXPECT_EQ(date_to_julian_day(noon), jd(2'451'545, 1));
  // Noon at an offset of 3600 s is 11:00 UTC, one 24th of a day before Julian day 2451545.
  Date noon_plus1 = make_date(0, 0, 0, 12, 1, 1, 2000, 3'600);
  EXPECT_EQ(date_to_julian_day(noon_plus1), jd(2'451'545 * 24 - 1, 24));
  EXPECT_EQ(date_to_modified_julian_day(noon), jd(103'089, 2));  // 51544.5

  Time epoch{time_utc, 0, 0};
  EXPECT_EQ(time_utc_to_julian_day(epoch), jd(4'881'175, 2));
  EXPECT_EQ(time_utc_to_modified_julian_day(epoch), jd(40'587, 1));
  // 500000000 ns on top of second -1 is half a second before the epoch, and half a second is
  // 1/172800 of a day.
  EXPECT_EQ(time_utc_to_julian_day(Time{time_utc, 500'000'000, -1}),
            jd(4'881'175, 2) - jd(1, 172'800));
  // A TAI value names the same instant as its UTC conversion, also in the seconds just
  // before a leap second (UTC 2016-12-31 23:59:54 here).
  for (std::int64_t tai_second : {1'483'228'830LL, 1'483'228'837LL, 1'435'708'800LL}) {
    SCOPED_TRACE(tai_second);
    Time tai{time_tai, 0, tai_second};
    EXPECT_EQ(time_tai_to_julian_day(tai), time_utc_to_julian_day(time_tai_to_time_utc(tai)));
  }
  EXPECT_EQ(time_tai_to_julian_day(Time{time_tai, 0, 1'483'228'830}),
            time_utc_to_julian_day(Time{time_utc, 0, 1'483'228'794}));
  // The monotonic value is read on the TAI scale: 1483228837 less 37 leap seconds is 1483228800,
  // midnight UTC on 1 January 2017.
  EXPECT_EQ(time_monotonic_to_modified_julian_day(Time{time_monotonic, 0, 1'483'228'837}),
            jd(57'754, 1));

  TimeError e = time_error_of([] { time_utc_to_julian_day(Time{time_tai, 0, 0}); });
  EXPECT_EQ(e.message(), "time-utc->julian-day");
  EXPECT_EQ(e.type(), "incompatible-time-types");
  EXPECT_EQ(time_error_of([] {
              time_tai_to_julian_day(Time{time_utc, 0, 0});
            }).message(),
            "time-tai->julian-day");
}

TEST(Calendar, BackFromJulianDays) {
  EXPECT_EQ(julian_day_to_time_utc(jd(4'881'175, 2)), (Time{time_utc, 0, 0}));
  // Seconds truncate toward zero and the nanoseconds carry the sign, so -0.5 s comes back as
  // second 0 with -500000000 ns, and -1.5 s as second -1 with the same nanoseconds.
  EXPECT_EQ(julian_day_to_time_utc(jd(4'881'175, 2) - jd(1, 172'800)),
            (Time{time_utc, -500'000'000, 0}));
  EXPECT_EQ(julian_day_to_time_utc(jd(4'881'175, 2) - jd(3, 172'800)),
            (Time{time_utc, -500'000'000, -1}));
  EXPECT_EQ(modified_julian_day_to_date(jd(51'544, 1)), make_date(0, 0, 0, 0, 1, 1, 2000, 0));
  EXPECT_EQ(julian_day_to_date(jd(2'451'545, 1), 3'600), make_date(0, 0, 0, 13, 1, 1, 2000, 3'600));
  EXPECT_EQ(modified_julian_day_to_time_tai(jd(57'754, 1)), (Time{time_tai, 0, 1'483'228'837}));
  EXPECT_EQ(julian_day_to_time_monotonic(jd(4'881'175, 2)), (Time{time_monotonic, 0, 0}));
  // date -> JD -> date round trip at an offset.
  Date d = make_date(123'456'789, 7, 8, 9, 29, 2, 2024, -18'000);
  EXPECT_EQ(julian_day_to_date(date_to_julian_day(d), -18'000), d);
}

TEST(Calendar, CurrentDateIsUtcUnlessAskedOtherwise) {
  ScopedTz tz("Asia/Kolkata");
  FixedClock clock(1'497'216'600);  // 2017-06-11 21:30 UTC, already 12 June in Kolkata
  EXPECT_EQ(current_date(), make_date(0, 0, 30, 21, 11, 6, 2017, 0));
  EXPECT_EQ(current_date(19'800).day, 12);
  // In 48ths of a day, 21:30 is 43 half-hours after midnight; taking off 24 gives 19 after noon,
  // where Julian day 2457916 begins.
  EXPECT_EQ(current_julian_day(), jd(2'457'916 * 48 + 21 * 2 + 1 - 24, 48));
  EXPECT_EQ(current_modified_julian_day(), current_julian_day() - tm_mjd_offset);
}

TEST(Calendar, NaturalYear) {
  FixedClock clock(1'780'000'000);  // 2026
  // From 2026 the window reaches 50 years ahead: 76 becomes 2076, while 77 falls back to 1977.
  // Values of 100 or below 0 come back unchanged.
  EXPECT_EQ(tm_natural_year(17), 2017);
  EXPECT_EQ(tm_natural_year(76), 2076);
  EXPECT_EQ(tm_natural_year(77), 1977);
  EXPECT_EQ(tm_natural_year(100), 100);
  EXPECT_EQ(tm_natural_year(-5), -5);
}

}  // namespace
}  // namespace core

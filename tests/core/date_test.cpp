/*
 * Checks the calendar arithmetic beneath dates: day numbers, conversion between Time and Date,
 * leap seconds, year days and exact day fractions. Most conversions are tested in both directions,
 * so a change to one side must keep its inverse in step. The calendar has no year zero: the day
 * before 1 January of year 1 falls in year -1.
 */
#include "core/date.h"

#include <gtest/gtest.h>

#include "time_fixtures.h"

namespace core {
namespace {

using testing::time_error_of;

TEST(JulianDayNumber, EncodeAndDecode) {
  struct Row {
    std::int64_t day, month, year, jdn;
  };
  // The rows for year 1 and year -1 hold adjacent day numbers, as do 29 February and 1 March 2000,
  // so an error in either boundary shows as a gap.
  const Row rows[] = {
      {1, 1, 1970, 2'440'588},  {1, 1, 2000, 2'451'545}, {1, 3, 2000, 2'451'605},
      {29, 2, 2000, 2'451'604}, {1, 1, 1, 1'721'426},    {31, 12, -1, 1'721'425},
      {24, 11, -4714, 0},  // JD 0 in the proleptic Gregorian calendar
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.year) + "-" + std::to_string(r.month) + "-" +
                 std::to_string(r.day));
    EXPECT_EQ(tm_encode_julian_day_number(r.day, r.month, r.year), r.jdn);
    // The second member is the part of the day in nanoseconds. With zero there, decoding must give
    // second 0, so a whole day number stands for midnight here.
    DecodedDay d = tm_decode_julian_day_number(JulianDay{r.jdn, 0});
    EXPECT_EQ(d.second, 0);
    EXPECT_EQ(d.day, r.day);
    EXPECT_EQ(d.month, r.month);
    EXPECT_EQ(d.year, r.year);
  }
  // Year 0 and year -1 name the same year.
  EXPECT_EQ(tm_encode_julian_day_number(1, 1, 0), tm_encode_julian_day_number(1, 1, -1));
  // 4,881,177 / 2 is 2,440,588.5: day 2,440,588 is 1 January 1970, and the half day is 43,200
  // seconds.
  DecodedDay noon = tm_decode_julian_day_number(JulianDay::from_fraction(4'881'177, 2));
  EXPECT_EQ(noon.second, 43'200);
  EXPECT_EQ(noon.day, 1);
  EXPECT_EQ(tm_time_to_julian_day_number(0, 0), (JulianDay{2'440'588, 0}));
}

TEST(TimeToDate, BreaksDownInstantsAtAnOffset) {
  struct Row {
    std::int64_t second, offset;
    Date expected;
  };
  // The offset is added to the instant before it is split into fields, so second 0 at 19,800 reads
  // 05:30. Second -1 must round down to 23:59:59 of the previous day, not towards zero.
  const Row rows[] = {
      {0, 0, make_date(0, 0, 0, 0, 1, 1, 1970, 0)},
      {-1, 0, make_date(0, 59, 59, 23, 31, 12, 1969, 0)},
      {951'782'400, 0, make_date(0, 0, 0, 0, 29, 2, 2000, 0)},
      {1'700'000'000, 0, make_date(0, 20, 13, 22, 14, 11, 2023, 0)},
      {0, 3'600, make_date(0, 0, 0, 1, 1, 1, 1970, 3'600)},
      {0, -18'000, make_date(0, 0, 0, 19, 31, 12, 1969, -18'000)},
      {0, 19'800, make_date(0, 0, 30, 5, 1, 1, 1970, 19'800)},
      {-62'135'596'800, 0, make_date(0, 0, 0, 0, 1, 1, 1, 0)},  // 0001-01-01
      {-62'135'596'801, 0, make_date(0, 59, 59, 23, 31, 12, -1, 0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.second) + " @" + std::to_string(r.offset));
    Time t{time_utc, 0, r.second};
    Date d = time_utc_to_date(t, r.offset);
    EXPECT_EQ(d, r.expected);
    // The way back needs no offset argument because the Date carries its own.
    EXPECT_EQ(date_to_time_utc(d), t);  // and back
  }
  EXPECT_EQ(time_utc_to_date(Time{time_utc, 42, 0}).nanosecond, 42);
}

TEST(DateToTime, ReadsTheZoneOffset) {
  // 10:15:30 at one hour ahead is 09:15:30 UTC.
  EXPECT_EQ(date_to_time_utc(make_date(0, 30, 15, 10, 5, 3, 2021, 3'600)).second, 1'614'935'730);
  EXPECT_EQ(date_to_time_utc(make_date(0, 0, 0, 0, 1, 1, 1970, 0)), (Time{time_utc, 0, 0}));
  // Out-of-range fields carry: day 32 of January is 1 February.
  EXPECT_EQ(date_to_time_utc(make_date(0, 0, 0, 0, 32, 1, 1970, 0)).second, 31 * 86'400);
  // Midnight UTC is 1,483,228,800, and the monotonic value lies 37 leap-adjusted seconds above it.
  EXPECT_EQ(date_to_time_monotonic(make_date(0, 0, 0, 0, 1, 1, 2017, 0)),
            (Time{time_monotonic, 0, 1'483'228'837}));
}

TEST(TaiDate, LeapSecondShowsAsSecondSixty) {
  // Three consecutive TAI seconds read 59, 60 and then 0 of the next day. Second 60 must survive
  // in the Date, since converting back relies on it to tell 1,483,228,836 from the midnight that
  // follows.
  Date leap = time_tai_to_date(Time{time_tai, 0, 1'483'228'836});
  EXPECT_EQ(leap, make_date(0, 60, 59, 23, 31, 12, 2016, 0));
  EXPECT_EQ(time_tai_to_date(Time{time_tai, 0, 1'483'228'837}),
            make_date(0, 0, 0, 0, 1, 1, 2017, 0));
  EXPECT_EQ(time_tai_to_date(Time{time_tai, 0, 1'483'228'835}),
            make_date(0, 59, 59, 23, 31, 12, 2016, 0));
  EXPECT_EQ(date_to_time_tai(leap), (Time{time_tai, 0, 1'483'228'836}));
  EXPECT_EQ(date_to_time_tai(make_date(0, 0, 0, 0, 1, 1, 2017, 0)),
            (Time{time_tai, 0, 1'483'228'837}));
}

TEST(TimeToDate, WrongTypeRaises) {
  Time tai{time_tai, 0, 0};
  TimeError e = time_error_of([&] { time_utc_to_date(tai); });
  EXPECT_EQ(e.message(), "time->date");
  EXPECT_EQ(e.type(), "incompatible-time-types");
  EXPECT_EQ(time_error_of([&] { time_monotonic_to_date(tai); }).message(), "time->date");
}

TEST(Years, LeapYearsAndYearDays) {
  struct LeapRow {
    std::int64_t year;
    bool leap;
  };
  // Century years need divisibility by 400, and the rule is applied to negative years by their own
  // number.
  for (auto [year, leap] : {LeapRow{2000, true}, LeapRow{1900, false}, LeapRow{2024, true},
                            LeapRow{2023, false}, LeapRow{-4, true}, LeapRow{-100, false}}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(tm_leap_year_p(year), leap);
  }
  // 31 + 29 + 1 = 61 in a leap year, one less in 2023.
  EXPECT_EQ(tm_year_day(1, 3, 2024), 61);
  EXPECT_EQ(tm_year_day(1, 3, 2023), 60);
  EXPECT_EQ(tm_year_day(31, 12, 2023), 365);
  EXPECT_EQ(date_year_day(make_date(0, 0, 0, 0, 31, 12, 2024, 0)), 366);
  TimeError e = time_error_of([] { tm_year_day(1, 13, 2023); });
  EXPECT_EQ(e.message(), "date-year-day");
  EXPECT_EQ(e.type(), "invalid-month-specification");
  EXPECT_EQ(e.value(), "13");
}

TEST(FractionText, DigitsAfterThePoint) {
  EXPECT_EQ(tm_fractional_part(5.0), "0");
  EXPECT_EQ(tm_fractional_part(2.0), "0");
  EXPECT_EQ(tm_fractional_part(1.25), "25");
  // The two-argument form takes a numerator and a denominator.
  EXPECT_EQ(tm_fractional_part(1, 4), "25");
  EXPECT_EQ(tm_fractional_part(5, 1), "0");
  EXPECT_EQ(tm_fractional_part(1e-9), "000000001");  // never exponent notation
  EXPECT_EQ(tm_char_pos('.', "12.5", 0, 4), 2u);
  EXPECT_EQ(tm_char_pos('x', "12.5", 0, 4), std::nullopt);
  // The end index is exclusive: the 5 sits at index 3, just outside the range.
  EXPECT_EQ(tm_char_pos('5', "12.5", 0, 3), std::nullopt);
}

TEST(JulianDayValue, FractionsAreExact) {
  EXPECT_EQ(JulianDay::from_fraction(4'881'175, 2), tm_tai_epoch_in_jd);
  // The day part rounds down and the remainder stays non-negative, so -1/2 is day -1 plus half a
  // day.
  EXPECT_EQ(JulianDay::from_fraction(-1, 2), (JulianDay{-1, JulianDay::ns_per_day / 2}));
  // A seventh of a day is not a whole number of nanoseconds, so it raises instead of rounding.
  EXPECT_THROW(JulianDay::from_fraction(1, 7), std::domain_error);
  EXPECT_DOUBLE_EQ(tm_tai_epoch_in_jd.to_double(), 2'440'587.5);
}

}  // namespace
}  // namespace core

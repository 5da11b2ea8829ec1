/*
 * Checks the text that date_to_string builds from a Date and a format, mostly by changing fields
 * of one base date and comparing whole strings. Later tests call the padding, digit and lookup
 * helpers directly. The failure cases capture the raised TimeError and compare its texts, so
 * changing an error string breaks them just as changing the output does.
 */
#include "core/date_format.h"

#include <gtest/gtest.h>

#include "time_fixtures.h"

namespace core {
namespace {

using testing::time_error_of;

// 2017-06-11 14:00:36 UTC, a Sunday.
Date sample() {
  // The arguments run nanosecond, second, minute, hour, day, month, year, then the zone offset in
  // seconds.
  return make_date(0, 36, 0, 14, 11, 6, 2017, 0);
}

// The date is taken by value, so a row changes its own copy. Fields are assigned directly, which
// lets a row hold an hour such as 123.
Date with(Date d, auto change) {
  change(d);
  return d;
}

TEST(DateFormat, Directives) {
  struct Row {
    Date date;
    const char* format;
    const char* expected;
  };
  // A row's date is a wall-clock reading plus its offset. Setting the offset to 3600 without
  // moving the hour therefore names an instant one hour earlier, and ~s drops from 1497189636 to
  // 1497186036. The ~j value 162 is 151 days for January to May plus 11.
  const Row rows[] = {
      {sample(), "~c", "Sun Jun 11 14:00:36Z 2017"},
      {sample(), "~a ~A ~b ~B ~h", "Sun Sunday Jun June Jun"},
      {sample(), "~1T~3 ~D ~x ~X ~T", "2017-06-11T14:00:36 06/11/17 06/11/17 14:00:36 14:00:36"},
      {sample(), "~4|~5|~2", "2017-06-11T14:00:36Z|2017-06-11T14:00:36|14:00:36Z"},
      {sample(), "~s ~w ~j ~U ~W ~V", "1497189636 0 162 23 24 23"},
      {with(sample(), [](Date& d) { d.hour = 9; }), "~H|~_H|~-H|~k|~l", "09| 9|9|09| 9"},
      {with(sample(), [](Date& d) { d.day = 9; }), "~d|~-d|~_d|~e", "09|09|09| 9"},
      {with(sample(), [](Date& d) { d.hour = 0; }), "~I ~l ~p ~r", "12  0 AM 12:00:36 AM"},
      {with(sample(), [](Date& d) { d.hour = 12; }), "~I ~p", "12 PM"},
      {with(sample(), [](Date& d) { d.hour = 13; }), "~I ~p", "01 PM"},
      {with(sample(), [](Date& d) { d.hour = 11; }), "~p", "AM"},
      {with(sample(), [](Date& d) { d.hour = 123; }), "~H", "123"},
      {with(sample(), [](Date& d) { d.year = 2005; }), "~y", "05"},
      {with(sample(), [](Date& d) { d.year = -1999; }), "~y ~Y", "99 -1999"},
      {with(sample(), [](Date& d) { d.second = 5; }), "~f", "05"},
      {with(sample(),
            [](Date& d) {
              d.second = 5;
              // Half a second prints as .5 because trailing zeros are dropped.
              d.nanosecond = 500'000'000;
            }),
       "~f", "05.5"},
      {with(sample(),
            [](Date& d) {
              d.second = 5;
              d.nanosecond = 123'456'789;
            }),
       "~f", "05.123456789"},
      {with(sample(),
            [](Date& d) {
              d.second = 5;
              // One nanosecond must keep its eight leading zeros, or it would read as a tenth of a
              // second.
              d.nanosecond = 1;
            }),
       "~f", "05.000000001"},
      {sample(), "~N", "000000000"},
      {with(sample(), [](Date& d) { d.nanosecond = 42; }), "~-N|~_N", "42|       42"},
      {with(sample(), [](Date& d) { d.zone_offset = -16'200; }), "~z", "-0430"},
      {with(sample(), [](Date& d) { d.zone_offset = 3'600; }), "~z ~s", "+0100 1497186036"},
      {with(sample(), [](Date& d) { d.zone_offset = 19'800; }), "~z", "+0530"},
      {sample(), "[~Z]", "[]"},
      {with(sample(),
            [](Date& d) {
              // 1 February is 31 + 1 = 32, padded to three digits.
              d.day = 1;
              d.month = 2;
            }),
       "~j", "032"},
      {sample(), "~~ abc~n~t", "~ abc\n\t"},
      {sample(), "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.format);
    EXPECT_EQ(date_to_string(r.date, r.format), r.expected);
  }
  EXPECT_EQ(date_to_string(sample()), "Sun Jun 11 14:00:36Z 2017");
}

TEST(DateFormat, WeekNumbersAroundNewYear) {
  // 2017 begins on a Sunday: no days before the first Sunday, one before the first Monday.
  // The numbers step up on the day before the week's first day (pinned behaviour).
  struct Row {
    std::int64_t day;
    const char* expected;  // ~U ~W ~V
  };
  // Day 7 is a Saturday and day 8 a Sunday. ~U has stepped by the 7th, while ~W and ~V step
  // between the 7th and the 8th.
  const Row rows[] = {{1, "00 01 00"}, {2, "00 01 00"}, {7, "01 01 00"}, {8, "01 02 01"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.day);
    EXPECT_EQ(date_to_string(make_date(0, 0, 0, 0, r.day, 1, 2017, 0), "~U ~W ~V"), r.expected);
  }
}

TEST(DateFormat, Padding) {
  // The minus sign counts towards the width and the padding goes in front of it.
  EXPECT_EQ(tm_padding(-5, '0', 3), "0-5");
  EXPECT_EQ(tm_padding(7, std::nullopt, 3), "7");
  EXPECT_EQ(tm_padding(1234, '0', 3), "1234");
  // The sign is dropped before the digits are taken: 1999 leaves 99.
  EXPECT_EQ(tm_last_n_digits(-1999, 2), 99);
  EXPECT_EQ(tm_locale_am_pm(11), "AM");
  EXPECT_EQ(tm_get_formatter('q'), nullptr);
  EXPECT_NE(tm_get_formatter('Y'), nullptr);
}

TEST(DateFormat, BadFormatsRaise) {
  for (const char* format : {"~", "~q", "~-", "~_", "abc ~_q", "~-~"}) {
    SCOPED_TRACE(format);
    std::string_view f(format);
    if (f == "~-~") {  // "~" is a directive, so this is fine
      EXPECT_EQ(date_to_string(sample(), f), "~");
      continue;
    }
    TimeError e = time_error_of([&] { date_to_string(sample(), f); });
    EXPECT_EQ(e.message(), "tm:date-printer");
    EXPECT_EQ(e.type(), "bad-date-format-string");
    // The error carries the whole format, so "abc ~_q" comes back with its valid prefix.
    EXPECT_EQ(e.value(), format);
  }
  // A month outside 1-12 has no name.
  Date bad = with(sample(), [](Date& d) { d.month = 13; });
  EXPECT_EQ(time_error_of([&] { date_to_string(bad, "~b"); }).type(),
            "invalid-month-specification");
}

}  // namespace
}  // namespace core

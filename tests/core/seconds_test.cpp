/*
 * Checks the conversion between seconds since the Unix epoch and text, in both directions. With a
 * zone argument the result does not depend on the machine's zone; without one the local zone
 * applies, so those tests choose it through ScopedTz. Some also set the current time with
 * FixedClock, to show that the offset belongs to the instant or wall time being converted and not
 * to now. A round trip over several zones ties the two directions together.
 */
#include "core/seconds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/date.h"
#include "time_fixtures.h"

namespace core {
namespace {

using testing::FixedClock;
using testing::ScopedTz;
using testing::time_error_of;

// One instant in summer and one in winter, so that a zone with daylight saving time has a
// different offset for each.
constexpr double build_epoch = 1'497'189'636;  // 2017-06-11 14:00:36 UTC
constexpr double january = 1'484'000'000;      // 2017-01-09 22:13:20 UTC

TEST(SecondsToString, AtAGivenZone) {
  struct Row {
    double secs;
    const char* fmt;
    // Hours east of UTC. Fractions are allowed: 5.5 moves 14:00 to 19:30 and is written by %z as
    // +0530.
    double zone;
    const char* expected;
  };
  // Fractions of a second are cut downward, not rounded: 59.9999999 prints second 59, and -0.5
  // prints 23:59:59 of the day before the epoch, where cutting toward zero would give 00:00:00.
  const Row rows[] = {
      {build_epoch, "%Y-%m-%d %H:%M:%S", 0, "2017-06-11 14:00:36"},
      {build_epoch, "%Y-%m-%d %H:%M:%S", 2, "2017-06-11 16:00:36"},
      {build_epoch, "%Y%m%d_%H%M%S", 0, "20170611_140036"},
      {build_epoch, "%Y-%m-%d %T", 0, "2017-06-11 14:00:36"},
      {build_epoch, "%H:%M %z", 5.5, "19:30 +0530"},
      {build_epoch, "%H:%M %z", -4, "10:00 -0400"},
      {build_epoch, "%z", 0, "Z"},
      {build_epoch, "%s", 2, "1497189636"},  // the instant, not the shifted count
      {build_epoch, "%I:%M:%S %p|%m/%d/%Y ", 0, "02:00:36 PM|06/11/2017 "},
      {build_epoch + 0.25, "%S.%N|%f", 0, "36.250000000|36.25"},
      {59.9999999, "%S", 0, "59"},
      {-0.5, "%Y-%m-%d %T", 0, "1969-12-31 23:59:59"},
      {0, "100%%", 0, "100~"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.fmt) + " @" + std::to_string(r.zone));
    EXPECT_EQ(seconds_to_string(r.secs, r.fmt, r.zone), r.expected);
  }
}

TEST(SecondsToString, LocalZoneUsesTheOffsetAtThatInstant) {
  struct Row {
    const char* zone;
    double secs;
    const char* expected;  // "%Y-%m-%d %T %z"
  };
  // The two Berlin rows one second apart lie on either side of the spring change, where 01:59:59
  // is followed by 03:00:00. Dublin prints Z in January because its offset is zero then, and +0100
  // in June.
  const Row rows[] = {
      {"UTC", build_epoch, "2017-06-11 14:00:36 Z"},
      {"Europe/Berlin", build_epoch, "2017-06-11 16:00:36 +0200"},
      {"Europe/Berlin", january, "2017-01-09 23:13:20 +0100"},
      {"Europe/Berlin", 1'490'489'999, "2017-03-26 01:59:59 +0100"},  // spring forward
      {"Europe/Berlin", 1'490'490'000, "2017-03-26 03:00:00 +0200"},
      {"Asia/Kolkata", build_epoch, "2017-06-11 19:30:36 +0530"},
      {"America/New_York", build_epoch, "2017-06-11 10:00:36 -0400"},
      {"America/New_York", january, "2017-01-09 17:13:20 -0500"},
      {"Europe/Dublin", build_epoch, "2017-06-11 15:00:36 +0100"},
      {"Europe/Dublin", january, "2017-01-09 22:13:20 Z"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.zone) + " " + std::to_string(r.secs));
    ScopedTz tz(r.zone);
    // "Now" lies in the other half of the year: the offset must not come from today.
    FixedClock clock(r.secs == build_epoch ? 1'484'000'000 : 1'497'189'636);
    EXPECT_EQ(seconds_to_string(r.secs, "%Y-%m-%d %T %z"), r.expected);
  }
}

TEST(SecondsToString, LogPatternsInLocalTime) {
  ScopedTz tz("Asia/Kolkata");
  EXPECT_EQ(seconds_to_string(build_epoch, "%Y%m%d_%H%M%S"), "20170611_193036");
  EXPECT_EQ(seconds_to_string(build_epoch, "%Y-%m-%d %T"), "2017-06-11 19:30:36");
  EXPECT_EQ(seconds_to_timestamp(build_epoch), "170611-193036");
  // The count is printed as it stands, without the shift of 5 h 30 min that the calls above apply.
  EXPECT_EQ(localseconds_to_string(build_epoch, "%T"), "14:00:36");
  // std::chrono::seconds takes no double, so the value of build_epoch is written again as an
  // integer.
  SystemTime tp{std::chrono::seconds(1'497'189'636)};
  EXPECT_EQ(time_to_string(tp, "%H:%M"), "19:30");
  EXPECT_EQ(time_to_timestamp(tp), "170611-193036");
}

TEST(SecondsToString, ElapsedDropsWholeDays) {
  ScopedTz tz("America/New_York");  // ignored: elapsed times are not shifted
  EXPECT_EQ(secondselapsed_to_string(3725), "01:02:05");
  // 90061 is 86400 + 3661: the whole day is dropped and 1 h 1 min 1 s remains.
  EXPECT_EQ(secondselapsed_to_string(90061), "01:01:01");
  EXPECT_EQ(secondselapsed_to_string(59.999), "00:00:59");
  EXPECT_EQ(secondselapsed_to_string(125, "%M:%S"), "02:05");
}

TEST(SecondsToString, RejectsUnusableInput) {
  EXPECT_THROW(seconds_to_string(std::nan(""), "%T", 0.0), std::domain_error);
  EXPECT_THROW(seconds_to_string(1e300, "%T", 0.0), std::domain_error);
  // The calendar breakdown holds from the day of Julian day 0 on; earlier instants would
  // print as nonsense ("-7537--6--11 -5:-20:00").
  EXPECT_EQ(seconds_to_string(-210'866'803'200.0, "%Y-%m-%d %T", 0.0), "-4714-11-24 00:00:00");
  // One second before the earliest instant that is accepted.
  EXPECT_THROW(seconds_to_string(-210'866'803'201.0, "%Y-%m-%d %T", 0.0), std::domain_error);
  EXPECT_THROW(seconds_to_string(-3e11, "%Y", 0.0), std::domain_error);
  // The limit holds for the shifted count: the instant accepted at zone 0 falls an hour below it
  // at zone -1.
  EXPECT_THROW(seconds_to_string(-210'866'803'200.0, "%Y", -1.0), std::domain_error);
  EXPECT_EQ(time_error_of([] { seconds_to_string(0, "%q", 0.0); }).type(),
            "bad-date-format-string");
}

TEST(StringToSeconds, AtAGivenZone) {
  struct Row {
    const char* text;
    const char* fmt;
    // The zone the text is written in. It is subtracted on reading, so zone 2 gives build_epoch -
    // 7200, which is 1497182436.
    double zone;
    double expected;
  };
  // Fields that the format lacks take the start of year 0, so "14:00" alone gives a large negative
  // count. Leading zeros may be missing: "9:5:00" is 09:05:00, and with PM it is 21:05:00.
  const Row rows[] = {
      {"2017-06-11 14:00:36", "%Y-%m-%d %H:%M:%S", 0, build_epoch},
      {"2017-06-11 14:00:36", "%Y-%m-%d %H:%M:%S", 2, 1'497'182'436},
      {"2017-06-11 14:00:36", "%Y-%m-%d %H:%M:%S", 5.5, build_epoch - 19'800},
      // A zone in the text is used instead of the argument.
      {"2017-06-11 14:00:36+0200", "%Y-%m-%d %H:%M:%S%z", 5, 1'497'182'436},
      {"2017-06-11 14:00:36Z", "%Y-%m-%d %H:%M:%S%z", -4, build_epoch},
      {"14:00", "%H:%M", 0, -62'167'219'200.0 + 14 * 3600},  // 1 January of year 0
      {"1/1/1970 9:5:00", "%m/%d/%Y %H:%M:%S", 0, 9 * 3600 + 300},
      {"1/1/1970 9:5:00 PM", "%m/%d/%Y %I:%M:%S %p", 0, 21 * 3600 + 300},
      {"6/11/2017 00:00:00", "%m/%d/%Y %H:%M:%S", 0, 1'497'139'200},
      {"2017-06-11 14:00:36.25", "%Y-%m-%d %H:%M:%S.%N", 0, build_epoch + 0.25},
      // Around a leap second both lookups used to disagree by one second.
      {"2017-01-01 00:00:10", "%Y-%m-%d %H:%M:%S", 1, 1'483'225'210},
      {"2016-12-31 23:59:59", "%Y-%m-%d %H:%M:%S", 0, 1'483'228'799},
      {"2017-01-01 00:00:00", "%Y-%m-%d %H:%M:%S", 0, 1'483'228'800},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " @" + std::to_string(r.zone));
    // Near 1.5e9 this comparison tolerates less than a microsecond, so a wrong offset or a lost
    // quarter second still fails.
    EXPECT_DOUBLE_EQ(string_to_seconds(r.text, r.fmt, r.zone), r.expected);
  }
  // %T can be used for writing, as in the tests above, but is rejected for reading.
  TimeError e = time_error_of([] { string_to_seconds("14:00:36", "%T", 0.0); });
  EXPECT_EQ(e.type(), "bad-date-format-string");
}

TEST(StringToSeconds, LocalZoneUsesTheOffsetOfThatWallTime) {
  struct Row {
    const char* zone;
    const char* text;
    double expected;
  };
  // Midnight in New York at the start of 1970 is 05:00 UTC, hence 18000.
  const Row rows[] = {
      {"UTC", "2017-06-11 14:00:36", build_epoch},
      {"Europe/Berlin", "2017-06-11 16:00:36", build_epoch},
      {"Europe/Berlin", "2017-01-09 23:13:20", january},
      {"Asia/Kolkata", "2017-06-11 19:30:36", build_epoch},
      {"America/New_York", "2017-06-11 10:00:36", build_epoch},
      {"America/New_York", "2017-01-09 17:13:20", january},
      {"America/New_York", "1970-01-01 00:00:00", 18'000},
      {"Europe/Dublin", "2017-06-11 15:00:36", build_epoch},
      {"Europe/Dublin", "2017-01-09 22:13:20", january},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.zone) + " " + r.text);
    ScopedTz tz(r.zone);
    // A June row runs with a January clock; the other rows, the one from 1970 included, run with a
    // June clock.
    FixedClock clock(r.expected == build_epoch ? 1'484'000'000 : 1'497'189'636);
    EXPECT_DOUBLE_EQ(string_to_seconds(r.text, "%Y-%m-%d %H:%M:%S"), r.expected);
  }
}

TEST(StringToSeconds, RepeatedHourReadsLaterAndGapsMoveForwardInEveryZone) {
  // The autumn hour that happens twice reads as its later instant, and a spring wall time
  // that never happens is read at the offset before the change: the same rule on both sides
  // of Greenwich.
  struct Row {
    const char* zone;
    const char* text;
    double expected;
  };
  // In New York 01:30 on 5 November comes first at -0400 (05:30 UTC) and again at -0500 (06:30
  // UTC); the second is expected. 02:30 on 12 March is skipped by the clocks; read at -0500 it is
  // 07:30 UTC, which a clock there shows as 03:30.
  const Row rows[] = {
      {"America/New_York", "2017-11-05 01:30:00", 1'509'863'400},  // 01:30 EST
      {"Europe/Berlin", "2017-10-29 02:30:00", 1'509'240'600},     // 02:30 CET
      {"Europe/Dublin", "2017-10-29 01:30:00", 1'509'240'600},     // 01:30 GMT
      {"America/New_York", "2017-03-12 02:30:00", 1'489'303'800},  // 03:30 EDT
      {"Europe/Berlin", "2017-03-26 02:30:00", 1'490'491'800},     // 03:30 CEST
      {"Europe/Dublin", "2017-03-26 01:30:00", 1'490'491'800},     // 02:30 IST
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.zone) + " " + r.text);
    ScopedTz tz(r.zone);
    EXPECT_DOUBLE_EQ(string_to_seconds(r.text, "%Y-%m-%d %H:%M:%S"), r.expected);
  }
}

TEST(StringToSeconds, RoundTripsThroughTextInEveryZone) {
  // Includes a leap day (2000-02-29), both sides of the European spring and autumn changes of
  // 2017, a fraction before 1970 and the first second of 2100.
  const double instants[] = {0.0,           951'782'400.0, january,       build_epoch + 0.5,
                             1'490'489'999, 1'490'490'000, 1'509'238'799, 1'509'238'800,
                             -86'400.25,    4'102'444'800};
  for (const char* zone :
       {"UTC", "Europe/Berlin", "Asia/Kolkata", "America/New_York", "Europe/Dublin"}) {
    ScopedTz tz(zone);
    for (double t : instants) {
      SCOPED_TRACE(std::string(zone) + " " + std::to_string(t));
      // The offset is written so that the hour repeated at autumn fall-back reads back.
      const char* fmt = "%Y-%m-%d %H:%M:%S.%N%z";
      std::string text = seconds_to_string(t, fmt);
      EXPECT_DOUBLE_EQ(string_to_seconds(text, fmt), t) << text;
      // Without the offset, the hour repeated at the autumn change (2017-10-29 01:00 UTC in
      // Berlin and Dublin) is ambiguous; every other wall time reads back.
      std::string_view z(zone);
      // 1509238799 is the first 02:59:59 of that night in Berlin. Read without an offset it would
      // be taken for the second one, 3600 seconds later, so the plain check below has to leave it
      // out.
      bool repeated = (z == "Europe/Berlin" || z == "Europe/Dublin") &&
                      (t == 1'509'238'799 || t == 1'509'238'800);
      if (repeated) continue;
      const char* plain = "%Y-%m-%d %H:%M:%S";
      // The plain format drops the fraction, and the value comes back floored: build_epoch + 0.5
      // as build_epoch, and -86400.25 as -86401.
      EXPECT_DOUBLE_EQ(string_to_seconds(seconds_to_string(t, plain), plain), std::floor(t));
    }
  }
}

TEST(StringToSeconds, TildifyAndCurrentTime) {
  // Each % turns into ~ and a ~ already present stays, so "%%~" becomes three of them.
  EXPECT_EQ(tm_tildify("%Y-%m %%~"), "~Y-~m ~~~");
  // The second argument counts nanoseconds: 250000000 of them are the .25 expected below.
  FixedClock clock(100, 250'000'000);
  EXPECT_DOUBLE_EQ(current_time_seconds(), 100.25);
}

}  // namespace
}  // namespace core

/*
 * Checks the time library against hand-worked values: comparison, duration arithmetic, nanosecond
 * conversion, error texts, clock reading and zone offsets. An instant or duration is a type, a
 * second count and a nanosecond part, and negative values in arithmetic are floored, so the sign
 * sits in the seconds while the nanoseconds stay from 0 up. The clock and zone tests replace
 * process-wide state, the wall clock and TZ, and must put it back before the next test reads the
 * time.
 */
#include "core/time.h"

#include <gtest/gtest.h>

#include "core/date.h"
#include "time_fixtures.h"

namespace core {
namespace {

using testing::FixedClock;
using testing::ScopedTz;
using testing::time_error_of;

// Takes seconds first, the reverse of Time's own field order, so that the tables below read as
// seconds and then nanoseconds.
Time utc(std::int64_t s, std::int64_t ns) {
  return Time{time_utc, ns, s};
}
Time dur(std::int64_t s, std::int64_t ns) {
  return Time{time_duration, ns, s};
}

TEST(TimeCompare, OrdersBySecondThenNanosecond) {
  struct Row {
    Time a, b;
    bool eq, lt, gt, le, ge;
  };
  // In the last row -2 s plus 999,999,999 ns is -1.000000001 s, one nanosecond before -1 s, so the
  // first value is the greater. Comparing the nanosecond parts first would get this wrong.
  const Row rows[] = {
      {utc(5, 100), utc(5, 200), false, true, false, true, false},
      {utc(5, 200), utc(5, 100), false, false, true, false, true},
      {utc(5, 100), utc(5, 100), true, false, false, true, true},
      {utc(4, 900), utc(5, 0), false, true, false, true, false},
      {utc(-1, 0), utc(-2, 999'999'999), false, false, true, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(time_to_text(r.a) + " vs " + time_to_text(r.b));
    EXPECT_EQ(time_eq_p(r.a, r.b), r.eq);
    EXPECT_EQ(time_lt_p(r.a, r.b), r.lt);
    EXPECT_EQ(time_gt_p(r.a, r.b), r.gt);
    EXPECT_EQ(time_le_p(r.a, r.b), r.le);
    EXPECT_EQ(time_ge_p(r.a, r.b), r.ge);
  }
}

TEST(TimeCompare, DifferentTypesRaiseUnderTheComparisonsName) {
  Time tai{time_tai, 0, 5};
  // Both times hold 5 s, so the clash of types alone causes the error. It must be raised even
  // though the numbers could be compared.
  TimeError e = time_error_of([&] { time_lt_p(utc(5, 0), tai); });
  EXPECT_EQ(e.message(), "time<?");
  EXPECT_EQ(e.parameters(),
            (std::vector<std::string>{"TIME-ERROR type ~S", "incompatible-time-types"}));
  EXPECT_EQ(time_error_of([&] { time_ge_p(utc(5, 0), tai); }).message(), "time>=?");
}

TEST(TimeDifference, KeepsTheSignSoAddingItBackGivesTheInstant) {
  struct Row {
    Time t1, t2, expected;
  };
  // The floored form borrows a second when the nanoseconds go below zero. In the last row -3 - 4 =
  // -7 s and 100 - 200 = -100 ns, which becomes -8 s and 999,999,900 ns.
  const Row rows[] = {
      {utc(7, 7), utc(7, 7), dur(0, 0)},
      {utc(11, 500'000'000), utc(10, 0), dur(1, 500'000'000)},
      {utc(10, 0), utc(11, 500'000'000), dur(-2, 500'000'000)},  // -1.5 s
      {utc(0, 0), utc(0, 500'000'000), dur(-1, 500'000'000)},    // -0.5 s
      {utc(-3, 100), utc(4, 200), dur(-8, 999'999'900)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(time_to_text(r.t1) + " - " + time_to_text(r.t2));
    Time d = time_difference(r.t1, r.t2);
    EXPECT_EQ(d, r.expected);
    // Adding back must carry for negative durations too: 11.5 s plus (-2 s, 500,000,000 ns) gives
    // 9 s and 1,000,000,000 ns, which normalises to 10 s.
    EXPECT_EQ(add_duration(r.t2, d), r.t1);
    EXPECT_EQ(subtract_duration(r.t1, d), r.t2);
  }
}

TEST(TimeDifference, BangFormStoresIntoTheFirstArgument) {
  Time a = utc(10, 0);
  // The in-place form changes the type as well as the numbers: a goes in as a UTC instant and
  // comes out as the duration 10 - 4.25 = 5.75 s.
  Time& r = time_difference_x(a, utc(4, 250'000'000));
  EXPECT_EQ(&r, &a);
  EXPECT_EQ(a, dur(5, 750'000'000));
  TimeError e = time_error_of([&] { time_difference(utc(1, 0), Time{time_tai, 0, 1}); });
  EXPECT_EQ(e.message(), "time-difference");
  EXPECT_EQ(e.type(), "incompatible-time-types");
}

TEST(TimeDuration, AddsAndSubtractsWithCarry) {
  // 900,000,000 + 200,000,000 ns passes one second, so 1 is carried. The next line borrows
  // instead: 100,000,000 - 200,000,000 ns is negative and takes a second from 10.
  EXPECT_EQ(add_duration(utc(10, 900'000'000), dur(0, 200'000'000)), utc(11, 100'000'000));
  EXPECT_EQ(subtract_duration(utc(10, 100'000'000), dur(0, 200'000'000)), utc(9, 900'000'000));
  EXPECT_EQ(add_duration(utc(10, 0), dur(-1, 0)), utc(9, 0));
  Time t = utc(1, 0);
  EXPECT_EQ(&add_duration_x(t, dur(2, 5)), &t);
  EXPECT_EQ(t, utc(3, 5));
  EXPECT_EQ(&subtract_duration_x(t, dur(0, 6)), &t);
  EXPECT_EQ(t, utc(2, 999'999'999));
}

TEST(TimeDuration, RejectsAnInstantAndLeavesArgumentsAlone) {
  Time t = utc(10, 0);
  // The second argument has to be a duration. The check comes before the store, so t still holds
  // its old value after the error.
  TimeError e = time_error_of([&] { add_duration_x(t, utc(3, 0)); });
  EXPECT_EQ(e.message(), "add-duration");
  EXPECT_EQ(e.parameters().at(0), "TIME-ERROR type ~S: ~S");
  EXPECT_EQ(e.type(), "not-duration");
  EXPECT_EQ(e.value(), time_to_text(utc(3, 0)));
  EXPECT_EQ(t, utc(10, 0));
  // The subtraction names itself with a tm: prefix while the addition does not, and the texts are
  // compared exactly.
  EXPECT_EQ(time_error_of([&] { subtract_duration(t, utc(3, 0)); }).message(),
            "tm:subtract-duration");
}

TEST(TimeNanoseconds, ConversionsTruncateOrFloorAsDocumented) {
  EXPECT_EQ(tm_time_to_nanoseconds(utc(-2, 500'000'000)), -1'500'000'000);
  // This conversion truncates toward zero, so both parts come out negative: -1 s and -500,000,000
  // ns. The split into values below floors the same number to -2 s and +500,000,000 ns.
  EXPECT_EQ(tm_nanoseconds_to_time(time_utc, -1'500'000'000), utc(-1, -500'000'000));
  NanosecondValues v = tm_nanoseconds_to_values(-1'500'000'000);
  EXPECT_EQ(v.seconds, -2);
  EXPECT_EQ(v.nanoseconds, 500'000'000);
}

TEST(TimeError, TextsFollowTheType) {
  // An unknown error type is not passed through: it becomes the parameter of a message of its own,
  // and the value "v" is dropped.
  auto e1 = time_error_of([] { tm_time_error("x", "no-such-type", "v"); });
  EXPECT_EQ(e1.message(), "x");
  EXPECT_EQ(e1.parameters(),
            (std::vector<std::string>{"TIME-ERROR unsupported error type ~S", "no-such-type"}));
  auto e2 = time_error_of([] { tm_time_error("y", "dates-are-immutable", std::nullopt); });
  EXPECT_EQ(e2.parameters(),
            (std::vector<std::string>{"TIME-ERROR type ~S", "dates-are-immutable"}));
  // The what() text is the message followed by the parameters, joined by spaces, with ~S left
  // unfilled.
  EXPECT_STREQ(e2.what(), "y TIME-ERROR type ~S dates-are-immutable");
  auto e3 = time_error_of([] { tm_current_time_process(); });
  EXPECT_EQ(e3.message(), "Unimplemented");
  EXPECT_TRUE(e3.parameters().empty());
  // Pins the size of the table of error types, so adding or removing one means changing this
  // number too.
  EXPECT_EQ(tm_time_error_types.size(), 8u);
}

TEST(TimeClock, ReadsTheInjectedClock) {
  {
    FixedClock clock(0, 500'000'000);
    EXPECT_EQ(current_seconds(), 0);
    EXPECT_EQ(current_milliseconds(), 500);
    EXPECT_EQ(tm_current_time_utc(), utc(0, 500'000'000));
  }
  {
    FixedClock clock(-1, 250'000'000);  // 0.75 s before the epoch
    EXPECT_EQ(current_seconds(), -1);
    // Milliseconds combine the floored second with its positive fraction: -1 * 1000 + 250 = -750.
    EXPECT_EQ(current_milliseconds(), -750);
    TimeOfDay tod = tm_get_time_of_day();
    EXPECT_EQ(tod.seconds, -1);
    EXPECT_EQ(tod.milliseconds, 250);
  }
  // Both fixed clocks have gone out of scope, so this reads the real one. Its result is cut to
  // whole milliseconds, hence the remainder of 0.
  Time real = tm_current_time_utc();
  EXPECT_EQ(real.nanosecond % 1'000'000, 0);
  EXPECT_LT(real.nanosecond, 1'000'000'000);
  EXPECT_GT(real.second, 1'600'000'000);
}

TEST(TimeClock, SecondsAndMillisecondsComeFromOneReading) {
  // A clock that ticks across a second boundary between two readings.
  int calls = 0;
  // Two separate readings could pair second 100 with the milliseconds of second 101 and be almost
  // a second off. One reading gives 100 s and 999,900,000 ns, cut to 999 ms.
  set_wall_clock([&] {
    return calls++ % 2 == 0 ? ClockReading{100, 999'900'000} : ClockReading{101, 100'000};
  });
  Time t = tm_current_time_utc();
  // The clock refers to the local variable calls, so it has to be removed before this test
  // returns.
  set_wall_clock({});
  EXPECT_EQ(t, utc(100, 999'000'000));
}

TEST(TimeClock, ResolutionAndMsTime) {
  EXPECT_EQ(time_resolution(), 10000);
  EXPECT_EQ(time_resolution(time_process), 10000);
  // A duration is a time type but not a clock, so it has no resolution to report.
  TimeError e = time_error_of([] { time_resolution(time_duration); });
  EXPECT_EQ(e.message(), "time-resolution");
  EXPECT_EQ(e.type(), "invalid-clock-type");
  EXPECT_EQ(e.value(), "time-duration");
  // 12,345 ms splits into 12 s and 345 ms, stored as 345,000,000 ns.
  EXPECT_EQ(tm_current_time_ms_time(time_monotonic, [] { return std::int64_t{12'345}; }),
            (Time{time_monotonic, 345'000'000, 12}));
}

TEST(TimezoneHours, IsTheZonesTrueOffsetNow) {
  struct Row {
    const char* zone;
    std::int64_t now;
    double hours;
  };
  const Row rows[] = {
      {"UTC", 1'497'189'636, 0.0},
      {"Europe/Berlin", 1'497'189'636, 2.0},  // June: CEST
      {"Europe/Berlin", 1'484'000'000, 1.0},  // January: CET
      {"Asia/Kolkata", 1'497'189'636, 5.5},
      {"America/New_York", 1'484'000'000, -5.0},
      {"America/New_York", 1'497'189'636, -4.0},
      // Irish time is +1 in summer and +0 in winter, with the zone rules marking winter as
      // the daylight-saving period: "standard + 1 h when DST is set" would say 2.0.
      {"Europe/Dublin", 1'484'000'000, 0.0},
      {"Europe/Dublin", 1'497'189'636, 1.0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.zone) + " at " + std::to_string(r.now));
    // Zone and clock are set per row and undone at its end. The named zones need the system's zone
    // database.
    ScopedTz tz(r.zone);
    FixedClock clock(r.now);
    EXPECT_DOUBLE_EQ(timezone_hours(), r.hours);
    // Passing the same instant explicitly must agree with the version that reads the clock.
    EXPECT_DOUBLE_EQ(timezone_hours_at(static_cast<double>(r.now)), r.hours);
  }
}

TEST(TimeRecords, MakeDateKeepsItsArgumentsInOrder) {
  // Distinct numbers make a swapped pair of arguments show up. Nanoseconds come before seconds
  // here, and in make_srfi19_time as well.
  Date d = make_date(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(d.nanosecond, 1);
  EXPECT_EQ(d.second, 2);
  EXPECT_EQ(d.minute, 3);
  EXPECT_EQ(d.hour, 4);
  EXPECT_EQ(d.day, 5);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.year, 7);
  EXPECT_EQ(d.zone_offset, 8);
  Time t = make_srfi19_time(time_tai, 9, 10);
  EXPECT_EQ(copy_time(t), (Time{time_tai, 9, 10}));
}

}  // namespace
}  // namespace core

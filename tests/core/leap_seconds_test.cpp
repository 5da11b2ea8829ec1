/*
 * Checks the leap second table, the look-ups and the conversions between the UTC, TAI and
 * monotonic scales that rest on it, and the reader that replaces it from a file. The table in use
 * is shared by the whole process and runs newest first. Tests that read files therefore hold a
 * guard that puts the built-in table back. A failed read must leave the table in use untouched.
 */
#include "core/leap_seconds.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "time_fixtures.h"

namespace core {
namespace {

using testing::time_error_of;

// Restores the built-in table after a test that replaces it.
struct LeapTableGuard {
  // A destructor also runs when an ASSERT leaves the test early, so a replaced table cannot leak
  // into later tests.
  ~LeapTableGuard() { tm_leap_second_table() = builtin_leap_second_table(); }
};

TEST(LeapSeconds, BuiltInTableHoldsTheIersList) {
  const auto& t = builtin_leap_second_table();
  // An ASSERT, because front() and back() below need a table that is not empty. Offsets 37 down to
  // 10 make 28 entries.
  ASSERT_EQ(t.size(), 28u);
  EXPECT_EQ(t.front(), (LeapSecond{1'483'228'800, 37}));
  EXPECT_EQ(t.back(), (LeapSecond{63'072'000, 10}));
  for (std::size_t i = 1; i < t.size(); ++i) {
    SCOPED_TRACE(i);
    // The order is strictly newest first, each entry adds one second to the one before it in time,
    // and each starts at midnight UTC, a multiple of 86,400.
    EXPECT_GT(t[i - 1].utc_second, t[i].utc_second);
    EXPECT_EQ(t[i - 1].offset, t[i].offset + 1);
    EXPECT_EQ(t[i].utc_second % 86'400, 0);
  }
}

TEST(LeapSeconds, DeltaLookups) {
  struct Row {
    std::int64_t at, delta, neg_delta;
    bool before_leap;
  };
  // delta takes a UTC second, neg_delta a TAI one. At 1,483,228,836 subtracting 37 gives
  // 1,483,228,799, one short of the 2017 entry, so 36 still applies; one second later 37 does.
  // That last second before the switch is the one before_leap marks.
  const Row rows[] = {
      {63'071'999, 0, 0, false},      {63'072'000, 10, 0, false},
      {63'072'005, 10, 0, false},  // neg: the 1972 pair needs t - 63,072,000 >= 10
      {78'796'800, 11, 10, false},    {1'435'708'835, 36, 35, true},
      {1'483'228'799, 36, 36, false}, {1'483'228'800, 37, 36, false},
      {1'483'228'835, 37, 36, false}, {1'483'228'836, 37, 36, true},
      {1'483'228'837, 37, 37, false}, {1'900'000'000, 37, 37, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.at);
    EXPECT_EQ(tm_leap_second_delta(r.at), r.delta);
    EXPECT_EQ(tm_leap_second_neg_delta(r.at), r.neg_delta);
    EXPECT_EQ(tm_tai_before_leap_second_p(r.at), r.before_leap);
  }
}

TEST(LeapSeconds, ScaleConversionsRoundTrip) {
  // The fields are type, nanoseconds, seconds. The 2017 entry adds 37 seconds and leaves the
  // nanoseconds alone.
  Time u{time_utc, 250'000'000, 1'483'228'800};
  Time t = time_utc_to_time_tai(u);
  EXPECT_EQ(t, (Time{time_tai, 250'000'000, 1'483'228'837}));
  EXPECT_EQ(time_tai_to_time_utc(t), u);
  EXPECT_EQ(u.type, time_utc);  // inputs untouched
  EXPECT_EQ(t.type, time_tai);

  Time m{time_monotonic, 5, 100};
  EXPECT_EQ(time_monotonic_to_time_tai(m), (Time{time_tai, 5, 100}));
  // Second 100 lies long before the first entry in 1972, so the offset is 0 and the number stays
  // the same.
  EXPECT_EQ(time_monotonic_to_time_utc(m), (Time{time_utc, 5, 100}));
  EXPECT_EQ(time_utc_to_time_monotonic(u), (Time{time_monotonic, 250'000'000, 1'483'228'837}));
  EXPECT_EQ(time_tai_to_time_monotonic(t).type, time_monotonic);

  Time x = u;
  // The _x forms change their argument and return a reference to it, which the address comparison
  // proves.
  Time& r = time_utc_to_time_tai_x(x);
  EXPECT_EQ(&r, &x);
  EXPECT_EQ(x, t);
  // The calls from here on work on the same x, and each leaves the type the next one requires, so
  // their order matters.
  EXPECT_EQ(time_tai_to_time_utc_x(x), u);
  EXPECT_EQ(time_utc_to_time_monotonic_x(x).type, time_monotonic);
  EXPECT_EQ(time_monotonic_to_time_utc_x(x), u);
}

TEST(LeapSeconds, WrongScaleRaisesWithTheConversionsName) {
  Time u{time_utc, 0, 5};
  TimeError e = time_error_of([&] { time_tai_to_time_utc(u); });
  EXPECT_EQ(e.message(), "time-tai->time-utc");
  EXPECT_EQ(e.type(), "incompatible-time-types");
  EXPECT_EQ(e.value(), time_to_text(u));
  // The in-place form reports its own name, ending in "!", so the message tells which of the two
  // was called.
  EXPECT_EQ(time_error_of([&] { time_monotonic_to_time_tai_x(u); }).message(),
            "time-monotonic->time-tai!");
}

TEST(LeapSeconds, ClockByType) {
  testing::FixedClock clock(1'483'228'800, 7'000'000);
  EXPECT_EQ(current_time_tc(), (Time{time_utc, 7'000'000, 1'483'228'800}));
  EXPECT_EQ(current_time_tc(time_tai), (Time{time_tai, 7'000'000, 1'483'228'837}));
  EXPECT_EQ(current_time_tc(time_monotonic), (Time{time_monotonic, 7'000'000, 1'483'228'837}));
  // A duration has no clock and is an invalid type, whereas time_thread is a known type that fails
  // with a different message.
  TimeError e = time_error_of([] { current_time_tc(time_duration); });
  EXPECT_EQ(e.message(), "current-time");
  EXPECT_EQ(e.type(), "invalid-clock-type");
  EXPECT_EQ(time_error_of([] { current_time_tc(time_thread); }).message(), "Unimplemented");
}

TEST(LeapSeconds, ReadsATaiUtcFile) {
  LeapTableGuard guard;
  read_leap_second_table(MORROWGAST_SOURCE_DIR "/tests/core/data/tai-utc.dat");
  EXPECT_EQ(tm_leap_second_table(),
            (LeapSecondTable{{1'483'228'800, 37}, {78'796'800, 11}, {63'072'000, 10}}));
  // The replacement is used at once: 1980 now falls under the 1972-07-01 entry.
  EXPECT_EQ(tm_leap_second_delta(315'532'800), 11);

  testing_support::TempDir dir;
  auto two = dir.path() / "two.dat";
  std::ofstream(two)
      << " 1971 JAN  1 =JD 2440952.5  TAI-UTC=   8.9461620 S + (MJD - 39126.) X 0.002592 S\n"
         " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0       S + (MJD - 41317.) X 0.0      S\n";
  // The 1971 row is left out, as its offset is neither whole nor constant. For 1972, (2441317.5 -
  // 2440587.5) days * 86,400 gives 63,072,000.
  EXPECT_EQ(tm_read_tai_utc_data(two.string()), (LeapSecondTable{{63'072'000, 10}}));
}

TEST(LeapSeconds, FailedReadKeepsTheOldTable) {
  LeapTableGuard guard;
  testing_support::TempDir dir;
  auto bad = dir.path() / "bad.dat";
  // The first row is valid and the second is cut off, so installing rows while reading would leave
  // a table with one entry.
  std::ofstream(bad) << " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  10.0 S\n 1973 JAN 1 =JD\n";
  EXPECT_THROW(read_leap_second_table(bad.string()), std::runtime_error);
  EXPECT_THROW(read_leap_second_table((dir.path() / "missing.dat").string()), std::runtime_error);
  EXPECT_EQ(tm_leap_second_table(), builtin_leap_second_table());
}

TEST(LeapSeconds, UnreadableFilesAndOverlongNumbersAreRejected) {
  LeapTableGuard guard;
  testing_support::TempDir dir;
  // With the final 1 this makes 46 decimals, a power of ten far beyond 64 bits. Such a number must
  // be rejected, not wrapped or taken as zero.
  const std::string zeros(45, '0');
  const std::string lines[] = {
      " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  0." + zeros + "1 S\n",
      " 1972 JAN  1 =JD 0." + zeros + "1  TAI-UTC=  10.0 S\n",
      " 1972 JAN  1 =JD 0.00000000000000000000000000001  TAI-UTC=  10.0 S\n",
      " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  99999999999999999999999999 S\n",
      " 1972 JAN  1 =JD 99999999999999999999999.5  TAI-UTC=  10.0 S\n",
  };
  // Shared by both loops, so the file names keep different numbers.
  int n = 0;
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    auto path = dir.path() / ("long" + std::to_string(n++) + ".dat");
    std::ofstream(path) << line;
    EXPECT_THROW(read_leap_second_table(path.string()), std::runtime_error);
  }
  // Dates and offsets near the limits of 64-bit integers would overflow the look-ups.
  const std::string extreme[] = {
      " 1972 JAN  1 =JD 106751991167300.5  TAI-UTC=  10.0 S\n",
      " 1972 JAN  1 =JD -106751991162713.5  TAI-UTC=  10.0 S\n",
      " 1972 JAN  1 =JD 2440587.4  TAI-UTC=  10.0 S\n",
      " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  9223372036854775807 S\n",
      " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  -9223372036854775807 S\n",
      " 1972 JAN  1 =JD 2441317.5  TAI-UTC=  86401 S\n",
  };
  for (const auto& line : extreme) {
    SCOPED_TRACE(line);
    auto path = dir.path() / ("extreme" + std::to_string(n++) + ".dat");
    std::ofstream(path) << line;
    EXPECT_THROW(read_leap_second_table(path.string()), std::runtime_error);
  }
  // A folder opens but cannot be read: that is a failure, not an empty table.
  EXPECT_THROW(read_leap_second_table(dir.path().string()), std::runtime_error);
  EXPECT_EQ(tm_leap_second_table(), builtin_leap_second_table());
}

}  // namespace
}  // namespace core

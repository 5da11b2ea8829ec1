#pragma once
// The leap-second table (TAI - UTC since 1972), the TAI and monotonic clocks and the
// conversions between the UTC, TAI and monotonic scales.  Main thread: the table is one
// global that read_leap_second_table replaces whole.  Wrong input types raise TimeError;
// an unreadable data file raises std::runtime_error and leaves the table unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/time.h"

namespace core {

// From utc_second on, TAI - UTC is offset seconds.
struct LeapSecond {
  std::int64_t utc_second;
  std::int64_t offset;
  friend bool operator==(const LeapSecond&, const LeapSecond&) = default;
};
using LeapSecondTable = std::vector<LeapSecond>;  // newest first

// The table in use: the built-in 28 entries (to 2017-01-01, offset 37) until replaced.
LeapSecondTable& tm_leap_second_table();
const LeapSecondTable& builtin_leap_second_table();

std::int64_t tm_leap_second_delta(std::int64_t utc_second);      // TAI - UTC at a UTC second
std::int64_t tm_leap_second_neg_delta(std::int64_t tai_second);  // offset to subtract from TAI
// True for the TAI second of an inserted leap second (shown as 23:59:60).
bool tm_tai_before_leap_second_p(std::int64_t tai_second);

template <typename Pred, typename List>
bool tm_find(Pred pred, const List& list) {
  return std::any_of(list.begin(), list.end(), pred);
}

// Reads a file in the layout of the tai-utc.dat list: per line the year (token 1), the
// Julian date the offset starts (token 5) and TAI - UTC (token 7); years before 1972 and
// blank lines are skipped.  Throws std::runtime_error for a missing or unreadable file or a
// malformed line; a line whose date lies outside 1970 to 9999 or whose offset exceeds a day
// either way counts as malformed.
LeapSecondTable tm_read_tai_utc_data(const std::string& path);
void read_leap_second_table(const std::string& path);

Time tm_current_time_tai();
Time tm_current_time_monotonic();
Time current_time_tc(TimeType type = time_utc);

Time& tm_time_tai_to_time_utc_x(const Time& in, Time& out, std::string_view caller);
Time& tm_time_utc_to_time_tai_x(const Time& in, Time& out, std::string_view caller);

Time time_tai_to_time_utc(const Time& t);
Time& time_tai_to_time_utc_x(Time& t);
Time time_utc_to_time_tai(const Time& t);
Time& time_utc_to_time_tai_x(Time& t);
Time time_monotonic_to_time_utc(const Time& t);
Time& time_monotonic_to_time_utc_x(Time& t);
Time time_monotonic_to_time_tai(const Time& t);
Time& time_monotonic_to_time_tai_x(Time& t);
Time time_utc_to_time_monotonic(const Time& t);
Time& time_utc_to_time_monotonic_x(Time& t);
Time time_tai_to_time_monotonic(const Time& t);
Time& time_tai_to_time_monotonic_x(Time& t);

}  // namespace core

/*
 * Keeps the table of TAI - UTC offsets and uses it to read clocks and to move times between the
 * UTC, TAI and monotonic scales. The look-ups walk one mutable table from the newest entry down,
 * and read_leap_second_table can replace that table from a file. Two shared conversions do the
 * arithmetic, and the public functions around them check the input type and come in copying and
 * in-place forms. Monotonic times carry the same numbers as TAI, so between those two scales only
 * the type tag changes.
 */
#include "core/leap_seconds.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <stdexcept>

namespace core {

namespace {

constexpr std::int64_t first_leap_utc = 63'072'000;       // 1972-01-01 00:00:00 UTC
constexpr std::int64_t kLastUtcSecond = 253'402'300'799;  // 9999-12-31 23:59:59 UTC

// The order matters: the look-ups return the first entry that fits, so a newer one must come
// before an older one.
LeapSecondTable make_builtin() {
  return {{1483228800, 37}, {1435708800, 36}, {1341100800, 35}, {1230768000, 34}, {1136073600, 33},
          {915148800, 32},  {867715200, 31},  {820454400, 30},  {773020800, 29},  {741484800, 28},
          {709948800, 27},  {662688000, 26},  {631152000, 25},  {567993600, 24},  {489024000, 23},
          {425865600, 22},  {394329600, 21},  {362793600, 20},  {315532800, 19},  {283996800, 18},
          {252460800, 17},  {220924800, 16},  {189302400, 15},  {157766400, 14},  {126230400, 13},
          {94694400, 12},   {78796800, 11},   {63072000, 10}};
}

// A decimal text such as "2441317.5" or "10.0" as numerator / 10^k; false when it is not a
// plain decimal number or has more than 18 digits (so that numerator and denominator stay
// below 10^18 and the arithmetic below cannot overflow).
bool parse_decimal(const std::string& s, __int128& num, __int128& den) {
  num = 0;
  den = 1;
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // Leading zeros count towards the 18 digits as well.
      if (++digits > 18) return false;
      num = num * 10 + (c - '0');
      // Only digits after the point scale den, so "2441317.5" becomes 24413175 / 10.
      if (point) den *= 10;
    } else {
      return false;
    }
  }
  if (neg) num = -num;
  // Rejects an empty text, a lone sign and a lone point.
  return digits > 0;
}

// Whitespace-separated tokens; a parenthesised group is one token.
std::vector<std::string> tokens_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::size_t start = i;
    // Blanks inside the parentheses stay in the token, and nested pairs are counted; a group that
    // is never closed runs to the end of the line.
    if (line[i] == '(') {
      int depth = 0;
      for (; i < line.size(); ++i) {
        if (line[i] == '(') ++depth;
        if (line[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
             line[i] != '(')
        ++i;
    }
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

const LeapSecondTable& builtin_leap_second_table() {
  static const LeapSecondTable table = make_builtin();
  return table;
}

LeapSecondTable& tm_leap_second_table() {
  static LeapSecondTable table = make_builtin();
  return table;
}

// An entry takes effect at its own second: 1483228800 gives 37, while 1483228799 still gives 36
// from the entry below it.
std::int64_t tm_leap_second_delta(std::int64_t utc_second) {
  if (utc_second < first_leap_utc) return 0;
  for (const auto& e : tm_leap_second_table())
    if (e.utc_second <= utc_second) return e.offset;
  return 0;
}

// An entry applies once the TAI second reaches utc_second + offset. With the 2017 entry,
// 1483228837 gives 37 and 1483228836 still gives 36, so both map to UTC 1483228800;
// tm_tai_before_leap_second_p tells the two apart.
std::int64_t tm_leap_second_neg_delta(std::int64_t tai_second) {
  if (tai_second < first_leap_utc) return 0;
  for (const auto& e : tm_leap_second_table())
    if (e.offset <= tai_second - e.utc_second) return e.offset;
  return 0;
}

bool tm_tai_before_leap_second_p(std::int64_t tai_second) {
  // The second just before the new offset starts on the TAI scale, for 2017 1483228800 + 37 - 1 =
  // 1483228836.
  return tm_find([&](const LeapSecond& e) { return tai_second == e.utc_second + e.offset - 1; },
                 tm_leap_second_table());
}

LeapSecondTable tm_read_tai_utc_data(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("read-leap-second-table: cannot open " + path);
  LeapSecondTable result;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto toks = tokens_of(line);
    if (toks.empty()) continue;
    auto bad = [&] {
      return std::runtime_error("read-leap-second-table: bad line " + std::to_string(number) +
                                " in " + path);
    };
    std::int64_t year = 0;
    auto [p, ec] = std::from_chars(toks[0].data(), toks[0].data() + toks[0].size(), year);
    // The year must fill its whole token, and seven tokens are needed because toks[4] and toks[6]
    // are read below. This applies to lines before 1972 too.
    if (ec != std::errc() || p != toks[0].data() + toks[0].size() || toks.size() < 7) throw bad();
    // Skipped before the offset is parsed, since the fractional offsets used before 1972 would
    // fail the whole-number test below.
    if (year < 1972) continue;
    __int128 jn, jd, on, od;
    if (!parse_decimal(toks[4], jn, jd) || !parse_decimal(toks[6], on, od)) throw bad();
    // (jd - 2440587.5) * 86400 = (2 jn - 4881175 jd) * 43200 / jd
    __int128 utc_num = (2 * jn - 4881175 * jd) * 43200;
    // A date that is not a whole second, or an offset that is not a whole number, is refused
    // rather than rounded.
    if (utc_num % jd != 0 || on % od != 0) throw bad();
    const __int128 utc = utc_num / jd, offset = on / od;
    // Entries stay where the look-ups' sums cannot overflow: a UTC second from 1970 to the
    // year 10000 and an offset of at most a day either way.
    if (utc < 0 || utc > kLastUtcSecond || offset < -86'400 || offset > 86'400) throw bad();
    // Inserting at the front turns a file listed oldest first into the newest-first order the
    // look-ups need.
    result.insert(result.begin(),
                  LeapSecond{static_cast<std::int64_t>(utc), static_cast<std::int64_t>(offset)});
  }
  // A file that opened but could not be read (a folder, an I/O error) is not an empty table.
  if (in.bad()) throw std::runtime_error("read-leap-second-table: cannot read " + path);
  return result;
}

void read_leap_second_table(const std::string& path) {
  // The file is parsed in full before the assignment, so an exception leaves the table in use as
  // it was.
  LeapSecondTable t = tm_read_tai_utc_data(path);
  tm_leap_second_table() = std::move(t);
}

Time tm_current_time_tai() {
  TimeOfDay now = tm_get_time_of_day();
  return Time{time_tai, now.milliseconds * 1'000'000,
              now.seconds + tm_leap_second_delta(now.seconds)};
}

// The reading comes from the time of day by way of TAI, not from a separate steady clock, so it
// moves with any change to the time of day.
Time tm_current_time_monotonic() {
  Time t = tm_current_time_tai();
  t.type = time_monotonic;
  return t;
}

Time current_time_tc(TimeType type) {
  switch (type) {
    case TimeType::tai:
      return tm_current_time_tai();
    case TimeType::utc:
      return tm_current_time_utc();
    case TimeType::monotonic:
      return tm_current_time_monotonic();
    case TimeType::thread:
      tm_current_time_thread();
    case TimeType::process:
      tm_current_time_process();
    case TimeType::duration:
      break;
  }
  // Duration names no clock and ends here, as does a value outside the enumerators.
  tm_time_error("current-time", "invalid-clock-type", std::string(time_type_name(type)));
}

Time& tm_time_tai_to_time_utc_x(const Time& in, Time& out, std::string_view caller) {
  if (in.type != time_tai) tm_time_error(caller, "incompatible-time-types", time_to_text(in));
  // Both fields are read before out is written, because the in-place forms pass the same object as
  // in and out.
  std::int64_t s = in.second, n = in.nanosecond;
  out.type = time_utc;
  out.nanosecond = n;
  out.second = s - tm_leap_second_neg_delta(s);
  return out;
}

Time& tm_time_utc_to_time_tai_x(const Time& in, Time& out, std::string_view caller) {
  if (in.type != time_utc) tm_time_error(caller, "incompatible-time-types", time_to_text(in));
  std::int64_t s = in.second, n = in.nanosecond;
  out.type = time_tai;
  out.nanosecond = n;
  out.second = s + tm_leap_second_delta(s);
  return out;
}

namespace {
// In the monotonic forms this is the only check of the caller's type, since they overwrite the tag
// before the shared conversion makes its own test.
void expect(const Time& t, TimeType type, std::string_view caller) {
  if (t.type != type) tm_time_error(caller, "incompatible-time-types", time_to_text(t));
}
}  // namespace

Time time_tai_to_time_utc(const Time& t) {
  expect(t, time_tai, "time-tai->time-utc");
  Time out;
  // The returned reference is to the local out, but the return type is Time, so the caller
  // receives a copy.
  return tm_time_tai_to_time_utc_x(t, out, "time-tai->time-utc");
}
Time& time_tai_to_time_utc_x(Time& t) {
  expect(t, time_tai, "time-tai->time-utc!");
  return tm_time_tai_to_time_utc_x(t, t, "time-tai->time-utc!");
}
Time time_utc_to_time_tai(const Time& t) {
  expect(t, time_utc, "time-utc->time-tai");
  Time out;
  return tm_time_utc_to_time_tai_x(t, out, "time-utc->time-tai");
}
Time& time_utc_to_time_tai_x(Time& t) {
  expect(t, time_utc, "time-utc->time-tai!");
  return tm_time_utc_to_time_tai_x(t, t, "time-utc->time-tai!");
}
Time time_monotonic_to_time_utc(const Time& t) {
  expect(t, time_monotonic, "time-monotonic->time-utc");
  Time c = copy_time(t);
  // The shared conversion accepts only time_tai, so the copy is relabelled first; t itself stays
  // untouched.
  c.type = time_tai;
  return tm_time_tai_to_time_utc_x(c, c, "time-monotonic->time-utc");
}
Time& time_monotonic_to_time_utc_x(Time& t) {
  expect(t, time_monotonic, "time-monotonic->time-utc!");
  // Relabels the caller's object, which the conversion then turns into time_utc.
  t.type = time_tai;
  return tm_time_tai_to_time_utc_x(t, t, "time-monotonic->time-utc!");
}
Time time_monotonic_to_time_tai(const Time& t) {
  expect(t, time_monotonic, "time-monotonic->time-tai");
  Time c = copy_time(t);
  c.type = time_tai;
  return c;
}
Time& time_monotonic_to_time_tai_x(Time& t) {
  expect(t, time_monotonic, "time-monotonic->time-tai!");
  t.type = time_tai;
  return t;
}
Time time_utc_to_time_monotonic(const Time& t) {
  expect(t, time_utc, "time-utc->time-monotonic");
  Time out;
  tm_time_utc_to_time_tai_x(t, out, "time-utc->time-monotonic");
  // Set after the conversion, which itself writes time_tai into out.
  out.type = time_monotonic;
  return out;
}
Time& time_utc_to_time_monotonic_x(Time& t) {
  expect(t, time_utc, "time-utc->time-monotonic!");
  tm_time_utc_to_time_tai_x(t, t, "time-utc->time-monotonic!");
  t.type = time_monotonic;
  return t;
}
Time time_tai_to_time_monotonic(const Time& t) {
  expect(t, time_tai, "time-tai->time-monotonic");
  Time c = copy_time(t);
  c.type = time_monotonic;
  return c;
}
Time& time_tai_to_time_monotonic_x(Time& t) {
  expect(t, time_tai, "time-tai->time-monotonic!");
  t.type = time_monotonic;
  return t;
}

}  // namespace core

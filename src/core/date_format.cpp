/*
 * Renders a date by scanning a format from left to right: ordinary characters are copied, and the
 * character after a tilde is looked up in tm_directives, whose function appends its text to the
 * shared output string. Composite directives call back into tm_date_printer with a format of their
 * own and the same string. Date fields arrive unchecked; a bad month name lookup or an unknown
 * directive raises an error, which leaves whatever was already appended.
 */
#include "core/date_format.h"

#include "core/calendar.h"

namespace core {

namespace {

using Pad = std::optional<char>;

[[noreturn]] void bad_format(std::string_view format) {
  tm_time_error("tm:date-printer", "bad-date-format-string", std::string(format));
}

std::string_view month_name(const Date& d, bool full) {
  if (d.month < 1 || d.month > 12)
    tm_time_error("tm:date-printer", "invalid-month-specification", std::to_string(d.month));
  // Slot 0 of both name vectors is a filler, so the month number is the index; the check above
  // keeps it in bounds.
  auto i = static_cast<std::size_t>(d.month);
  return full ? tm_locale_long_month_vector[i] : tm_locale_abbr_month_vector[i];
}

// The pad prefix of the outer directive is not passed on, so the inner ones start again from '0'.
// A format given here must not contain the directive that passes it, or the recursion would not
// end.
void render(const Date& d, std::string_view format, std::string& out) {
  tm_date_printer(d, 0, format, format.size(), out);
}

std::int64_t shown_second(const Date& d) {
  // nanosecond may be out of range; past tm_nano the shown second goes up by one, with no carry
  // into the minute.
  return d.nanosecond > tm_nano ? d.second + 1 : d.second;
}

std::int64_t week_of_year(const Date& d, std::int64_t first) {
  std::int64_t w = date_week_number(d, first);
  // Days ahead of the first week form a week of their own here, so ~U and ~W move up by one; ~V
  // takes date_week_number as it is.
  return tm_days_before_first_week(d, first) > 0 ? w + 1 : w;
}

struct Directive {
  char c;
  DateFormatter f;
};

// clang-format off
const Directive tm_directives[] = {
    {'~', [](const Date&, Pad, std::string& o) { o += '~'; }},
    {'a', [](const Date& d, Pad, std::string& o) {
       // The index is unchecked, so date_week_day has to return 0 for Sunday to 6 for Saturday.
       o += tm_locale_abbr_weekday_vector[static_cast<std::size_t>(date_week_day(d))]; }},
    {'A', [](const Date& d, Pad, std::string& o) {
       o += tm_locale_long_weekday_vector[static_cast<std::size_t>(date_week_day(d))]; }},
    {'b', [](const Date& d, Pad, std::string& o) { o += month_name(d, false); }},
    {'B', [](const Date& d, Pad, std::string& o) { o += month_name(d, true); }},
    {'c', [](const Date& d, Pad, std::string& o) { render(d, tm_locale_date_time_format, o); }},
    {'d', [](const Date& d, Pad, std::string& o) { o += tm_padding(d.day, '0', 2); }},
    {'D', [](const Date& d, Pad, std::string& o) { render(d, "~m/~d/~y", o); }},
    {'e', [](const Date& d, Pad, std::string& o) { o += tm_padding(d.day, ' ', 2); }},
    {'f', [](const Date& d, Pad p, std::string& o) {
       o += tm_padding(shown_second(d), p, 2);
       double frac = static_cast<double>(d.nanosecond) / 1e9;
       // Second 5 with 250000000 nanoseconds gives "05.25", and with 1 nanosecond "05.000000001";
       // a whole second gets no separator.
       std::string digits = tm_fractional_part(frac);
       if (digits != "0") {
         o += tm_locale_number_separator;
         o += digits;
       } }},
    {'h', [](const Date& d, Pad, std::string& o) { render(d, "~b", o); }},
    {'H', [](const Date& d, Pad p, std::string& o) { o += tm_padding(d.hour, p, 2); }},
    {'I', [](const Date& d, Pad p, std::string& o) {
       // Hour 0 shows as 12, 12 stays 12 and 13 becomes 1.
       std::int64_t h = d.hour > 12 ? d.hour - 12 : (d.hour == 0 ? 12 : d.hour);
       o += tm_padding(h, p, 2); }},
    {'j', [](const Date& d, Pad p, std::string& o) { o += tm_padding(date_year_day(d), p, 3); }},
    {'k', [](const Date& d, Pad, std::string& o) { o += tm_padding(d.hour, '0', 2); }},
    {'l', [](const Date& d, Pad, std::string& o) {
       o += tm_padding(d.hour > 12 ? d.hour - 12 : d.hour, ' ', 2); }},
    {'m', [](const Date& d, Pad p, std::string& o) { o += tm_padding(d.month, p, 2); }},
    {'M', [](const Date& d, Pad p, std::string& o) { o += tm_padding(d.minute, p, 2); }},
    {'n', [](const Date&, Pad, std::string& o) { o += '\n'; }},
    {'N', [](const Date& d, Pad p, std::string& o) { o += tm_padding(d.nanosecond, p, 9); }},
    {'p', [](const Date& d, Pad, std::string& o) { o += tm_locale_am_pm(d.hour); }},
    {'r', [](const Date& d, Pad, std::string& o) { render(d, "~I:~M:~S ~p", o); }},
    {'s', [](const Date& d, Pad, std::string& o) {
       // Goes back through UTC, so the zone offset is taken off.
       o += std::to_string(date_to_time_utc(d).second); }},
    {'S', [](const Date& d, Pad p, std::string& o) { o += tm_padding(shown_second(d), p, 2); }},
    {'t', [](const Date&, Pad, std::string& o) { o += '\t'; }},
    {'T', [](const Date& d, Pad, std::string& o) { render(d, "~H:~M:~S", o); }},
    {'U', [](const Date& d, Pad, std::string& o) { o += tm_padding(week_of_year(d, 0), '0', 2); }},
    {'V', [](const Date& d, Pad, std::string& o) {
       o += tm_padding(date_week_number(d, 1), '0', 2); }},
    {'w', [](const Date& d, Pad, std::string& o) { o += std::to_string(date_week_day(d)); }},
    {'x', [](const Date& d, Pad, std::string& o) { render(d, tm_locale_short_date_format, o); }},
    {'X', [](const Date& d, Pad, std::string& o) { render(d, tm_locale_time_format, o); }},
    {'W', [](const Date& d, Pad, std::string& o) { o += tm_padding(week_of_year(d, 1), '0', 2); }},
    {'y', [](const Date& d, Pad p, std::string& o) {
       o += tm_padding(tm_last_n_digits(d.year, 2), p, 2); }},
    {'Y', [](const Date& d, Pad, std::string& o) { o += std::to_string(d.year); }},
    {'z', [](const Date& d, Pad, std::string& o) { tm_tz_printer(d.zone_offset, o); }},
    {'Z', [](const Date& d, Pad, std::string& o) { tm_locale_print_time_zone(d, o); }},
    {'1', [](const Date& d, Pad, std::string& o) { render(d, "~Y-~m-~d", o); }},
    {'2', [](const Date& d, Pad, std::string& o) { render(d, "~k:~M:~S~z", o); }},
    {'3', [](const Date& d, Pad, std::string& o) { render(d, "~k:~M:~S", o); }},
    {'4', [](const Date& d, Pad, std::string& o) { render(d, "~Y-~m-~dT~k:~M:~S~z", o); }},
    {'5', [](const Date& d, Pad, std::string& o) { render(d, "~Y-~m-~dT~k:~M:~S", o); }},
};
// clang-format on

}  // namespace

DateFormatter tm_get_formatter(char c) {
  for (const auto& d : tm_directives)
    if (d.c == c) return d.f;
  return nullptr;
}

std::string tm_padding(std::int64_t n, std::optional<char> pad, std::size_t length) {
  std::string text = std::to_string(n);
  // The size test also keeps the unsigned subtraction below from wrapping.
  if (text.size() > length || !pad) return text;
  return std::string(length - text.size(), *pad) + text;
}

std::int64_t tm_last_n_digits(std::int64_t i, int n) {
  std::int64_t p = 1;
  for (int k = 0; k < n; ++k) p *= 10;
  // The remainder takes the sign of i: -1234 with n 2 leaves -34, returned as 34.
  std::int64_t r = i % p;
  return r < 0 ? -r : r;
}

std::string_view tm_locale_am_pm(std::int64_t hour) {
  return hour > 11 ? tm_locale_pm : tm_locale_am;
}

void tm_tz_printer(std::int64_t offset, std::string& out) {
  if (offset == 0) {
    out += 'Z';
    return;
  }
  out += offset < 0 ? '-' : '+';
  // Both quotients truncate toward zero, so the sign has to be written from offset itself: -1800
  // has hours 0 but must read "-0030". Seconds below a minute are dropped.
  std::int64_t hours = offset / 3600, minutes = (offset % 3600) / 60;
  out += tm_padding(hours < 0 ? -hours : hours, '0', 2);
  out += tm_padding(minutes < 0 ? -minutes : minutes, '0', 2);
}

void tm_date_printer(const Date& d, std::size_t index, std::string_view format, std::size_t length,
                     std::string& out) {
  std::size_t i = index;
  while (i < length) {
    char c = format[i];
    if (c != '~') {
      out += c;
      ++i;
      continue;
    }
    // A tilde needs a character after it, and a prefix needs one more; these tests run before
    // format is indexed.
    if (i + 1 >= length) bad_format(format);
    char next = format[i + 1];
    if (next == '-' || next == '_') {
      if (i + 2 >= length) bad_format(format);
      DateFormatter f = tm_get_formatter(format[i + 2]);
      if (!f) bad_format(format);
      // Hour 7 prints "7" under ~-H, " 7" under ~_H and "07" under ~H; directives that ignore
      // their pad, such as ~d, print the same under all three.
      f(d, next == '-' ? Pad{} : Pad{' '}, out);
      i += 3;
    } else {
      DateFormatter f = tm_get_formatter(next);
      if (!f) bad_format(format);
      f(d, '0', out);
      i += 2;
    }
  }
}

std::string date_to_string(const Date& d, std::string_view format) {
  std::string out;
  tm_date_printer(d, 0, format, format.size(), out);
  return out;
}

}  // namespace core

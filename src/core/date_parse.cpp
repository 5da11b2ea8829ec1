/*
 * Reads a date out of text by walking a template beside it. A literal template character has to
 * match the next input character; a directive first skips input up to a character its value may
 * start with, then its reader consumes the value and its action stores it in the date. The readers
 * share one cursor, so each must leave it just past what it used. Directives act in template
 * order, and a later one can overwrite an earlier one. Stored values are not range-checked, and
 * input left after the template is ignored.
 */
#include "core/date_parse.h"

#include <array>
#include <functional>
#include <optional>

#include "core/calendar.h"
#include "core/date_format.h"

namespace core {

namespace {

constexpr std::string_view caller = "string->date";

[[noreturn]] void template_error(std::string value) {
  tm_time_error(caller, "bad-date-template-string", std::move(value));
}

// A character input stream over the text.
struct Input {
  std::string_view text;
  std::size_t pos = 0;
  std::optional<char> peek() const {
    if (pos >= text.size()) return std::nullopt;
    return text[pos];
  }
  std::optional<char> read() {
    auto c = peek();
    if (c) ++pos;
    return c;
  }
};

bool ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes at most upto digits and leaves the first character it does not use: "12345" with 4 gives
// 1234 and leaves the 5. No digits at all gives 0.
std::int64_t tm_integer_reader(std::optional<int> upto, Input& in) {
  std::int64_t value = 0;
  int count = 0;
  while (true) {
    auto c = in.peek();
    if (!c || !ascii_digit(*c) || (upto && count >= *upto)) break;
    in.read();
    value = value * 10 + (*c - '0');
    ++count;
  }
  return value;
}

std::int64_t tm_fractional_integer_reader(int upto, Input& in) {
  std::int64_t value = 0;
  int count = 0;
  while (true) {
    auto c = in.peek();
    if (!c || !ascii_digit(*c) || count >= upto) break;
    in.read();
    value = value * 10 + (*c - '0');
    ++count;
  }
  // Scales a short run of digits up to upto places, so "25" under ~N becomes 250000000
  // nanoseconds.
  for (; count < upto; ++count) value *= 10;
  return value;
}

std::int64_t tm_integer_reader_exact(int n, Input& in) {
  std::int64_t value = 0;
  // Non-digits count toward n but are accepted only ahead of the first digit: " 5" gives 5, while
  // "5 " raises an error.
  bool padding = true;
  for (int k = 0; k < n; ++k) {
    auto c = in.read();
    if (!c) template_error("Premature ending to integer read.");
    if (ascii_digit(*c)) {
      padding = false;
      value = value * 10 + (*c - '0');
    } else if (!padding) {
      template_error("Non-numeric characters in integer read.");
    }
  }
  return value;
}

std::int64_t tm_zone_reader(Input& in) {
  auto c = in.read();
  if (c && (*c == 'Z' || *c == 'z')) return 0;
  if (!c || (*c != '+' && *c != '-'))
    template_error(std::string("Invalid time zone +/- ") + (c ? std::string(1, *c) : "#!eof"));
  bool negative = *c == '-';
  // Seconds for tens of hours, hours, tens of minutes and minutes: "+0530" adds 0, 18000, 1800 and
  // 0 to make 19800. A colon between hours and minutes is rejected as a non-digit.
  static constexpr std::int64_t weights[4] = {36000, 3600, 600, 60};
  std::int64_t offset = 0;
  for (std::int64_t w : weights) {
    auto d = in.read();
    if (!d) template_error("Invalid time zone number #!eof");
    int v = tm_char_to_int(*d);
    if (v < 0) template_error(std::string("Non-integer character ") + *d);
    offset += w * v;
  }
  return negative ? -offset : offset;
}

template <std::size_t N>
std::optional<std::int64_t> tm_vector_find(std::string_view needle,
                                           const std::array<std::string_view, N>& v,
                                           bool ignore_case) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < N; ++i) {
    // Equal length is required, which makes "January" fail under ~b and keeps v[i][k] in range.
    if (v[i].size() != needle.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < needle.size() && same; ++k)
      same = ignore_case ? lower(needle[k]) == lower(v[i][k]) : needle[k] == v[i][k];
    if (same) return static_cast<std::int64_t>(i);
  }
  return std::nullopt;
}

using Lookup = std::function<std::optional<std::int64_t>(std::string_view)>;

std::int64_t tm_locale_reader(Input& in, const Lookup& lookup, std::string_view lookup_name) {
  std::string word;
  while (auto c = in.peek()) {
    if (!ascii_letter(*c)) break;
    word += *c;
    in.read();
  }
  auto index = lookup(word);
  if (!index) template_error("Invalid string for " + std::string(lookup_name));
  return *index;
}

enum class Skip { none, digit, letter, zone };

struct ReadDirective {
  char c;
  Skip skip;
  std::function<std::int64_t(Input&)> reader;
  std::function<void(std::int64_t, Date&, bool&)> action;
};

// Captures the vector by reference, so it must live as long as the table; the name vectors have
// static storage.
Lookup by_vector(auto& vec, bool ignore_case) {
  return [&vec, ignore_case](std::string_view w) { return tm_vector_find(w, vec, ignore_case); };
}

auto locale(const char* name, Lookup lookup) {
  return [name, lookup](Input& in) { return tm_locale_reader(in, lookup, name); };
}

auto integer(int upto) {
  return [upto](Input& in) { return tm_integer_reader(upto, in); };
}
auto exact2() {
  return [](Input& in) { return tm_integer_reader_exact(2, in); };
}
// For directives whose text is checked but not stored: weekday names and the tilde. A weekday that
// contradicts the date goes unnoticed.
auto none() {
  return [](std::int64_t, Date&, bool&) {};
}

const std::vector<ReadDirective>& tm_read_directives() {
  // Built on the first call, once even with several threads, and only read after that.
  static const std::vector<ReadDirective> table = {
      {'~', Skip::none,
       [](Input& in) -> std::int64_t {
         auto c = in.read();
         if (!c || *c != '~') template_error("Invalid character match.");
         return '~';
       },
       none()},
      {'a', Skip::letter,
       locale("tm:locale-abbr-weekday->index", by_vector(tm_locale_abbr_weekday_vector, false)),
       none()},
      {'A', Skip::letter,
       locale("tm:locale-long-weekday->index", by_vector(tm_locale_long_weekday_vector, false)),
       none()},
      {'b', Skip::letter,
       locale("tm:locale-abbr-month->index", by_vector(tm_locale_abbr_month_vector, false)),
       [](std::int64_t v, Date& d, bool&) { d.month = v; }},
      {'B', Skip::letter,
       locale("tm:locale-long-month->index", by_vector(tm_locale_long_month_vector, false)),
       [](std::int64_t v, Date& d, bool&) { d.month = v; }},
      {'d', Skip::digit, integer(2), [](std::int64_t v, Date& d, bool&) { d.day = v; }},
      {'e', Skip::none, exact2(), [](std::int64_t v, Date& d, bool&) { d.day = v; }},
      {'h', Skip::letter,
       locale("tm:locale-abbr-month->index", by_vector(tm_locale_abbr_month_vector, false)),
       [](std::int64_t v, Date& d, bool&) { d.month = v; }},
      {'H', Skip::digit, integer(2), [](std::int64_t v, Date& d, bool&) { d.hour = v; }},
      {'I', Skip::digit, integer(2), [](std::int64_t v, Date& d, bool&) { d.hour = v % 12; }},
      {'k', Skip::none, exact2(), [](std::int64_t v, Date& d, bool&) { d.hour = v; }},
      {'m', Skip::digit, integer(2), [](std::int64_t v, Date& d, bool&) { d.month = v; }},
      {'M', Skip::digit, integer(2), [](std::int64_t v, Date& d, bool&) { d.minute = v; }},
      {'N', Skip::digit, [](Input& in) { return tm_fractional_integer_reader(9, in); },
       [](std::int64_t v, Date& d, bool&) { d.nanosecond = v; }},
      {'p', Skip::letter,
       locale("tm:locale-reader-ampm->index", by_vector(tm_locale_ampm_vector, true)),
       [](std::int64_t v, Date& d, bool&) {
         if (v == 1) d.hour += 12;
       }},
      {'S', Skip::digit, integer(2), [](std::int64_t v, Date& d, bool&) { d.second = v; }},
      {'y', Skip::none, exact2(),
       [](std::int64_t v, Date& d, bool&) { d.year = tm_natural_year(v); }},
      {'Y', Skip::digit, integer(4), [](std::int64_t v, Date& d, bool&) { d.year = v; }},
      {'z', Skip::zone, [](Input& in) { return tm_zone_reader(in); },
       [](std::int64_t v, Date& d, bool& zone) {
         d.zone_offset = v;
         // Kept apart from the offset because an explicit "Z" also gives 0.
         zone = true;
       }},
  };
  return table;
}

bool skip_done(Skip s, char c) {
  switch (s) {
    case Skip::none:
      // Nothing is skipped: the reader sees the very next character, which fixed-width reads such
      // as ~e need for their padding.
      return true;
    case Skip::digit:
      return ascii_digit(c);
    case Skip::letter:
      return ascii_letter(c);
    case Skip::zone:
      return c == 'Z' || c == 'z' || c == '+' || c == '-';
  }
  return true;
}

void tm_string_to_date(Date& date, bool& zone, std::string_view tmpl, Input& in) {
  // Must not return, since code after its calls uses the pointer or optional that was just tested.
  auto bad = [&]() { tm_time_error(caller, "bad-date-format-string", std::string(tmpl)); };
  std::size_t i = 0;
  while (i < tmpl.size()) {
    char c = tmpl[i];
    if (c != '~') {
      auto got = in.read();
      if (!got || *got != c) bad();
      ++i;
      continue;
    }
    if (i + 1 >= tmpl.size()) bad();
    const ReadDirective* dir = nullptr;
    for (const auto& d : tm_read_directives())
      if (d.c == tmpl[i + 1]) dir = &d;
    if (!dir) bad();
    // For ~Y, "on 2024" loses "on " first. A minus sign is dropped the same way, so ~Y does not
    // read negative years. Running out of text here is an error, even for Skip::none.
    while (true) {
      auto p = in.peek();
      if (!p) bad();
      if (skip_done(dir->skip, *p)) break;
      in.read();
    }
    dir->action(dir->reader(in), date, zone);
    i += 2;
  }
}

}  // namespace

int tm_char_to_int(char c) {
  return ascii_digit(c) ? c - '0' : -1;
}

Date string_to_date(std::string_view input, std::string_view template_string, bool* zone_read) {
  // Fields the template does not set keep these values: midnight on 1 January of year 0, offset 0.
  Date date = make_date(0, 0, 0, 0, 1, 1, 0, 0);
  bool zone = false;
  Input in{input};
  tm_string_to_date(date, zone, template_string, in);
  // Reached only on success; after an error the caller's flag is unchanged.
  if (zone_read) *zone_read = zone;
  return date;
}

}  // namespace core

#pragma once
// date_to_string: a date rendered under a format of literal text and tilde directives
// ("~Y-~m-~d").  The single text renderer of the time library.  Read-only tables after
// start-up, so any thread may call.  A bad format raises TimeError (bad-date-format-string).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"

namespace core {

inline constexpr std::array<std::string_view, 7> tm_locale_abbr_weekday_vector = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr std::array<std::string_view, 7> tm_locale_long_weekday_vector = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
inline constexpr std::array<std::string_view, 13> tm_locale_abbr_month_vector = {
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<std::string_view, 13> tm_locale_long_month_vector = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
inline constexpr std::string_view tm_locale_am = "AM";
inline constexpr std::string_view tm_locale_pm = "PM";
inline constexpr std::array<std::string_view, 2> tm_locale_ampm_vector = {"AM", "PM"};
inline constexpr std::string_view tm_locale_date_time_format = "~a ~b ~d ~H:~M:~S~z ~Y";
inline constexpr std::string_view tm_locale_short_date_format = "~m/~d/~y";
inline constexpr std::string_view tm_locale_time_format = "~H:~M:~S";
inline constexpr std::string_view tm_iso_8601_date_time_format = "~Y-~m-~dT~H:~M:~S~z";
inline constexpr std::string_view tm_locale_number_separator = ".";

// A directive's renderer: date, the pad chosen by the prefix ('0' by default, ' ' after
// "_", none after "-"), and the text being built.
using DateFormatter = void (*)(const Date&, std::optional<char> pad, std::string& out);

std::string date_to_string(const Date& d, std::string_view format = "~c");
void tm_date_printer(const Date& d, std::size_t index, std::string_view format, std::size_t length,
                     std::string& out);
DateFormatter tm_get_formatter(char c);  // nullptr when no directive has that character

// n in decimal, right-aligned in length characters of pad when it fits (the pad goes in
// front of a minus sign: "0-5"), else unchanged.
std::string tm_padding(std::int64_t n, std::optional<char> pad, std::size_t length);
std::int64_t tm_last_n_digits(std::int64_t i, int n);
std::string_view tm_locale_am_pm(std::int64_t hour);  // tm:locale-am/pm
// Entry n of the name vectors above (n within the vector).
inline std::string_view tm_locale_abbr_weekday(std::size_t n) {
  return tm_locale_abbr_weekday_vector.at(n);
}
inline std::string_view tm_locale_long_weekday(std::size_t n) {
  return tm_locale_long_weekday_vector.at(n);
}
inline std::string_view tm_locale_abbr_month(std::size_t n) {
  return tm_locale_abbr_month_vector.at(n);
}
inline std::string_view tm_locale_long_month(std::size_t n) {
  return tm_locale_long_month_vector.at(n);
}
// "~Z": the zone has no name here, so nothing is written.
inline void tm_locale_print_time_zone(const Date&, std::string&) {}
// "Z" for 0, else the sign and hhmm of offset seconds ("+0100", "-0530").
void tm_tz_printer(std::int64_t offset, std::string& out);

}  // namespace core

#pragma once
// Seconds since 1970-01-01 00:00:00 UTC (doubles) to and from text under percent patterns
// ("%Y-%m-%d %T": the tilde language with "%" for "~"), and the current time in seconds.
// Without a zone argument the local zone's true offset at the instant concerned is used.
// Any thread.  Bad patterns raise TimeError; a non-finite second count std::domain_error.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string tm_tildify(std::string_view s);

// zone_hours: hours east of UTC (may be fractional); none = the local zone.
std::string seconds_to_string(double secs, std::string_view fmt,
                              std::optional<double> zone_hours = std::nullopt);
std::string localseconds_to_string(double secs, std::string_view fmt);  // at UTC, unshifted
std::string secondselapsed_to_string(double secs, std::string_view fmt = "%T");
std::string seconds_to_timestamp(double secs);  // "%y%m%d-%H%M%S", local

// The platform's time value.
using SystemTime = std::chrono::system_clock::time_point;
std::string time_to_string(SystemTime t, std::string_view fmt);
std::string time_to_timestamp(SystemTime t);

// The text read as wall-clock time at zone_hours (none = the local zone's offset in force
// at that wall-clock time); a zone written in the text ("%z") is used instead of either.
double string_to_seconds(std::string_view str, std::string_view fmt,
                         std::optional<double> zone_hours = std::nullopt);

// The wall clock (see set_wall_clock) as seconds with their fraction, from one reading.
double current_time_seconds();

}  // namespace core

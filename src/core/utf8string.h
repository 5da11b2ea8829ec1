#pragma once
// UTF-8 strings: std::string whose bytes are a UTF-8 encoding (1 to 6 byte sequences up to
// 0x7FFFFFFF), with operations that count, index and compare by code point.  A "utf8char" is
// the bytes of one code point.  Pure functions, any thread.  Malformed input never fails:
// every bad sequence (stray byte, bad or missing continuation, overlong form) decodes to
// U+FFFD and keeps its own bytes as its utf8char.  Encoding above 0x7FFFFFFF throws
// std::runtime_error "unicode->utf8string: illegal format"; an index beyond the end throws
// std::out_of_range.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/string.h"

namespace core {

inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// A utf8char argument: one character (taken as one byte) or the bytes of one code point.
struct Utf8Char {
  Utf8Char(char c) : bytes(1, c) {}
  Utf8Char(std::string_view s) : bytes(s) {}
  Utf8Char(const char* s) : bytes(s) {}
  Utf8Char(const std::string& s) : bytes(s) {}
  std::string bytes;
};

// Comparison of two utf8chars, called with the sought (pattern) one first.
using Utf8Compare = std::function<bool(std::string_view, std::string_view)>;

std::vector<std::uint32_t> utf8string_to_unicode(std::string_view str);
// A negative value is encoded as its low 7 bits, one byte.
std::string unicode_to_utf8string(std::int64_t code_point);
std::string unicode_to_utf8string(const std::vector<std::int64_t>& code_points);
template <std::ranges::input_range R>
requires std::integral<std::ranges::range_value_t<R>> std::string unicode_to_utf8string(
    const R& code_points) {
  std::string out;
  for (auto cp : code_points) {
    // Checked before the cast: an unsigned value above int64 would wrap round to a negative.
    if constexpr (std::is_unsigned_v<decltype(cp)>)
      if (static_cast<std::uint64_t>(cp) > 0x7FFFFFFFu)
        throw std::runtime_error("unicode->utf8string: illegal format");
    out += unicode_to_utf8string(static_cast<std::int64_t>(cp));
  }
  return out;
}

// The one-byte string holding c (a correct utf8char only below 128); a utf8char unchanged.
inline std::string char_to_utf8char(char c) {
  return std::string(1, c);
}
inline std::string char_to_utf8char(std::string_view u) {
  return std::string(u);
}
std::uint32_t utf8char_to_integer(std::string_view utf8char);
inline std::string integer_to_utf8char(std::int64_t code_point) {
  return unicode_to_utf8string(code_point);
}

std::size_t utf8string_length(std::string_view str);
std::string utf8string_ref(std::string_view str, std::size_t index);
std::vector<std::string> utf8string_to_list(std::string_view str);
std::string list_to_utf8string(const std::vector<std::string>& chars);
// Code points start (included) to end (excluded).
std::string utf8substring(std::string_view str, std::size_t start, std::size_t end);

template <typename... Chars>
std::string utf8string(const Chars&... chars) {
  std::string out;
  ((out += Utf8Char(chars).bytes), ...);
  return out;
}
std::string make_utf8string(std::size_t n, const Utf8Char& piece = Utf8Char(' '));

std::string utf8string_remove_spaces(std::string_view str);
std::string utf8string_remove_char(std::string_view str, const Utf8Char& chr);
std::string utf8string_replace_char(std::string_view str, const Utf8Char& oldchr,
                                    const Utf8Char& newchr);
std::vector<std::string> utf8string_explode(std::string_view str,
                                            const std::vector<Utf8Char>& seplst);
std::vector<std::string> utf8string_split(std::string_view str, const Utf8Char& sep);
std::optional<std::size_t> utf8string_index(std::string_view str, const Utf8Char& sought,
                                            const Utf8Compare& comp);
// Code-point index of pattern under cmp; 0 for an empty pattern.
std::optional<std::size_t> utf8string_contains(std::string_view str, std::string_view pattern,
                                               const Utf8Compare& cmp);
std::optional<std::size_t> utf8string_contains(std::string_view str, std::string_view pattern);
std::optional<std::size_t> utf8string_contains_ci(std::string_view str, std::string_view pattern);
std::array<std::string, 2> utf8string_split_into_two(std::string_view str);

// Byte-wise operations that are already right for UTF-8 (every byte of a multi-byte
// sequence is 0x80 or above, so it is never a space, a quote or an ASCII letter).
inline bool utf8char_equal_p(std::string_view a, std::string_view b) {
  return a == b;
}
inline bool utf8string_equal_p(std::string_view a, std::string_view b) {
  return a == b;
}
bool utf8char_ci_equal_p(std::string_view a, std::string_view b);
template <typename... Strs>
std::string utf8string_append(const Strs&... strs) {
  std::string out;
  ((out += std::string_view(strs)), ...);
  return out;
}
inline std::string utf8string_copy(std::string_view s) {
  return std::string(s);
}
inline std::string utf8string_trim(std::string_view s) {
  return string_trim(s);
}
inline std::string utf8string_remove_quotes(std::string_view s) {
  return string_remove_quotes(s);
}
inline std::string& utf8string_upcase_x(std::string& s) {
  return string_upcase_x(s);
}
inline std::string& utf8string_downcase_x(std::string& s) {
  return string_downcase_x(s);
}
inline std::string& utf8string_capitalize_x(std::string& s) {
  return string_capitalize_x(s);
}
inline std::string utf8string_upcase(std::string_view s) {
  return string_upcase(s);
}
inline std::string utf8string_downcase(std::string_view s) {
  return string_downcase(s);
}
inline std::string utf8string_capitalize(std::string_view s) {
  return string_capitalize(s);
}
inline std::size_t utf8string_count(std::string_view s, std::string_view pattern) {
  return string_count(s, pattern);
}
inline std::string utf8string_mapconcat(const std::vector<std::string>& seq,
                                        std::string_view separator) {
  return string_mapconcat(seq, separator);
}
inline std::string utf8string_replace_substring(std::string_view s, std::string_view search,
                                                std::string_view replace) {
  return string_replace_substring(s, search, replace);
}

}  // namespace core

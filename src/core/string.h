#pragma once
// String utilities over std::string.  Characters are the string's bytes; case changes and
// case-blind comparisons know only ASCII letters; the blank that string_trim removes is the
// space alone.  Pure functions, any thread.  Searches answer std::nullopt when nothing is
// found; nothing here throws except what a caller's comparison or proc throws.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/value.h"

namespace core {

// Two-argument character comparison; called with the sought (pattern) character first.
using CharCompare = std::function<bool(char, char)>;

std::string string_trim(std::string_view str);
// The text between one leading and one trailing '"' when both are there, else str.
std::string string_remove_quotes(std::string_view str);
std::string string_remove_spaces(std::string_view str);
std::string string_remove_char(std::string_view str, char chr);

// Pieces between separators; the text after the last separator only when non-empty
// ("a,b," -> {"a","b"}, ",a" -> {"","a"}, "" -> {}).
std::vector<std::string> string_split(std::string_view str, char sep);
// Tokens and separators: each separator ends the token before it (kept even when empty) and
// follows it as a one-character string; a final token only when non-empty
// ("a  b" on ' ' -> {"a"," ",""," ","b"}).
std::vector<std::string> string_explode(std::string_view str, const std::vector<char>& seplst);

// In place, answering str; the forms without _x answer a changed copy.
std::string& string_upcase_x(std::string& str);
std::string& string_downcase_x(std::string& str);
// The first letter of every run of ASCII letters upper case, the rest of the run lower case.
std::string& string_capitalize_x(std::string& str);
std::string string_upcase(std::string_view str);
std::string string_downcase(std::string_view str);
std::string string_capitalize(std::string_view str);

std::optional<std::size_t> string_index(std::string_view str, char a_char);
std::optional<std::size_t> string_index(std::string_view str, char a_char, const CharCompare& comp);
// Smallest index at which pattern occurs under cmp; 0 for an empty pattern.
std::optional<std::size_t> string_contains(std::string_view str, std::string_view pattern,
                                           const CharCompare& cmp);
std::optional<std::size_t> string_contains(std::string_view str, std::string_view pattern);
std::optional<std::size_t> string_contains_ci(std::string_view str, std::string_view pattern);
// Occurrences of pattern, overlapping ones included ("aaa" holds "aa" twice); 0 for an
// empty pattern.
std::size_t string_count(std::string_view str, std::string_view pattern);

// The texts joined with separator between neighbours.
std::string string_mapconcat(const std::vector<std::string>& sequence, std::string_view separator);
// Any sequence (a vector, a list of Values, a string's characters), each element passed
// through proc and turned into text: strings as they are, characters as one-character
// strings, other values in their plain text (Values in display form).
template <typename Seq, typename Proc>
std::string string_mapconcat(const Seq& sequence, std::string_view separator, Proc proc) {
  std::string out;
  bool first = true;
  for (const auto& e : sequence) {
    if (!first) out += separator;
    first = false;
    out += plain_text(proc(e));
  }
  return out;
}
template <typename Seq>
std::string string_mapconcat(const Seq& sequence, std::string_view separator) {
  return string_mapconcat(
      sequence, separator, [](const auto& e) -> const auto& { return e; });
}
// A Value list, vector or string (its characters); any other kind has no elements.
std::string string_mapconcat(const Value& sequence, std::string_view separator);

std::string string_replace_char(std::string_view str, char oldchr, char newchr);
// Every non-overlapping occurrence of searchstr, found from the left, replaced; the result
// is never searched again.  An empty searchstr changes nothing.
std::string string_replace_substring(std::string_view str, std::string_view searchstr,
                                     std::string_view replacestr);
// Two lines of balanced width broken at spaces; {"", ""} for a blank text.
std::array<std::string, 2> string_split_into_two(std::string_view str);

// The pattern comes first in these four tests.
bool string_prefix_p(std::string_view pattern, std::string_view str);
bool string_prefix_ci_p(std::string_view pattern, std::string_view str);
bool string_suffix_p(std::string_view pattern, std::string_view str);
bool string_suffix_ci_p(std::string_view pattern, std::string_view str);

// For log lines that quote what a file, a value or a script gives: the text on one line, its
// control characters shown as `control` ('?' by default), and, when it is longer than limit
// bytes, only its first limit bytes followed by "... (N more bytes)".  A line never grows with
// the thing it quotes.
std::string string_abbreviate(std::string_view str, std::size_t limit = 80, char control = '?');

}  // namespace core

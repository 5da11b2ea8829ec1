/*
 * Most functions here are thin fronts over a few shared loops. Substring searches and string_count
 * pass through the comparator form of string_contains, which hands one-character patterns to
 * string_index, and the prefix and suffix tests share one comparison loop. The case changes happen
 * in the _x forms, which the copying forms run on a local copy. string_split_into_two combines
 * trimming, splitting and joining. Nothing is kept between calls.
 */
#include "core/string.h"

namespace core {

namespace {

// The two cases lie 32 apart in ASCII: 'a' (97) becomes 'A' (65). A byte outside a to z comes back
// unchanged, which keeps multi-byte UTF-8 text intact.
char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
bool ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool char_equal(char a, char b) {
  return a == b;
}
// Folds both sides, so neither the pattern nor the text has to be lowered beforehand.
bool char_equal_ci(char a, char b) {
  return ascii_lower(a) == ascii_lower(b);
}

}  // namespace

std::string string_trim(std::string_view str) {
  // The second loop stops at b, so a text of spaces alone ends with b equal to e and gives an
  // empty string.
  std::size_t b = 0, e = str.size();
  while (b < e && str[b] == ' ') ++b;
  while (e > b && str[e - 1] == ' ') --e;
  return std::string(str.substr(b, e - b));
}

std::string string_remove_quotes(std::string_view str) {
  // The length test keeps a lone quote, which is both front and back, from counting as a pair;
  // size() - 2 would wrap around for it.
  if (str.size() >= 2 && str.front() == '"' && str.back() == '"')
    return std::string(str.substr(1, str.size() - 2));
  return std::string(str);
}

std::string string_remove_spaces(std::string_view str) {
  return string_remove_char(str, ' ');
}

std::string string_remove_char(std::string_view str, char chr) {
  std::string out;
  for (char c : str)
    if (c != chr) out += c;
  return out;
}

std::vector<std::string> string_split(std::string_view str, char sep) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < str.size(); ++i) {
    if (str[i] == sep) {
      pieces.emplace_back(str.substr(start, i - start));
      start = i + 1;
    }
  }
  // A separator at the very end leaves start equal to the size, so no empty last piece is added.
  // Empty pieces elsewhere stay: "a,,b" gives "a", "" and "b".
  if (start < str.size()) pieces.emplace_back(str.substr(start));
  return pieces;
}

std::vector<std::string> string_explode(std::string_view str, const std::vector<char>& seplst) {
  std::vector<std::string> out;
  std::string token;
  for (char c : str) {
    bool sep = false;
    for (char s : seplst) sep = sep || s == c;
    if (sep) {
      out.push_back(std::move(token));
      // A moved-from string has an unspecified value, so it is cleared before the next token grows
      // in it.
      token.clear();
      out.emplace_back(1, c);
    } else {
      token += c;
    }
  }
  if (!token.empty()) out.push_back(std::move(token));
  return out;
}

std::string& string_upcase_x(std::string& str) {
  // The test comes before the decrement, so the unsigned index is never used after wrapping and an
  // empty string is left alone.
  for (std::size_t i = str.size(); i-- > 0;) str[i] = ascii_upper(str[i]);
  return str;
}

std::string& string_downcase_x(std::string& str) {
  for (std::size_t i = str.size(); i-- > 0;) str[i] = ascii_lower(str[i]);
  return str;
}

std::string& string_capitalize_x(std::string& str) {
  bool in_word = false;
  for (char& c : str) {
    // Any byte that is not an ASCII letter ends the run, digits and apostrophes included: "o'NEIL
    // 2nd" becomes "O'Neil 2Nd".
    if (!ascii_letter(c)) {
      in_word = false;
    } else if (in_word) {
      c = ascii_lower(c);
    } else {
      c = ascii_upper(c);
      in_word = true;
    }
  }
  return str;
}

std::string string_upcase(std::string_view str) {
  std::string s(str);
  // The call answers a reference to the local s; returning by value copies the text before s is
  // gone.
  return string_upcase_x(s);
}

std::string string_downcase(std::string_view str) {
  std::string s(str);
  return string_downcase_x(s);
}

std::string string_capitalize(std::string_view str) {
  std::string s(str);
  return string_capitalize_x(s);
}

std::optional<std::size_t> string_index(std::string_view str, char a_char) {
  return string_index(str, a_char, char_equal);
}

std::optional<std::size_t> string_index(std::string_view str, char a_char,
                                        const CharCompare& comp) {
  for (std::size_t i = 0; i < str.size(); ++i)
    if (comp(a_char, str[i])) return i;
  return std::nullopt;
}

std::optional<std::size_t> string_contains(std::string_view str, std::string_view pattern,
                                           const CharCompare& cmp) {
  const std::size_t p = pattern.size();
  if (p == 0) return 0;
  if (p == 1) return string_index(str, pattern[0], cmp);
  // Must come before the loop: str.size() - p is unsigned and would wrap for a pattern longer than
  // the text.
  if (p > str.size()) return std::nullopt;
  for (std::size_t pos = 0; pos <= str.size() - p; ++pos) {
    std::size_t i = 0;
    while (i < p && cmp(pattern[i], str[pos + i])) ++i;
    if (i == p) return pos;
  }
  return std::nullopt;
}

std::optional<std::size_t> string_contains(std::string_view str, std::string_view pattern) {
  return string_contains(str, pattern, char_equal);
}

std::optional<std::size_t> string_contains_ci(std::string_view str, std::string_view pattern) {
  return string_contains(str, pattern, char_equal_ci);
}

std::size_t string_count(std::string_view str, std::string_view pattern) {
  if (pattern.empty()) return 0;
  std::size_t count = 0;
  std::string_view current = str;
  for (;;) {
    auto i = string_contains(current, pattern);
    if (!i) return count;
    // A match that starts at the last byte leaves nothing to search, so the count ends here.
    if (*i + 1 == current.size()) return count + 1;
    // Steps one byte past the start of the match, not past its end, so that overlaps count. For
    // "aa" in "aaa" the first match leaves "aa", the second leaves "a", and the third search fails
    // with count at 2.
    current.remove_prefix(*i + 1);
    ++count;
  }
}

std::string string_mapconcat(const std::vector<std::string>& sequence, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    if (i) out += separator;
    out += sequence[i];
  }
  return out;
}

std::string string_mapconcat(const Value& sequence, std::string_view separator) {
  if (sequence.is_vector()) return string_mapconcat(sequence.vector_items(), separator);
  // The elements go to the template form, which turns each into its plain text.
  if (sequence.is_pair()) return string_mapconcat(sequence.items(), separator);
  if (sequence.is_string()) return string_mapconcat(sequence.as_string(), separator);
  return std::string();
}

std::string string_replace_char(std::string_view str, char oldchr, char newchr) {
  std::string out(str);
  for (char& c : out)
    if (c == oldchr) c = newchr;
  return out;
}

std::string string_replace_substring(std::string_view str, std::string_view searchstr,
                                     std::string_view replacestr) {
  // An empty searchstr would match at every position without shortening rest, and the loop below
  // would not end.
  if (searchstr.empty() || searchstr.size() > str.size()) return std::string(str);
  std::string out;
  std::string_view rest = str;
  while (!rest.empty()) {
    // substr clamps to what is left, so a tail shorter than searchstr cannot match and is copied
    // byte by byte. Replacing "aa" by "b" in "aaa" gives "ba".
    if (rest.substr(0, searchstr.size()) == searchstr) {
      out += replacestr;
      rest.remove_prefix(searchstr.size());
    } else {
      out += rest.front();
      rest.remove_prefix(1);
    }
  }
  return out;
}

// Starts with all words on the first line and moves the last one down while the wider line keeps
// getting narrower. For "aa bb cc" the width drops from 8 to 5 with "aa bb" over "cc"; moving "bb"
// as well gives 5 again, so that split is kept.
std::array<std::string, 2> string_split_into_two(std::string_view str) {
  const std::string trimmed = string_trim(str);
  if (trimmed.empty()) return {"", ""};
  std::vector<std::string> first = string_split(trimmed, ' '), second;
  std::size_t best = trimmed.size();
  while (!first.empty()) {
    std::vector<std::string> f(first.begin(), first.end() - 1), s = second;
    s.insert(s.begin(), first.back());
    std::size_t width = std::max(string_mapconcat(f, " ").size(), string_mapconcat(s, " ").size());
    // A tie stops too, which keeps the extra word on the first line. Moving the last remaining
    // word would bring back the full width, so first never runs empty, and a single word comes
    // back with an empty second line.
    if (width >= best) break;
    best = width;
    first = std::move(f);
    second = std::move(s);
  }
  return {string_mapconcat(first, " "), string_mapconcat(second, " ")};
}

namespace {

// An empty pattern matches any text, since the loop has nothing to compare.
bool prefix_by(std::string_view pattern, std::string_view str, bool (*eq)(char, char)) {
  if (pattern.size() > str.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (!eq(pattern[i], str[i])) return false;
  return true;
}

bool suffix_by(std::string_view pattern, std::string_view str, bool (*eq)(char, char)) {
  // Guards the unsigned subtraction below: a longer pattern would wrap it, and substr would throw.
  if (pattern.size() > str.size()) return false;
  return prefix_by(pattern, str.substr(str.size() - pattern.size()), eq);
}

}  // namespace

bool string_prefix_p(std::string_view pattern, std::string_view str) {
  return prefix_by(pattern, str, char_equal);
}
bool string_prefix_ci_p(std::string_view pattern, std::string_view str) {
  return prefix_by(pattern, str, char_equal_ci);
}
bool string_suffix_p(std::string_view pattern, std::string_view str) {
  return suffix_by(pattern, str, char_equal);
}
bool string_suffix_ci_p(std::string_view pattern, std::string_view str) {
  return suffix_by(pattern, str, char_equal_ci);
}

std::string string_abbreviate(std::string_view str, std::size_t limit, char control) {
  std::string out(str.substr(0, limit));
  // The cast matters where char is signed: bytes from 128 up would be negative there, pass as
  // below 32 and be replaced.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = control;
  // The note comes on top of the limit: 200 bytes with a limit of 80 give 80 bytes and "... (120
  // more bytes)".
  if (str.size() > limit) out += "... (" + std::to_string(str.size() - limit) + " more bytes)";
  return out;
}

}  // namespace core

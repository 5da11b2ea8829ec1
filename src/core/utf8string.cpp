/*
 * Cuts a byte string into sequences, each with a start, a length and a decoded value, and builds
 * counting, indexing, splitting and searching on that table. The ranges follow each other without
 * gaps and cover the whole input, since each scan step starts where the previous one ended.
 * Functions that return parts of a string copy the bytes of those ranges instead of encoding the
 * values again, so malformed bytes survive unchanged. Encoding from numbers is separate and does
 * not use the table.
 */
#include "core/utf8string.h"

#include <algorithm>
#include <stdexcept>

namespace core {

namespace {

struct Sequence {
  std::size_t start;
  std::size_t length;
  std::uint32_t code_point;
};

// Decodes the sequence at str[i]; always consumes at least one byte.
Sequence next_sequence(std::string_view str, std::size_t i) {
  // Smallest code point that needs each length, indexed by len. The bytes C0 80 decode to 0 with
  // len 2, which is below 0x80, so they are reported as overlong.
  static constexpr std::uint32_t kMinimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  const auto b = static_cast<unsigned char>(str[i]);
  std::size_t len;
  std::uint32_t cp;
  if (b < 0x80) return {i, 1, b};
  // The leading one bits give the length and the mask keeps the payload. For E2 82 AC, cp starts
  // as 2, becomes 0x82 and ends as 0x20AC.
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else if ((b & 0xFC) == 0xF8) {
    len = 5;
    cp = b & 0x03;
  } else if ((b & 0xFE) == 0xFC) {
    len = 6;
    cp = b & 0x01;
  } else {
    return {i, 1, kReplacementCharacter};  // stray continuation byte, 0xFE or 0xFF
  }
  for (std::size_t k = 1; k < len; ++k) {
    // The length returned is k, the bytes accepted so far, so E2 82 41 gives one two-byte
    // replacement and then the letter A.
    if (i + k >= str.size() || (static_cast<unsigned char>(str[i + k]) & 0xC0) != 0x80)
      return {i, k, kReplacementCharacter};  // cut short: the next byte starts afresh
    cp = (cp << 6) | (static_cast<unsigned char>(str[i + k]) & 0x3F);
  }
  if (cp < kMinimum[len]) return {i, len, kReplacementCharacter};  // overlong
  return {i, len, cp};
}

// Terminates because each sequence is at least one byte long. The starts are offsets into str, so
// the table is useful only together with the same string.
std::vector<Sequence> sequences(std::string_view str) {
  std::vector<Sequence> out;
  for (std::size_t i = 0; i < str.size();) {
    out.push_back(next_sequence(str, i));
    i += out.back().length;
  }
  return out;
}

std::string_view bytes_of(std::string_view str, const Sequence& s) {
  return str.substr(s.start, s.length);
}

// Folds ASCII letters alone and ignores the locale, so bytes of multi-byte sequences pass through
// untouched.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

}  // namespace

std::vector<std::uint32_t> utf8string_to_unicode(std::string_view str) {
  std::vector<std::uint32_t> out;
  for (const Sequence& s : sequences(str)) out.push_back(s.code_point);
  return out;
}

std::string unicode_to_utf8string(std::int64_t code_point) {
  std::string out;
  auto put = [&](std::int64_t v) { out += static_cast<char>(static_cast<unsigned char>(v)); };
  // Writes count continuation bytes, highest six bits first. For 0x20AC the lead byte is E2 and
  // tail(2) adds 82 and AC.
  auto tail = [&](int count) {
    for (int k = count - 1; k >= 0; --k) put(0x80 | ((code_point >> (6 * k)) & 0x3F));
  };
  if (code_point <= 0x7F) {
    put(code_point & 0x7F);
  } else if (code_point <= 0x7FF) {
    put(0xC0 | (code_point >> 6));
    tail(1);
  } else if (code_point <= 0xFFFF) {
    put(0xE0 | (code_point >> 12));
    tail(2);
  } else if (code_point <= 0x1FFFFF) {
    put(0xF0 | (code_point >> 18));
    tail(3);
  } else if (code_point <= 0x3FFFFFF) {
    put(0xF8 | (code_point >> 24));
    tail(4);
  } else if (code_point <= 0x7FFFFFFF) {
    put(0xFC | (code_point >> 30));
    tail(5);
  } else {
    throw std::runtime_error("unicode->utf8string: illegal format");
  }
  return out;
}

std::string unicode_to_utf8string(const std::vector<std::int64_t>& code_points) {
  std::string out;
  for (std::int64_t cp : code_points) out += unicode_to_utf8string(cp);
  return out;
}

// Decodes the first sequence and ignores whatever follows it.
std::uint32_t utf8char_to_integer(std::string_view utf8char) {
  if (utf8char.empty()) throw std::out_of_range("utf8char_to_integer: empty utf8char");
  return next_sequence(utf8char, 0).code_point;
}

std::size_t utf8string_length(std::string_view str) {
  return sequences(str).size();
}

std::string utf8string_ref(std::string_view str, std::size_t index) {
  auto seq = sequences(str);
  if (index >= seq.size())
    throw std::out_of_range("utf8string_ref: index " + std::to_string(index) + " beyond " +
                            std::to_string(seq.size()) + " code points");
  return std::string(bytes_of(str, seq[index]));
}

std::vector<std::string> utf8string_to_list(std::string_view str) {
  std::vector<std::string> out;
  for (const Sequence& s : sequences(str)) out.emplace_back(bytes_of(str, s));
  return out;
}

std::string list_to_utf8string(const std::vector<std::string>& chars) {
  std::string out;
  for (const std::string& c : chars) out += c;
  return out;
}

std::string utf8substring(std::string_view str, std::size_t start, std::size_t end) {
  auto seq = sequences(str);
  if (start > end || end > seq.size())
    throw std::out_of_range("utf8substring: range " + std::to_string(start) + " to " +
                            std::to_string(end) + " outside " + std::to_string(seq.size()) +
                            " code points");
  // Must come before seq[start] is read, because start may equal the number of code points here.
  if (start == end) return std::string();
  std::size_t from = seq[start].start;
  // There is no seq[end] when end is the count, so the byte length closes the range. In "aéb",
  // range 1 to 2 becomes bytes 1 to 3.
  std::size_t to = end == seq.size() ? str.size() : seq[end].start;
  return std::string(str.substr(from, to - from));
}

std::string make_utf8string(std::size_t n, const Utf8Char& piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece.bytes;
  return out;
}

std::string utf8string_remove_spaces(std::string_view str) {
  return utf8string_remove_char(str, ' ');
}

std::string utf8string_remove_char(std::string_view str, const Utf8Char& chr) {
  std::string out;
  // Compares bytes, not decoded values, so two different malformed sequences stay distinct
  // although both decode to U+FFFD.
  for (const Sequence& s : sequences(str))
    if (bytes_of(str, s) != chr.bytes) out += bytes_of(str, s);
  return out;
}

std::string utf8string_replace_char(std::string_view str, const Utf8Char& oldchr,
                                    const Utf8Char& newchr) {
  std::string out;
  for (const Sequence& s : sequences(str))
    out += bytes_of(str, s) == oldchr.bytes ? std::string_view(newchr.bytes) : bytes_of(str, s);
  return out;
}

// Separators are kept as elements of their own: "a,,b" cut at the comma gives "a", ",", "", ",",
// "b". Nothing is added after a separator that ends the text.
std::vector<std::string> utf8string_explode(std::string_view str,
                                            const std::vector<Utf8Char>& seplst) {
  std::vector<std::string> out;
  std::string token;
  for (const Sequence& s : sequences(str)) {
    std::string_view c = bytes_of(str, s);
    bool sep =
        std::any_of(seplst.begin(), seplst.end(), [&](const Utf8Char& u) { return u.bytes == c; });
    if (sep) {
      out.push_back(std::move(token));
      token.clear();
      out.emplace_back(c);
    } else {
      token += c;
    }
  }
  if (!token.empty()) out.push_back(std::move(token));
  return out;
}

// Drops the separators and keeps empty pieces except at the end: "a,,b," gives "a", "", "b". Empty
// input gives an empty list.
std::vector<std::string> utf8string_split(std::string_view str, const Utf8Char& sep) {
  std::vector<std::string> out;
  std::string piece;
  for (const Sequence& s : sequences(str)) {
    std::string_view c = bytes_of(str, s);
    if (c == sep.bytes) {
      out.push_back(std::move(piece));
      // A moved-from string has unspecified content, so it is cleared before it collects the next
      // piece.
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

std::optional<std::size_t> utf8string_index(std::string_view str, const Utf8Char& sought,
                                            const Utf8Compare& comp) {
  auto seq = sequences(str);
  for (std::size_t i = 0; i < seq.size(); ++i)
    if (comp(sought.bytes, bytes_of(str, seq[i]))) return i;
  return std::nullopt;
}

std::optional<std::size_t> utf8string_contains(std::string_view str, std::string_view pattern,
                                               const Utf8Compare& cmp) {
  const auto pat = utf8string_to_list(pattern);
  if (pat.empty()) return 0;
  if (pat.size() == 1) return utf8string_index(str, pat[0], cmp);
  const auto text = utf8string_to_list(str);
  // Without this test the unsigned subtraction in the loop bound would wrap to a huge number.
  if (pat.size() > text.size()) return std::nullopt;
  // Positions count code points, not bytes: "ab" in "xéab" is found at 2 although its byte offset
  // is 3.
  for (std::size_t pos = 0; pos <= text.size() - pat.size(); ++pos) {
    std::size_t i = 0;
    while (i < pat.size() && cmp(pat[i], text[pos + i])) ++i;
    if (i == pat.size()) return pos;
  }
  return std::nullopt;
}

std::optional<std::size_t> utf8string_contains(std::string_view str, std::string_view pattern) {
  return utf8string_contains(str, pattern, utf8char_equal_p);
}

std::optional<std::size_t> utf8string_contains_ci(std::string_view str, std::string_view pattern) {
  return utf8string_contains(str, pattern, utf8char_ci_equal_p);
}

bool utf8char_ci_equal_p(std::string_view a, std::string_view b) {
  // ASCII folding never changes a length, so strings of different size cannot match. Accented
  // letters match only with identical bytes.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Moves words from the end of the first line to the front of the second while the wider line gets
// narrower. "aa bb cc" starts at width 8; moving "cc" gives 5, moving "bb" gives 5 again and
// stops, so the result is "aa bb" and "cc".
std::array<std::string, 2> utf8string_split_into_two(std::string_view str) {
  const std::string trimmed = string_trim(str);
  if (trimmed.empty()) return {"", ""};
  std::vector<std::string> first = utf8string_split(trimmed, ' '), second;
  // Starting from the full width leaves a single word on the first line, since moving it would
  // gain nothing.
  std::size_t best = utf8string_length(trimmed);
  while (!first.empty()) {
    std::vector<std::string> f(first.begin(), first.end() - 1), s = second;
    s.insert(s.begin(), first.back());
    std::size_t width = std::max(utf8string_length(string_mapconcat(f, " ")),
                                 utf8string_length(string_mapconcat(s, " ")));
    if (width >= best) break;
    best = width;
    first = std::move(f);
    second = std::move(s);
  }
  return {string_mapconcat(first, " "), string_mapconcat(second, " ")};
}

}  // namespace core

/*
 * Tests UTF-8 text kept in ordinary byte strings. Lengths, indices and search results count code
 * points and not bytes, so most samples mix one-, two- and three-byte characters to make the two
 * counts differ. Encoding covers the old range of up to six bytes. Malformed bytes never raise an
 * error on decoding: they turn into the replacement character, while splitting into pieces keeps
 * the original bytes.
 */
#include "core/utf8string.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using U = std::vector<std::uint32_t>;
using S = std::vector<std::string>;
constexpr std::uint32_t kBad = core::kReplacementCharacter;

TEST(Utf8String, EncodesEachLengthAndDecodesBack) {
  struct Row {
    std::int64_t code_point;
    std::size_t bytes;
  };
  // The values sit on both sides of the points where a further byte is needed, such as 0x7FF with
  // 2 and 0x800 with 3. The range goes beyond today's limit of 0x10FFFF up to 31 bits, and the
  // surrogate 0xD800 is encoded like any other value.
  for (Row r : {Row{0x7F, 1}, Row{0x80, 2}, Row{0x7FF, 2}, Row{0x800, 3}, Row{0xFFFF, 3},
                Row{0xD800, 3}, Row{0x10000, 4}, Row{0x1FFFFF, 4}, Row{0x200000, 5},
                Row{0x3FFFFFF, 5}, Row{0x4000000, 6}, Row{0x7FFFFFFF, 6}}) {
    SCOPED_TRACE(r.code_point);
    std::string s = core::unicode_to_utf8string(r.code_point);
    EXPECT_EQ(s.size(), r.bytes);
    EXPECT_EQ(core::utf8string_to_unicode(s), U{static_cast<std::uint32_t>(r.code_point)});
  }
  // The lead byte carries 1 bit and the five others 6 bits each, 31 in total and all set here.
  EXPECT_EQ(core::unicode_to_utf8string(0x7FFFFFFF), "\xFD\xBF\xBF\xBF\xBF\xBF");
  // A negative value is not an error: it gives a single byte, for -1 the low seven bits.
  EXPECT_EQ(core::unicode_to_utf8string(-1), "\x7F");
  const std::string text = "A\xC3\xA9\xE2\x82\xAC";
  EXPECT_EQ(core::utf8string_to_unicode(text), (U{0x41, 0xE9, 0x20AC}));
  EXPECT_EQ(core::unicode_to_utf8string({0x41, 0xE9, 0x20AC}), text);
  EXPECT_EQ(core::unicode_to_utf8string(U{0x41, 0xE9, 0x20AC}), text);
  EXPECT_EQ(core::unicode_to_utf8string(std::vector<std::int64_t>{}), "");
  // Unsigned 64-bit code points beyond int64 must not wrap round to negative (one-byte) ones.
  for (auto encode : {+[] { return core::unicode_to_utf8string(0x80000000LL); },
                      +[] {
                        // As a signed number this value is negative, so a careless conversion
                        // would yield one byte where an error is due.
                        return core::unicode_to_utf8string(
                            std::vector<std::uint64_t>{0x41, 0x8000000000000041ULL});
                      }}) {
    try {
      encode();
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "unicode->utf8string: illegal format");
    }
  }
}

TEST(Utf8String, BadSequencesDecodeToReplacementAndAdvance) {
  struct Row {
    const char* name;
    std::string bytes;
    U decoded;
  };
  // A replacement covers the lead byte and the continuation bytes that belong to it, so an
  // overlong form gives one. A byte that cannot continue the sequence is not swallowed: 0x41 after
  // 0xC3 is still read as a letter, and a second lead byte starts a new character.
  const Row rows[] = {
      {"overlong zero", "\xC0\x80", {kBad}},
      {"overlong slash", "\xE0\x80\xAF!", {kBad, '!'}},
      {"ascii after lead", "\xC3\x41", {kBad, 0x41}},
      {"cut short at end", "a\xC3", {'a', kBad}},
      {"cut short three", "\xE2\x82", {kBad}},
      {"stray continuation", "\x80z", {kBad, 'z'}},
      {"stray FE FF", "\xFE\xFF", {kBad, kBad}},
      {"lead then lead", "\xC3\xC3\xA9", {kBad, 0xE9}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(core::utf8string_to_unicode(r.bytes), r.decoded);
    // A bad sequence keeps its own bytes, so splitting and joining gives the text back.
    EXPECT_EQ(core::list_to_utf8string(core::utf8string_to_list(r.bytes)), r.bytes);
  }
}

TEST(Utf8String, IndexingCountsCodePoints) {
  const std::string e_acute = "\xC3\xA9";
  const std::string s = e_acute + "a";
  // Three bytes but two code points, so index 2 is already past the end.
  EXPECT_EQ(core::utf8string_length(s), 2u);
  EXPECT_EQ(core::utf8string_ref(s, 0), e_acute);
  EXPECT_THROW(core::utf8string_ref(s, 2), std::out_of_range);
  EXPECT_EQ(core::utf8char_to_integer(e_acute), 0xE9u);
  EXPECT_EQ(core::integer_to_utf8char(0xE9), e_acute);
  // Five code points in eight bytes. The literal is broken before "c" because a hex escape takes
  // in all the hex digits that follow, and c is one.
  const std::string five = "a" + e_acute + "b\xE2\x82\xAC" + "c";
  EXPECT_EQ(core::utf8substring(five, 1, 3), e_acute + "b");
  EXPECT_EQ(core::utf8substring(five, 3, 5),
            "\xE2\x82\xAC"
            "c");
  // An empty range is allowed, whereas an end of 6 with five characters raises.
  EXPECT_EQ(core::utf8substring(five, 2, 2), "");
  EXPECT_THROW(core::utf8substring(five, 2, 6), std::out_of_range);
  EXPECT_EQ(core::utf8string_to_list(five), (S{"a", e_acute, "b", "\xE2\x82\xAC", "c"}));
}

TEST(Utf8String, BuildingFromPieces) {
  // A single char is taken as a raw byte and not as the code point 0xE9, so the result is not
  // valid UTF-8 by itself.
  EXPECT_EQ(core::char_to_utf8char('\xE9'), "\xE9");
  EXPECT_EQ(core::char_to_utf8char("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(core::make_utf8string(3), "   ");
  EXPECT_EQ(core::make_utf8string(2, "\xC3\xA9"), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(core::utf8string('a', "\xC3\xA9", std::string("b")),
            "a\xC3\xA9"
            "b");
  EXPECT_EQ(core::utf8string_append("a", std::string("b"), std::string_view("c")), "abc");
}

TEST(Utf8String, SplittingAndExploding) {
  const std::string e = "\xC3\xA9";
  EXPECT_EQ(core::utf8string_split("a" + e + ",b", ','), (S{"a" + e, "b"}));
  // A separator at the end adds no empty piece, but one at the start does, as the next line shows.
  // An empty text gives no pieces at all.
  EXPECT_EQ(core::utf8string_split("a" + e + ",b,", ','), (S{"a" + e, "b"}));
  EXPECT_EQ(core::utf8string_split(",a", ','), (S{"", "a"}));
  EXPECT_TRUE(core::utf8string_split("", ',').empty());
  EXPECT_EQ(core::utf8string_split("x" + e + "y", e), (S{"x", "y"}));
  // The delimiters are kept as pieces of their own. The empty string is what lies between the
  // accented letter and the space right after it, and again nothing is added after a delimiter at
  // the end.
  EXPECT_EQ(core::utf8string_explode("a" + e + " b ", {' ', e}), (S{"a", e, "", " ", "b", " "}));
}

TEST(Utf8String, RemovingReplacingAndCase) {
  const std::string e = "\xC3\xA9";
  // Spaces inside the text go as well, so this is more than trimming.
  EXPECT_EQ(core::utf8string_remove_spaces(" a " + e + " "), "a" + e);
  EXPECT_EQ(core::utf8string_remove_char("a" + e + "b" + e, e), "ab");
  EXPECT_EQ(core::utf8string_replace_char("a" + e, e, 'e'), "ae");
  // The replacement may be longer than the character it replaces, here three bytes for one, so the
  // work cannot be done in place byte by byte.
  EXPECT_EQ(core::utf8string_replace_char("a" + e, 'a', "\xE2\x82\xAC"), "\xE2\x82\xAC" + e);
  // Case handling covers ASCII letters and leaves the accented one as it is. The comparison below
  // therefore treats its lower and upper case as different.
  EXPECT_EQ(core::utf8string_upcase(e + "a"), e + "A");
  EXPECT_TRUE(core::utf8char_ci_equal_p("A", "a"));
  EXPECT_FALSE(core::utf8char_ci_equal_p(e, "\xC3\x89"));
}

TEST(Utf8String, SearchingByCodePoint) {
  const std::string e = "\xC3\xA9";
  const std::string text = e + e + "ab" + e;
  // The match begins at byte 5 but is reported as position 3, after two accented letters and the
  // "a".
  EXPECT_EQ(core::utf8string_contains(text, "b" + e), 3u);
  EXPECT_EQ(core::utf8string_contains(text, ""), 0u);
  EXPECT_EQ(core::utf8string_contains(text, "a"), 2u);
  EXPECT_EQ(core::utf8string_contains(text, "ba"), std::nullopt);
  EXPECT_EQ(core::utf8string_contains_ci(text, "AB"), 2u);
  std::vector<std::string> firsts;
  auto spy = [&](std::string_view sought, std::string_view at) {
    firsts.emplace_back(sought);
    return sought == at;
  };
  // The custom comparison gets the sought character first and the one from the text second. Three
  // calls for a match at position 2 show that the search goes left to right and stops there.
  EXPECT_EQ(core::utf8string_index(text, "a", spy), 2u);
  EXPECT_EQ(firsts, (S{"a", "a", "a"}));
}

TEST(Utf8String, SplitIntoTwoCountsCodePoints) {
  using P = std::array<std::string, 2>;
  const std::string e = "\xC3\xA9";
  // The text is cut at the space that balances the halves best, and that space is dropped: 7
  // against 5 characters beats 3 against 9. In the next sample the two spaces tie, 1 against 3 and
  // 3 against 1, and the later one is taken.
  EXPECT_EQ(core::utf8string_split_into_two("one two three"), (P{"one two", "three"}));
  // Counted in bytes the balance would fall after the first word instead.
  EXPECT_EQ(core::utf8string_split_into_two(e + " " + e + " a"), (P{e + " " + e, "a"}));
  EXPECT_EQ(core::utf8string_split_into_two("  "), (P{"", ""}));
}

}  // namespace

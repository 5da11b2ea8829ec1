/*
 * Checks helpers that trim, split, search, join, replace and change the case of text. Many tests
 * walk a table of inputs and expected results, and name the input when a row fails. The rows
 * concentrate on the edges: empty strings, separators at either end, patterns longer than the text
 * and matches that could overlap.
 */
#include "core/string.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using core::Value;
using S = std::vector<std::string>;

TEST(String, TrimAndRemove) {
  struct Row {
    const char* in;
    const char* trimmed;
    const char* unquoted;
  };
  // Trimming takes spaces but leaves tabs. Quotes go only as a pair around the text: a lone quote
  // or one at the start alone stays, and two quotes with nothing between them give an empty
  // string.
  const Row rows[] = {
      {"  a b  ", "a b", "  a b  "}, {"   ", "", "   "}, {"\ta\t", "\ta\t", "\ta\t"},
      {"\"a\"", "\"a\"", "a"},       {"\"", "\"", "\""}, {"\"ab", "\"ab", "\"ab"},
      {"\"\"", "\"\"", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(core::string_trim(r.in), r.trimmed);
    EXPECT_EQ(core::string_remove_quotes(r.in), r.unquoted);
  }
  EXPECT_EQ(core::string_remove_spaces(" a b "), "ab");
  EXPECT_EQ(core::string_remove_char("banana", 'a'), "bnn");
}

TEST(String, SplitAndExplode) {
  struct Row {
    const char* in;
    S pieces;
  };
  // A separator at the end adds no empty piece, but one at the start or right after another does:
  // "a," gives one piece and ",a" gives two. An empty input gives no pieces at all, while ","
  // gives a single empty one.
  const Row rows[] = {{"a,b,c", {"a", "b", "c"}},
                      {"a,,b", {"a", "", "b"}},
                      {",a", {"", "a"}},
                      {"a,", {"a"}},
                      {",", {""}},
                      {"", {}},
                      {"a,b,", {"a", "b"}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(core::string_split(r.in, ','), r.pieces);
  }
  // Separators are kept as pieces of their own, so two in a row have an empty piece between them:
  // "a  b" gives five pieces.
  const std::pair<const char*, S> exploded[] = {{"a b", {"a", " ", "b"}},
                                                {" a", {"", " ", "a"}},
                                                {"a  b", {"a", " ", "", " ", "b"}},
                                                {"a ", {"a", " "}},
                                                {"x+y z", {"x", "+", "y", " ", "z"}}};
  for (const auto& [in, out] : exploded) {
    SCOPED_TRACE(in);
    EXPECT_EQ(core::string_explode(in, {' ', '+'}), out);
  }
}

TEST(String, CaseChangesTouchAsciiLettersOnly) {
  // The two bytes \xc3\xa9 are one UTF-8 letter and pass through unchanged; the z after them is
  // still raised.
  EXPECT_EQ(core::string_upcase("ab1\xc3\xa9z"), "AB1\xc3\xa9Z");
  EXPECT_EQ(core::string_downcase("AB-c"), "ab-c");
  EXPECT_EQ(core::string_capitalize("hELLO wORLD"), "Hello World");
  EXPECT_EQ(core::string_capitalize("x-RAY"), "X-Ray");
  // A digit does not belong to a word, so the letter after it starts a new one and is raised.
  EXPECT_EQ(core::string_capitalize("3rd place"), "3Rd Place");
  std::string s = "abc";
  // This form changes its argument in place and returns a reference to that same string, hence the
  // comparison of addresses.
  EXPECT_EQ(&core::string_upcase_x(s), &s);
  EXPECT_EQ(s, "ABC");
}

TEST(String, SearchingAndCounting) {
  EXPECT_EQ(core::string_contains("hello", ""), 0u);
  EXPECT_EQ(core::string_contains("", ""), 0u);
  EXPECT_EQ(core::string_contains("hello", "lo"), 3u);
  EXPECT_EQ(core::string_contains("hello", "hello!"), std::nullopt);
  EXPECT_EQ(core::string_contains("hello", "o"), 4u);
  EXPECT_EQ(core::string_contains_ci("HeLLo", "ll"), 2u);
  EXPECT_EQ(core::string_index("abc", 'c'), 2u);
  EXPECT_EQ(core::string_index("abc", 'z'), std::nullopt);

  // Comparisons always see the sought character first.
  std::vector<std::pair<char, char>> calls;
  // Records each pair it is asked about, which fixes both the argument order and the point where
  // the search stops.
  auto spy = [&](char a, char b) {
    calls.emplace_back(a, b);
    return a == b;
  };
  EXPECT_EQ(core::string_index("xc", 'c', spy), 1u);
  EXPECT_EQ(calls, (std::vector<std::pair<char, char>>{{'c', 'x'}, {'c', 'c'}}));
  calls.clear();
  EXPECT_EQ(core::string_contains("abd", "bd", spy), 1u);
  // At position 0 b fails against a; at position 1 b and then d match, and nothing further is
  // compared.
  EXPECT_EQ(calls, (std::vector<std::pair<char, char>>{{'b', 'a'}, {'b', 'b'}, {'d', 'd'}}));

  struct Row {
    const char* str;
    const char* pattern;
    std::size_t count;
  };
  // Matches may overlap: "aa" is found in "aaa" at 0 and at 1. An empty pattern counts as 0,
  // although string_contains finds it at position 0.
  for (Row r : {Row{"abcabc", "bc", 2}, Row{"aaa", "aa", 2}, Row{"abc", "", 0}, Row{"", "", 0},
                Row{"abc", "c", 1}, Row{"ab", "abc", 0}}) {
    SCOPED_TRACE(std::string(r.str) + "/" + r.pattern);
    EXPECT_EQ(core::string_count(r.str, r.pattern), r.count);
  }
}

TEST(String, MapconcatTurnsElementsIntoText) {
  EXPECT_EQ(core::string_mapconcat(S{"a", "b"}, ", "), "a, b");
  EXPECT_EQ(core::string_mapconcat(S{}, ", "), "");
  // Strings inside a Value are joined without their quotes, and the keyword keeps its colon.
  EXPECT_EQ(core::string_mapconcat(Value::read("(1 \"b\" c: -4)"), ", "), "1, b, c:, -4");
  EXPECT_EQ(core::string_mapconcat(Value::vector({"x", "y"}), "+"), "x+y");
  // A Value that is neither a list, a vector nor a string gives empty text and not an error.
  EXPECT_EQ(core::string_mapconcat(Value(5), "+"), "");
  // The function may return something other than text: 2 * x yields numbers, which are then
  // written out.
  EXPECT_EQ(core::string_mapconcat(std::vector<int>{1, 2}, "-", [](int x) { return 2 * x; }),
            "2-4");
  EXPECT_EQ(core::string_mapconcat(std::string("abc"), "."), "a.b.c");
  EXPECT_EQ(core::string_mapconcat(Value("abc"), "."), "a.b.c");
  EXPECT_EQ(core::string_mapconcat(Value(""), "."), "");
}

TEST(String, Replacing) {
  EXPECT_EQ(core::string_replace_char("a.b.c", '.', '/'), "a/b/c");
  struct Row {
    const char* str;
    const char* search;
    const char* replace;
    const char* out;
  };
  // Unlike counting, replacing does not overlap: "aaaa" holds two separate "aa". Inserted text is
  // not searched again, or putting "--" for "-" would not end. An empty search text changes
  // nothing.
  for (Row r :
       {Row{"aaaa", "aa", "b", "bb"}, Row{"ab", "abc", "x", "ab"}, Row{"abc", "", "x", "abc"},
        Row{"a-b-", "-", "--", "a--b--"}, Row{"xyz", "y", "", "xz"}}) {
    SCOPED_TRACE(r.str);
    EXPECT_EQ(core::string_replace_substring(r.str, r.search, r.replace), r.out);
  }
}

TEST(String, SplitIntoTwoBalancesWidths) {
  using P = std::array<std::string, 2>;
  EXPECT_EQ(core::string_split_into_two("one two three"), (P{"one two", "three"}));
  EXPECT_EQ(core::string_split_into_two("  word "), (P{"word", ""}));
  EXPECT_EQ(core::string_split_into_two("   "), (P{"", ""}));
  // Of the possible breaks, 4 and 8 characters, 6 and 6, or 8 and 4, the even one is chosen.
  EXPECT_EQ(core::string_split_into_two("aaaa b c dddd"), (P{"aaaa b", "c dddd"}));
}

TEST(String, PrefixAndSuffix) {
  EXPECT_TRUE(core::string_prefix_p("", "abc"));
  EXPECT_TRUE(core::string_prefix_p("he", "hello"));
  // A prefix longer than the text is simply no match.
  EXPECT_FALSE(core::string_prefix_p("hello", "he"));
  EXPECT_TRUE(core::string_suffix_p("lo", "hello"));
  EXPECT_FALSE(core::string_suffix_p("hello!", "hello"));
  EXPECT_TRUE(core::string_prefix_ci_p("HE", "hello"));
  EXPECT_TRUE(core::string_suffix_ci_p("LO", "hello"));
  EXPECT_FALSE(core::string_suffix_ci_p("LA", "hello"));
}

}  // namespace

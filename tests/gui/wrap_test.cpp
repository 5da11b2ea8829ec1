/*
 * Checks how text is split into lines for a given width, using a font with widths simple enough to
 * count by hand. Lines fill from the start, or from the end for the right-to-left form, and a word
 * too long for a line is cut into pieces.
 */
#include "gui/wrap.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using namespace gui;
using Lines = std::vector<std::string>;

// Every letter and the space 6 wide; 'W' 10 wide; e acute 6 wide.
FontTable mono_font() {
  FontTable f;
  f.push_back({0, {0, 10, 0, 0, 0, 0, 0}, 0, 0.0, 0});
  for (int c = 'a'; c <= 'z'; ++c) f.push_back({c, {5, 7, 0, 0, 0, 1, 1}, 0, 6.0, 7});
  f.push_back({' ', {0, 0, 0, 0, 0, 0, 0}, 0, 6.0, 0});
  f.push_back({'W', {9, 7, 0, 0, 0, 1, 1}, 0, 10.0, 7});
  f.push_back({233, {5, 7, 0, 0, 0, 1, 1}, 0, 6.0, 7});
  return f;
}

class Wrap : public gui_testing::GuiTest {
 protected:
  FontTable font = mono_font();
};

TEST_F(Wrap, LeftToRight) {
  struct Case {
    const char* what;
    const char* text;
    double w;
    Lines lines;
  } cases[] = {
      {"fits", "ab cd", 40, {"ab cd"}},
      {"one word a line", "aaa bbb", 30, {"aaa\n", "bbb"}},
      {"trailing space kept", "aaa bbb ", 30, {"aaa\n", "bbb "}},
      {"fractional width truncated", "aaa bbb", 42.9, {"aaa bbb"}},
      {"paragraphs", "a\n\nb", 30, {"a", "", "b"}},
      {"long word cut, last piece continues", "ab cdefghij", 20, {"ab ", "cde", "fgh", "ij"}},
      {"long word after a line", "ab cdefghijk x", 20, {"ab ", "cde", "fgh", "ijk", " x"}},
      {"first letter too wide", "W", 8, {"", "W"}},
      {"empty", "", 20, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(string_split_width(c.text, c.w, font), c.lines);
  }
}

TEST_F(Wrap, BreakingAWord) {
  struct Case {
    const char* text;
    std::int64_t W;
    Lines pieces;
  } cases[] = {
      {"abcdefg", 18, {"abc", "def", "g"}},
      {"abcdef", 18, {"abc", "def"}},
      {"WWW", 8, {"W", "W", "W"}},  // each first letter alone, yet the cut ends
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 12, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},  // by code, not byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(string_split_width_break(c.text, c.W, font), c.pieces);
  }
}

TEST_F(Wrap, RightToLeftFillsFromTheEnd) {
  // The 8 characters need 48 units. The last six, 36 wide, form the first line and keep their
  // leading space; the rest follows. Paragraphs still come in their original order.
  EXPECT_EQ(string_split_width_rtl("aa bb cc", 40, font), (Lines{" bb cc", "aa"}));
  EXPECT_EQ(string_split_width_rtl("aa bb", 60, font), (Lines{"aa bb"}));
  EXPECT_EQ(string_split_width_rtl("aa\n\nbb", 60, font), (Lines{"aa", "", "bb"}));
}

}  // namespace

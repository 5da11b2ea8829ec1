/*
 * Checks how text is measured, cut and drawn, mostly with a small font whose metrics make the sums
 * easy to follow. A string becomes glyph codes, the codes are looked up in the font table, and a
 * pen moves by each advance while pictures are placed relative to the baseline. Width, clipping
 * and aligned labels rest on the same advances, so the expected numbers of the tests agree with
 * one another. Drawing is read back from the vertices in gl.draws.
 */
#include "gui/text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::GuiTest;

// A small font of known metrics on the toolkit's white texture.
GlyphEntry glyph(int code, double w, double h, int ox, double adv, int oy) {
  return {code, {w, h, textures::glgui_box, 0.1, 0.2, 0.3, 0.4}, ox, adv, oy};
}

// The code 0 entry comes first and gives the line height; a later test drops it with begin() + 1,
// so its place matters. The short form has no offsets or advance of its own. Code '?' is left out
// on purpose of the tests for missing glyphs.
FontTable test_font() {
  return {
      glyph(0, 0, 10, 0, 0, 0),      // line height 10
      glyph('a', 4, 6, 1, 5.25, 6),  // sits on the baseline
      glyph('g', 4, 7, 1, 5.0, 4),   // descends 3 below it
      glyph('|', 1, 12, 2, 5.0, 9),  // 9 above, 3 below
      glyph(' ', 0, 0, 0, 4.0, 0),
      glyph('z', 0, 0, 0, 0.0, 0),  // zero advance
      GlyphEntry::short_form('s', {3, 5, textures::glgui_box, 0, 0, 1, 1}),
      glyph(233, 5, 8, 0, 6.0, 8),  // e acute
  };
}

class Text : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    font = test_font();  // after start-up, which makes the white texture
  }
  FontTable font;
};

TEST_F(Text, GlyphRectanglesOfAShortStringInAscii12) {
  const FontTable& f = assets::ascii_12_fnt;
  const std::string text = "Hi, g!";
  glgui_renderstring(10, 100, text, f, core::Yellow);
  // The pen is tracked here independently of the renderer, by adding up advances from the table.
  // One wrong advance would shift all later rectangles.
  double pen = 10;
  std::size_t k = 0;
  for (char c : text) {
    SCOPED_TRACE(std::string(1, c));
    const GlyphEntry* g = glgui_glyph(f, c);
    ASSERT_NE(g, nullptr);
    // A space makes no draw call but still moves the pen, so k runs behind the character count.
    if (c != ' ') {
      ASSERT_LT(k, gl.draws.size());
      const auto& d = gl.draws[k++];
      // The offset gives the top edge above the baseline, and the picture hangs down from it by
      // its height.
      const double left = pen + g->offsetx(), top = 100 + g->offsety();
      EXPECT_BOX(bounds(d), left, top - g->image.height, left + g->image.width, top);
      EXPECT_FLOAT_EQ(static_cast<float>(d.vertices[0].u), static_cast<float>(g->image.u1));
      EXPECT_EQ(d.vertices[0].r, 255);
      EXPECT_EQ(d.vertices[0].b, 0);
      EXPECT_EQ(d.texture, glcore::glcore_texture_entry(g->image.texture)->name);
    }
    pen += g->advancex();
  }
  // Catches surplus draws that the loop would not look at.
  EXPECT_EQ(k, gl.draws.size());
}

TEST_F(Text, EmptyTextAndSpaces) {
  glgui_renderstring(0, 0, "", font, core::White);
  glgui_renderstring(0, 0, "   ", font, core::White);
  EXPECT_TRUE(gl.draws.empty());
  EXPECT_EQ(glgui_stringwidth("", font), 0);
  EXPECT_EQ(glgui_stringheight("", font), (std::array<double, 2>{0.0, 0.0}));
  EXPECT_EQ(glgui_stringwidth("   ", font), 12);
  const double space = assets::font_glyph(assets::ascii_12_fnt, ' ')->advancex();
  // The sum is rounded up once at the end, not per glyph.
  EXPECT_EQ(glgui_stringwidth("   ", assets::ascii_12_fnt),
            static_cast<std::int64_t>(std::ceil(3 * space)));
  EXPECT_EQ(glgui_stringwidth("   ", assets::ascii_12_fnt), 12);
}

TEST_F(Text, WidthsRoundUpAndMissingCodesCountNothing) {
  struct Case {
    // One 'a' is 5.25 and becomes 6, but two are 10.5 and become 11, not 12. The '?' is missing
    // from the font and adds nothing, so "a?a" is as wide as "aa".
    const char* text;
    std::int64_t width;
  } cases[] = {{"a", 6}, {"aa", 11}, {"a?a", 11}, {"ag", 11}, {"s", 3}, {"z", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(glgui_stringwidth(c.text, font), c.width);
  }
  // The per-glyph list stays unrounded and keeps a 0 for the missing code, so its entries still
  // line up with the characters.
  EXPECT_EQ(glgui_stringwidth_lst("a?s", font), (std::vector<double>{5.25, 0.0, 3.0}));
}

TEST_F(Text, MissingCodeNeitherDrawsNorAdvances) {
  glgui_renderstring(0, 0, "?a", font, core::White);
  ASSERT_EQ(gl.draws.size(), 1u);
  // The pen is still at 0 after '?', so the picture starts at the offset 1 and ends at 1 + 4.
  EXPECT_BOX(bounds(gl.draws[0]), 1, 0, 5, 6);
}

TEST_F(Text, ShortEntrySitsOnTheBaselineAndAdvancesByItsWidth) {
  glgui_renderstring(20, 50, "sa", font, core::White);
  ASSERT_EQ(gl.draws.size(), 2u);
  // The 3 x 5 picture stands on baseline 50 with no side offset. The pen moves by 3 to 23, and the
  // 'a' then starts at 23 + 1 = 24.
  EXPECT_BOX(bounds(gl.draws[0]), 20, 50, 23, 55);
  EXPECT_BOX(bounds(gl.draws[1]), 24, 50, 28, 56);
}

TEST_F(Text, HeightSpansAboveAndBelowTheBaseline) {
  EXPECT_EQ(glgui_stringheight("a", font), (std::array<double, 2>{6.0, 0.0}));
  // The pair holds the highest top and the lowest bottom. For 'g' the bottom is 4 - 7 = -3, while
  // 'a' supplies the top of 6.
  EXPECT_EQ(glgui_stringheight("ag", font), (std::array<double, 2>{6.0, -3.0}));
  EXPECT_EQ(glgui_stringheight("?", font), (std::array<double, 2>{0.0, 0.0}));
  EXPECT_EQ(glgui_fontheight(font), 10);
  FontTable no_zero(font.begin() + 1, font.end());
  // Without code 0 the result is 6, the height of 'a', which is now the first entry.
  EXPECT_EQ(glgui_fontheight(no_zero), 6);
}

TEST_F(Text, ClipListKeepsWhatFits) {
  const Codes codes{'z', 'a', 'a', 'z', 'a'};
  // Three advances of 5.25 make exactly 15.75, and an exact fit is kept. At 15.7 the last 'a'
  // goes, but the zero-advance 'z' before it still fits, as does the leading one at width 0. The
  // cut falls at the first code that does not fit.
  struct Case {
    double w;
    Codes kept;
  } cases[] = {{15.75, codes}, {15.7, {'z', 'a', 'a', 'z'}}, {0, {'z'}}, {5.25, {'z', 'a'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(glgui_stringcliplist(c.w, codes, font), c.kept);
  }
  // From the left, 5.25 + 3 = 8.25 fits in 11 and the next 'a' makes 13.5. From the right, 8.25
  // fits too and the next 's' makes 11.25.
  EXPECT_EQ(glgui_stringclipright(11, "asas", font), "as");
  EXPECT_EQ(glgui_stringclipleft(11, "asas", font), "as");
  EXPECT_EQ(glgui_stringclipleft(9, "aass", font), "ss");
}

// Labels 3 x 'a' (15.75 -> 16 wide) in boxes 20 and 10 wide; the bar sets the vertical
// reference: above 9, below -3, so centery = y + h/2 - 3.
TEST_F(Text, AlignedLabelsAreCutAndPlaced) {
  // The picture begins 1 right of the pen. Right-aligned, the pen is at 100 + 20 - 16 = 104, or
  // 100 + 10 - 6 = 104 once cut to a single 'a'. Centred, it is at 100 + (20 - 16) / 2 = 102. A
  // centred label that had to be cut starts at the left edge, hence 101 and not 103.
  struct Case {
    const char* what;
    double w;
    int align;
    bool clipright;
    double first_left;  // left edge of the first glyph's picture
    std::size_t glyphs;
  } cases[] = {
      {"left fits", 20, GUI_ALIGNLEFT, false, 101, 3},
      {"left cut", 10, GUI_ALIGNLEFT, false, 101, 1},
      {"right fits", 20, GUI_ALIGNRIGHT, false, 105, 3},
      {"right cut", 10, GUI_ALIGNRIGHT, false, 105, 1},
      {"center fits", 20, GUI_ALIGNCENTER, false, 103, 3},
      {"center cut", 10, GUI_ALIGNCENTER, false, 101, 1},
      {"center cut right", 10, GUI_ALIGNCENTER, true, 101, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gl.clear();
    if (c.align == GUI_ALIGNLEFT) glgui_draw_text_left(100, 200, c.w, 30, "aaa", font, core::Red);
    if (c.align == GUI_ALIGNRIGHT) glgui_draw_text_right(100, 200, c.w, 30, "aaa", font, core::Red);
    if (c.align == GUI_ALIGNCENTER)
      glgui_draw_text_center(100, 200, c.w, 30, "aaa", font, core::Red, c.clipright);
    ASSERT_EQ(gl.draws.size(), c.glyphs);
    const auto b = bounds(gl.draws[0]);
    EXPECT_DOUBLE_EQ(b.x1, c.first_left);
    EXPECT_DOUBLE_EQ(b.y1, 212);  // baseline 200 + 15 - 3
  }
  // Which end survives a cut: "as" in 5.5 units keeps "a" from the left, "s" from the right.
  gl.clear();
  // The whole label needs 8.25. The survivor is told by its picture width, 4 for 'a' and 3 for
  // 's'.
  glgui_draw_text_left(0, 0, 5.5, 0, "as", font, core::Red);
  glgui_draw_text_right(0, 0, 5.5, 0, "as", font, core::Red);
  glgui_draw_text_center(0, 0, 5.5, 0, "as", font, core::Red);
  glgui_draw_text_center(0, 0, 5.5, 0, "as", font, core::Red, true);
  ASSERT_EQ(gl.draws.size(), 4u);
  EXPECT_DOUBLE_EQ(bounds(gl.draws[0]).x2 - bounds(gl.draws[0]).x1, 4);  // a
  EXPECT_DOUBLE_EQ(bounds(gl.draws[1]).x2 - bounds(gl.draws[1]).x1, 3);  // s
  EXPECT_DOUBLE_EQ(bounds(gl.draws[2]).x2 - bounds(gl.draws[2]).x1, 3);  // s
  EXPECT_DOUBLE_EQ(bounds(gl.draws[3]).x2 - bounds(gl.draws[3]).x1, 4);  // a
}

TEST_F(Text, ZeroHeightBoxUsesTheLabelsOwnExtent) {
  // above 9, below -3 with the bar: hh = 12, centery = y + 6 - 3.
  glgui_draw_text_left(0, 50, 100, 0, "a", font, core::Red);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_DOUBLE_EQ(bounds(gl.draws[0]).y1, 53);
}

TEST_F(Text, Utf8AndPlainModes) {
  const std::string text = "\xC3\xA9";  // e acute, two bytes
  EXPECT_EQ(glgui_string_to_glyphs(text), (Codes{233}));
  EXPECT_EQ(glgui_stringwidth(text, font), 6);
  glgui_utf8_set(false);
  // In plain mode each byte is a code of its own, read as unsigned. Neither is in the test font,
  // so the width below is 0.
  EXPECT_EQ(glgui_string_to_glyphs(text), (Codes{0xC3, 0xA9}));
  EXPECT_EQ(glgui_stringwidth(text, font), 0);
  // The same code list encodes differently by mode: 233 is one byte here and two after UTF-8 is
  // switched back on.
  EXPECT_EQ(glgui_glyphs_to_string({'a', 233}), "a\xE9");
  glgui_utf8_set(true);
  EXPECT_EQ(glgui_glyphs_to_string({'a', 233}), "a\xC3\xA9");
}

}  // namespace

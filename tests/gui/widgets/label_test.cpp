/*
 * Checks plain, input and wrapped text labels: how they edit text, place the cursor, take the
 * focus and draw. Most tests set properties, send events through glgui_event and read the text and
 * cursor position back from the widget; editing needs the focus, given by property or by a tap.
 * The drawing tests sort recorded draw calls by texture, which parts boxes such as cursor and
 * background from glyphs. The cursor blinks with a global clock, shown in even seconds and hidden
 * in odd ones, so tests that count boxes depend on the time they set.
 */
#include "gui/widgets/label.h"

#include <gtest/gtest.h>

#include <numeric>

#include "../fixture.h"
#include "core/app_state.h"
#include "gui/startup.h"
#include "gui/values.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

class Label : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    core::now = 0.0;  // even second: the cursor shows
  }
  void TearDown() override {
    core::now = 0.0;
    GuiTest::TearDown();
  }
  const FontTable& fnt = assets::ascii_14_fnt;
  TablePtr g = make_glgui();

  // An input label at (10, 10), 20 high and without a background colour. It gets the focus by
  // property, and its cursor starts behind the last character.
  TablePtr focused(const std::string& text, double w = 200) {
    TablePtr l = glgui_inputlabel(*g, 10, 10, w, 20, text, fnt, core::White);
    glgui_widget_set(*g, *l, prop::focus, true);
    return l;
  }
  void key(int code) { glgui_event(*g, core::EVENT_KEYRELEASE, code, 0); }
  // A label without text holds false, returned here as "#f" to tell it from an empty string.
  std::string text(const TablePtr& l) const {
    Value v = l->get(prop::label());
    return v.is_string() ? v.as_string() : "#f";
  }
  std::int64_t pos(const TablePtr& l) const { return l->integer(prop::focuspos()); }
  double width(const std::string& s) const { return double(glgui_stringwidth(s, fnt)); }
  // A callback counting its calls.
  Value counter(int& n) {
    return input_handle([&n](Gui&, Widget&, int, double, double) {
      ++n;
      return true;
    });
  }
};

TEST_F(Label, CursorFollowsTextSetByTheApplication) {
  EXPECT_EQ(pos(glgui_label(*g, 0, 0, 100, 0, "abc", fnt, core::White)), 3);
  TablePtr l = glgui_label(*g, 0, 0, 100, 0, false, fnt, core::White);
  EXPECT_EQ(pos(l), 0);
  glgui_widget_set(*g, *l, prop::label(), "hello");
  EXPECT_EQ(pos(l), 5);
  // New text normally moves the cursor to its end. With focusset the position is kept for one
  // change only: 2 survives "other text", and the flag is then cleared.
  glgui_widget_set(*g, *l, prop::focuspos(), 2);
  glgui_widget_set(*g, *l, prop::focusset(), true);
  glgui_widget_set(*g, *l, prop::label(), "other text");
  EXPECT_EQ(pos(l), 2);
  EXPECT_FALSE(l->flag(prop::focusset()));
  glgui_widget_set(*g, *l, prop::label(), false);
  EXPECT_EQ(pos(l), 0);
}

TEST_F(Label, KeyReleasesEditTheText) {
  // Each case is one key release: text, cursor and clearoninput before it, the key, then text and
  // cursor after it. 'X' at 1 in "abc" gives "aXbc" and moves the cursor to 2; delete at 1 removes
  // 'b' and leaves the cursor where it is.
  struct Case {
    const char* text;
    int pos;
    bool clear;
    int key;
    const char* want;
    int want_pos;
  } cases[] = {
      {"abc", 3, false, 'd', "abcd", 4},
      {"abc", 1, false, 'X', "aXbc", 2},
      {"abc", 0, false, core::EVENT_KEYBACKSPACE, "abc", 0},
      {"abc", 2, false, core::EVENT_KEYBACKSPACE, "ac", 1},
      {"abc", 3, false, core::EVENT_KEYDELETE, "abc", 3},
      {"abc", 1, false, core::EVENT_KEYDELETE, "ac", 1},
      {"abc", 2, false, core::EVENT_KEYLEFT, "abc", 1},
      {"abc", 0, false, core::EVENT_KEYLEFT, "abc", 0},
      {"abc", 3, false, core::EVENT_KEYRIGHT, "abc", 3},
      {"abc", 2, false, core::EVENT_KEYHOME, "abc", 0},
      {"abc", 1, false, core::EVENT_KEYEND, "abc", 3},
      {"abc", 3, true, core::EVENT_KEYBACKSPACE, "", 0},
      {"abc", 3, true, 'z', "z", 1},
      {"abc", 3, false, core::EVENT_KEYENTER, "abc", 3},
      {"abc", 3, false, core::EVENT_KEYTAB, "abc", 3},
      {"abc", 3, false, core::EVENT_KEYUP, "abc", 3},
      {"abc", 3, false, core::EVENT_KEYDOWN, "abc", 3},
      {"abc", 3, false, core::EVENT_KEYESCAPE, "abc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " key " + std::to_string(c.key));
    // Each case gets a new gui, since the label of the case before still has the focus and would
    // take the key too.
    g = make_glgui();
    TablePtr l = focused(c.text);
    int after = 0;
    glgui_widget_set(*g, *l, prop::aftercharcb(), counter(after));
    glgui_widget_set(*g, *l, prop::focuspos(), c.pos);
    glgui_widget_set(*g, *l, prop::clearoninput(), c.clear);
    key(c.key);
    EXPECT_EQ(text(l), c.want);
    EXPECT_EQ(pos(l), c.want_pos);
    // One key uses up clearoninput. The old text goes first and the key then acts on an empty
    // label, so 'z' gives "z" and backspace gives nothing.
    EXPECT_FALSE(l->flag(prop::clearoninput()));
    // The callback is due once if the key itself changed the length, counted after the clearing:
    // 'z' goes from 0 to 1 and counts, backspace stays at 0 and does not.
    EXPECT_EQ(after, text(l).size() != std::string(c.clear ? "" : c.text).size() ? 1 : 0);
  }
}

TEST_F(Label, OnlyAFocusedLabelEditsAndOnlyOnRelease) {
  TablePtr l = glgui_inputlabel(*g, 10, 10, 200, 20, "ab", fnt, core::White);
  key('c');
  EXPECT_EQ(text(l), "ab");
  glgui_widget_set(*g, *l, prop::focus, true);
  // A press must change nothing even with the focus, or a keystroke would be entered twice.
  glgui_event(*g, core::EVENT_KEYPRESS, 'c', 0);
  EXPECT_EQ(text(l), "ab");
  key('c');
  EXPECT_EQ(text(l), "abc");
}

TEST_F(Label, EnterKeepsAnInputLabelsTextAndEmptiesAPlainOne) {
  int calls = 0;
  TablePtr in = focused("abc");
  glgui_widget_set(*g, *in, prop::callback, counter(calls));
  key(core::EVENT_KEYENTER);
  EXPECT_EQ(text(in), "abc");
  EXPECT_EQ(calls, 1);
  TablePtr plain = glgui_label(*g, 10, 40, 200, 20, "xyz", fnt, core::White);
  // The focus is moved by hand, off the first label before on to the second, so that this enter
  // acts on the plain label alone.
  glgui_widget_set(*g, *in, prop::focus, false);
  glgui_widget_set(*g, *plain, prop::focus, true);
  key(core::EVENT_KEYENTER);
  EXPECT_EQ(text(plain), "");
  EXPECT_EQ(pos(plain), 0);
}

TEST_F(Label, PinFieldHandsOverItsTextAtTheLength) {
  TablePtr pin = glgui_label(*g, 10, 10, 200, 20, "", fnt, core::White);
  glgui_widget_set(*g, *pin, prop::focus, true);
  // A number is the length at which the field is complete; true, used further down, sets no
  // length, so five digits stay without a call.
  glgui_widget_set(*g, *pin, prop::password(), 4);
  std::vector<std::string> seen;
  glgui_widget_set(*g, *pin, prop::callback,
                   input_handle([&](Gui&, Widget& w, int type, double x, double) {
                     // Text, event type and key code are noted during the call, which shows that
                     // it comes before the field is emptied. The 52 expected below is the code of
                     // '4'.
                     seen.push_back(w.get(prop::label()).as_string() + " " + std::to_string(type) +
                                    " " + std::to_string(int(x)));
                     return true;
                   }));
  for (int c : {'1', '2', '3'}) key(c);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(text(pin), "123");
  key('4');
  EXPECT_EQ(seen, (std::vector<std::string>{"1234 3 52"}));
  EXPECT_EQ(text(pin), "");

  seen.clear();
  glgui_widget_set(*g, *pin, prop::password(), true);
  for (int c : {'1', '2', '3', '4', '5'}) key(c);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(text(pin), "12345");
}

TEST_F(Label, TapTakesTheFocusFromEveryWidgetOfTheGui) {
  TablePtr a = glgui_inputlabel(*g, 10, 10, 100, 20, "a", fnt, core::White);
  TablePtr b = glgui_inputlabel(*g, 10, 100, 100, 20, "b", fnt, core::White);
  // A bare widget with nothing but the focus, to show that the tap also clears it on widgets that
  // are not labels.
  TablePtr list = glgui_widget_add(*g, {{prop::focus, true}});
  int focused_calls = 0;
  glgui_widget_set(*g, *a, prop::onfocuscb(), counter(focused_calls));
  glgui_event(*g, core::EVENT_BUTTON1UP, 50, 20);
  EXPECT_TRUE(a->flag(prop::focus));
  EXPECT_FALSE(b->flag(prop::focus));
  EXPECT_FALSE(list->flag(prop::focus));
  EXPECT_EQ(focused_calls, 1);
  glgui_event(*g, core::EVENT_BUTTON1UP, 50, 20);
  EXPECT_EQ(focused_calls, 1);
  // The hit area reaches 5 units beyond the right edge, and no further.
  glgui_event(*g, core::EVENT_BUTTON1UP, 114, 110);
  EXPECT_TRUE(b->flag(prop::focus));
  EXPECT_FALSE(a->flag(prop::focus));
  // Both labels end at 10 + 100 = 110, so 114 is the last whole unit that hits and 115 misses. The
  // focus therefore stays with b.
  glgui_event(*g, core::EVENT_BUTTON1UP, 115, 20);
  EXPECT_TRUE(b->flag(prop::focus));
}

TEST_F(Label, PressOnAFocusedLabelPlacesTheCursor) {
  TablePtr l = focused("abcd");
  double first = glgui_stringwidth_lst("abcd", fnt)[0];
  struct Case {
    double x;
    int want;
  } cases[] = {{10 + 3, 0}, {10 + 5 + first / 2, 1}, {10 + 5 + width("abcd") + 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    glgui_event(*g, core::EVENT_BUTTON1DOWN, int(c.x), 20);
    EXPECT_EQ(pos(l), c.want);
  }
  // Without the focus a press leaves the cursor alone.
  glgui_widget_set(*g, *l, prop::focus, false);
  // The same x gave position 0 above, so the 4 left by the last case shows that this press was
  // ignored.
  glgui_event(*g, core::EVENT_BUTTON1DOWN, 13, 20);
  EXPECT_EQ(pos(l), 4);
}

TEST_F(Label, KeyEventsAreNeverConsumed) {
  TablePtr g2 = make_glgui();
  TablePtr a = focused("a");
  TablePtr b = glgui_inputlabel(*g2, 10, 10, 200, 20, "b", fnt, core::White);
  glgui_widget_set(*g2, *b, prop::focus, true);
  std::vector<TablePtr> guis = {g, g2};
  // The event passes on to the next gui as long as nobody consumes it, so a single key reaches the
  // focused label in both.
  EXPECT_EQ(glgui_event(guis, core::EVENT_KEYRELEASE, 'x', 0), std::optional<bool>(false));
  EXPECT_EQ(text(a), "ax");
  EXPECT_EQ(text(b), "bx");
}

class LabelDrawing : public Label {
 protected:
  // The glyph draws of a label drawing (everything but boxes of the plain white texture).
  std::vector<gui_testing::Box> glyphs() const {
    std::vector<gui_testing::Box> out;
    auto box_name = glcore::glcore_texture_entry(textures::glgui_box)->name;
    for (const auto& d : gl.draws)
      if (d.texture != box_name) out.push_back(bounds(d));
    return out;
  }
  std::vector<gui_testing::Box> boxes() const {
    std::vector<gui_testing::Box> out;
    auto box_name = glcore::glcore_texture_entry(textures::glgui_box)->name;
    for (const auto& d : gl.draws)
      if (d.texture == box_name) out.push_back(bounds(d));
    return out;
  }
};

TEST_F(LabelDrawing, FocusedTooWideTextShowsItsEndUnlessShowstart) {
  std::string s = "abcdefghijklmnopqrstuvwxyz";
  TablePtr l = focused(s, width(s) / 2);
  core::now = 1.0;  // no cursor
  glgui_label_draw(*g, *l);
  auto gs = glyphs();
  ASSERT_FALSE(gs.empty());
  EXPECT_NEAR(gs.back().x2, 10 + width(s) / 2, 2.0);  // the end, at the right edge
  gl.clear();
  glgui_widget_set(*g, *l, prop::showstart(), true);
  // Centring would cut off both ends of a text this wide, so showstart has to win over the
  // alignment.
  glgui_widget_set(*g, *l, prop::align, GUI_ALIGNCENTER);
  glgui_label_draw(*g, *l);
  gs = glyphs();
  ASSERT_FALSE(gs.empty());
  EXPECT_NEAR(gs.front().x1, 10, 2.0);  // the beginning, at the left edge
}

TEST_F(LabelDrawing, PasswordCursorSitsAfterTheAsterisks) {
  TablePtr l = focused("1234");
  glgui_widget_set(*g, *l, prop::password(), true);
  glgui_widget_set(*g, *l, prop::focuspos(), 2);
  glgui_label_draw(*g, *l);
  auto bs = boxes();
  ASSERT_EQ(bs.size(), 1u);  // the cursor
  double fh = glgui_fontheight(fnt);
  // The cursor stands behind the width of two asterisks, not of "12". It is 1 wide and as high as
  // the font, centred in the label's 20 units.
  EXPECT_BOX(bs[0], 10 + width("**"), 10 + (20 - fh) / 2, 10 + width("**") + 1, 10 + (20 + fh) / 2);
  EXPECT_EQ(glyphs().size(), 4u);

  gl.clear();
  // Only the whole second counts: 3.7 falls in second 3.
  core::now = 3.7;  // odd second: no cursor
  glgui_label_draw(*g, *l);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(LabelDrawing, SelectionIsABlackTextOnWhite) {
  TablePtr l = glgui_label(*g, 10, 10, 200, 20, "abc", fnt, core::White, core::Red);
  // Text that the next key will replace is drawn as selected, here even without the focus. No
  // cursor is drawn, which leaves two boxes in an even second.
  glgui_widget_set(*g, *l, prop::clearoninput(), true);
  glgui_label_draw(*g, *l);
  auto bs = boxes();
  ASSERT_EQ(bs.size(), 2u);  // background, highlight
  EXPECT_BOX(bs[0], 10, 10, 210, 30);
  EXPECT_BOX(bs[1], 10, 10, 10 + width("abc"), 30);
  EXPECT_EQ(gl.draws.back().vertices[0].r, 0);
}

TEST_F(LabelDrawing, WrappedLabelShowsItsEndWhileFocused) {
  double lh = glgui_fontheight(fnt);
  TablePtr l =
      glgui_label_wrapped(*g, 10, 10, 200, 3 * lh + 1, "a\nbb\nccc\ndddd\neeeee", fnt, core::White);
  core::now = 1.0;
  glgui_label_wrapped_draw(*g, *l);
  // Newlines draw nothing. The first three lines give 6 glyphs; with the focus the last three give
  // 12.
  EXPECT_EQ(glyphs().size(), 1u + 2 + 3);
  gl.clear();
  glgui_widget_set(*g, *l, prop::focus, true);
  glgui_label_wrapped_draw(*g, *l);
  EXPECT_EQ(glyphs().size(), 3u + 4 + 5);
  // The cursor at the very end sits on the last line, after its text.
  gl.clear();
  core::now = 0.0;
  glgui_label_wrapped_draw(*g, *l);
  auto bs = boxes();
  ASSERT_EQ(bs.size(), 1u);
  auto ws = glgui_stringwidth_lst("eeeee", fnt);
  EXPECT_NEAR(bs[0].x1, 10 + std::accumulate(ws.begin(), ws.end(), 0.0), 1e-6);
  // Lines hang from the top edge at 10 + 3 * lh + 1, so the third line ends at 11 and the spare
  // unit stays below it.
  EXPECT_NEAR(bs[0].y1, 10 + 3 * lh + 1 - 3 * lh, 1e-6);
}

TEST_F(LabelDrawing, WrappedLabelOfHeightZeroTakesAllItsLines) {
  double lh = glgui_fontheight(fnt);
  TablePtr l = glgui_label_wrapped(*g, 10, 10, 200, 0, "a\nbb\nccc", fnt, core::White, core::Red);
  glgui_label_wrapped_draw(*g, *l);
  ASSERT_FALSE(boxes().empty());
  EXPECT_BOX(boxes()[0], 10, 10, 210, 10 + 3 * lh);
  EXPECT_EQ(glyphs().size(), 6u);
  // The height of three lines is used for drawing only and is not written back to the widget.
  EXPECT_EQ(l->number(prop::h), 0);
}

TEST_F(Label, WrappedCursorCountsTheNewlines) {
  // Positions index the whole string with its newlines: 'a' is 0, 'c' is 3, 'd' is 4, 'e' is 6 and
  // the end is 8.
  TablePtr l = glgui_label_wrapped(*g, 10, 10, 200, 100, "ab\ncd\nef", fnt, core::White);
  glgui_widget_set(*g, *l, prop::focus, true);
  glgui_widget_set(*g, *l, prop::focuspos(), 4);  // between c and d
  key(core::EVENT_KEYHOME);
  EXPECT_EQ(pos(l), 3);
  key(core::EVENT_KEYEND);
  EXPECT_EQ(pos(l), 6);  // after d and its newline
  // A press on the third line, after its text, puts the cursor at the text's end.
  double lh = glgui_fontheight(fnt);
  // The label's top edge is at 110, so 2.5 line heights below it is the middle of the third line.
  glgui_event(*g, core::EVENT_BUTTON1DOWN, 150, int(110 - 2.5 * lh));
  EXPECT_EQ(pos(l), 8);
  // Below the last line the press counts as the end of the text.
  glgui_event(*g, core::EVENT_BUTTON1DOWN, 20, 12);
  EXPECT_EQ(pos(l), 8);
  // Inserting on the second line edits the right place.
  glgui_widget_set(*g, *l, prop::focuspos(), 4);
  // Position 4 is in front of 'd'; if the newline were not counted, it would fall behind it.
  key('X');
  EXPECT_EQ(text(l), "ab\ncXd\nef");
}

}  // namespace

/*
 * Tests plain and toggle buttons through their input, their recorded draws and real pixels. Input
 * tests call the input function and read armed, value and the recorded calls. Drawing tests
 * compare what the button draws with given boxes, or with the same picture built from simpler draw
 * calls, where order, positions and texture coordinates must agree. A single picture or string
 * makes a plain button; a list makes a toggle with one segment per entry and its selection in
 * value. The last test renders a whole gui and samples its pixels.
 */
#include "gui/widgets/button.h"

#include <gtest/gtest.h>

#include <functional>

#include "../fixture.h"
#include "basic_test_common.h"
#include "core/flofix.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/wrap.h"
#include "pixel_fixture.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::EVENT_MOTION;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

const FontTable& font() {
  return assets::ascii_14_fnt;
}

class Button : public gui_testing::BasicWidgetTest {
 protected:
  // The pictures borrow registered textures but have sizes of their own, 20 by 10 and 12 by 16,
  // and the expected positions in the tests rely on these.
  void SetUp() override {
    BasicWidgetTest::SetUp();
    pic = {20, 10, glgui_button_raw, 0.0, 0.0, 1.0, 1.0};
    icon = {12, 16, glgui_battery_raw, 0.0, 0.0, 1.0, 1.0};
  }
  // The draws one piece of code makes.
  std::vector<glcore::RecordedDraw> capture(const std::function<void()>& fn) {
    // The recorder is cleared first and its draws are returned by copy, so two captures can be
    // held side by side and compared.
    gl.clear();
    fn();
    return gl.draws;
  }
  // The sizes are asserted before any indexing, so a mismatch ends the comparison early. Of the
  // colours, red and alpha are compared; Grey and DimGrey, with red 190 and 105, are told apart by
  // that.
  static void expect_same(const std::vector<glcore::RecordedDraw>& got,
                          const std::vector<glcore::RecordedDraw>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].texture, want[i].texture);
      ASSERT_EQ(got[i].vertices.size(), want[i].vertices.size());
      for (std::size_t j = 0; j < got[i].vertices.size(); ++j) {
        const auto &a = got[i].vertices[j], &b = want[i].vertices[j];
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.u, b.u, 1e-6);
        EXPECT_NEAR(a.v, b.v, 1e-6);
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.a, b.a);
      }
    }
  }
  // Sets no colour, so the caller must first set the one the button would use.
  static void picture(double x, double y, const ImageDescriptor& img) {
    glcore::glCoreTextureDraw(x, y, img.width, img.height, img.texture, img.u1, img.v1, img.u2,
                              img.v2, 0.0);
  }

  TablePtr g = make_glgui();
  ImageDescriptor pic, icon;
};

TEST_F(Button, PressAndReleaseInsideCallsBackOnce) {
  TablePtr b = glgui_button(*g, 10, 20, 100, 40, pic, recorder());
  EXPECT_TRUE(glgui_button_input(*g, *b, EVENT_BUTTON1DOWN, 50, 30));
  EXPECT_EQ(b->get(prop::armed), Value(true));
  EXPECT_TRUE(glgui_button_input(*g, *b, EVENT_MOTION, 60, 30));
  EXPECT_TRUE(glgui_button_input(*g, *b, EVENT_BUTTON1UP, 60, 31));
  EXPECT_EQ(b->get(prop::armed), Value(false));
  EXPECT_EQ(events, (std::vector<std::string>{"4 60 31"}));
  EXPECT_EQ(b->get(prop::value), Value(0));  // a plain button has no value to change
}

TEST_F(Button, ReleaseOutsideDisarmsWithoutCallback) {
  TablePtr b = glgui_button(*g, 10, 20, 100, 40, pic, recorder());
  glgui_button_input(*g, *b, EVENT_BUTTON1DOWN, 50, 30);
  EXPECT_FALSE(glgui_button_input(*g, *b, EVENT_BUTTON1UP, 200, 30));
  EXPECT_EQ(b->get(prop::armed), Value(false));
  // The release is still consumed, since the point lies inside, though nothing is called.
  EXPECT_TRUE(glgui_button_input(*g, *b, EVENT_BUTTON1UP, 50, 30));  // no press: nothing
  EXPECT_TRUE(events.empty());
  // a callback that is not a procedure is ignored
  glgui_widget_set(*g, *b, prop::callback, Value(42));
  glgui_button_input(*g, *b, EVENT_BUTTON1DOWN, 50, 30);
  EXPECT_TRUE(glgui_button_input(*g, *b, EVENT_BUTTON1UP, 50, 30));
}

TEST_F(Button, HitTestIsStrict) {
  TablePtr b = glgui_button(*g, 10, 20, 100, 40, pic, false);
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {{10, 30, false}, {11, 30, true},  {110, 30, false}, {109.9, 30, true},
               {50, 20, false}, {50, 60, false}, {50, 59, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(glgui_button_input(*g, *b, EVENT_BUTTON1DOWN, c.x, c.y), c.inside);
    EXPECT_EQ(b->get(prop::armed), Value(c.inside));
    // Releasing at 0, 0 disarms the button, so the next case's armed value comes from its own
    // press.
    glgui_button_input(*g, *b, EVENT_BUTTON1UP, 0, 0);
  }
}

// With width 90 a segment is 30 wide, so 29 hits segment 0 and 31 segment 1. Width 100 is drawn in
// steps of 33, and 99 / 33 = 3 would be past the end; the last segment must be chosen there. A
// number is replaced by the segment hit, while a list gains it at the end or loses every copy of
// it, so {0, 0} ends empty.
TEST_F(Button, ToggleReleaseSelectsTheSegmentUnderThePointer) {
  struct Case {
    double w;
    Value before;
    double x;
    Value after;
  } cases[] = {
      {90, Value(0), 29, Value(0)},
      {90, Value(0), 31, Value(1)},
      {90, Value(0), 89, Value(2)},
      {90, Value(1), 89, Value(2)},
      {100, Value(0), 99, Value(2)},
      {90, Value::list({0, 2}), 45, Value::list({0, 2, 1})},
      {90, Value::list({0, 2}), 15, Value::list({2})},
      {90, Value::list({0, 0}), 15, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " " << c.before << " at " << c.x);
    TablePtr b = glgui_button_string(*g, 0, 0, c.w, 30, {"a", "b", "c"}, font(), recorder());
    glgui_widget_set(*g, *b, prop::value, c.before);
    events.clear();
    glgui_button_input(*g, *b, EVENT_BUTTON1DOWN, c.x, 10);
    glgui_button_input(*g, *b, EVENT_BUTTON1UP, c.x, 10);
    EXPECT_EQ(b->get(prop::value), c.after);
    // The callback runs even when the selection stays the same, as in the first case.
    EXPECT_EQ(events.size(), 1u);
  }
}

// For the background, rounded counts only together with solid-color: without that it is one
// picture, with it the box takes seven pieces. Being armed changes the colour from DimGrey to
// Grey.
TEST_F(Button, PlainBackgroundFollowsArmedAndSolidFlags) {
  TablePtr b = glgui_button(*g, 10, 20, 100, 40, pic, false);
  struct Case {
    bool armed, solid, rounded;
    std::size_t draws;
    glcore::TextureIndex texture;
    PackedColor color;
  } cases[] = {
      {false, false, false, 1, glgui_button_raw, core::DimGrey},
      {true, false, true, 1, glgui_button_raw, core::Grey},
      {false, true, false, 1, textures::glgui_box, core::DimGrey},
      {true, true, true, 7, glgui_rounded_corner_raw, core::Grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.armed << c.solid << c.rounded);
    b->put(prop::armed, c.armed);
    b->put(Prop("solid-color"), c.solid);
    b->put(prop::rounded, c.rounded);
    auto d = capture([&] { glgui_button_draw(*g, *b); });
    ASSERT_EQ(d.size(), c.draws + 1);  // background pieces, then the picture
    EXPECT_EQ(d[0].texture, name_of(c.texture));
    EXPECT_EQ(d[0].vertices[0].r, core::color_red(c.color));
    if (c.draws == 1) EXPECT_BOX(bounds(d[0]), 10, 20, 110, 60);
  }
}

TEST_F(Button, PictureIsCentredAtWholeUnits) {
  TablePtr b = glgui_button(*g, 10.5, 20, 101, 41, pic, false);
  auto d = capture([&] { glgui_button_draw(*g, *b); });
  ASSERT_EQ(d.size(), 2u);
  // fix(10.5 + 81 / 2.0) = 51, fix(20 + 31 / 2.0) = 35
  EXPECT_BOX(bounds(d[1]), 51, 35, 71, 45);
  EXPECT_EQ(d[1].vertices[0].r, 255);
}

// Each segment is 33 wide, the whole part of 100 / 3, and its background one less, which leaves
// the gap: 0 to 32, 33 to 65 and 66 to 98.
TEST_F(Button, ToggleSegmentsLeaveAGapAndUseTheEndPictures) {
  TablePtr b = glgui_button_string(*g, 0, 0, 100, 30, {"a", "b", "c"}, font(), false);
  gl.clear();
  glgui_button_draw(*g, *b);
  std::vector<glcore::RecordedDraw> backs;
  for (const auto& d : gl.draws)
    if (d.texture == name_of(glgui_button_raw)) backs.push_back(d);
  ASSERT_EQ(backs.size(), 3u);
  const double x1[] = {0, 33, 66};
  const ImageDescriptor* pieces[] = {&glgui_button_l_img, &glgui_button_m_img, &glgui_button_r_img};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_BOX(bounds(backs[i]), x1[i], 0, x1[i] + 32, 30);
    // The three end pictures share one texture, so the smallest u is what tells left, middle and
    // right apart.
    double umin = 1;
    for (const auto& v : backs[i].vertices) umin = std::min(umin, v.u);
    EXPECT_NEAR(umin, pieces[i]->u1, 1e-6);
    // a fresh toggle (value 0) shows segment 0 selected
    EXPECT_EQ(backs[i].vertices[0].r, i == 0 ? 190 : 105);
  }
  // one segment: the left end picture only
  TablePtr one = glgui_button(*g, 0, 0, 50, 30, std::vector<ImageDescriptor>{pic}, false);
  auto d = capture([&] { glgui_button_draw(*g, *one); });
  ASSERT_EQ(d.size(), 2u);
  // The quad has two vertices at u1 and two at u2, so the sum holds whatever their order.
  EXPECT_NEAR(d[0].vertices[0].u + d[0].vertices[1].u + d[0].vertices[2].u + d[0].vertices[3].u,
              2 * (glgui_button_l_img.u1 + glgui_button_l_img.u2), 1e-5);
  EXPECT_BOX(bounds(d[1]), 15, 10, 35, 20);
}

// prop::color tints the pictures: red for the first, black for the second. Segments are 45 wide,
// so the pictures would start at 12.5 and 57.5, which are cut to 12 and 57.
TEST_F(Button, ToggleColourListsGoOnePerSegment) {
  TablePtr b = glgui_button(*g, 0, 0, 90, 30, std::vector<ImageDescriptor>{pic, pic}, false);
  glgui_widget_set(*g, *b, prop::color,
                   Value::list({color_value(core::Red), color_value(core::Black)}));
  glgui_widget_set(*g, *b, Prop("solid-color"), true);
  auto d = capture([&] { glgui_button_draw(*g, *b); });
  ASSERT_EQ(d.size(), 4u);  // box, picture, box, picture
  EXPECT_BOX(bounds(d[0]), 0, 0, 44, 30);
  EXPECT_BOX(bounds(d[1]), 12, 10, 32, 20);
  EXPECT_EQ(d[1].vertices[0].r, 255);
  EXPECT_BOX(bounds(d[3]), 57, 10, 77, 20);
  EXPECT_EQ(d[3].vertices[0].r, 0);
}

// A plain label is stored as a list of one string and a toggle as a list of such lists, one per
// segment. A missing icon is stored as false.
TEST_F(Button, StringButtonDefaultsAndIconArgument) {
  TablePtr plain = glgui_button_string(*g, 0, 0, 100, 30, "Go", font(), false);
  TablePtr with = glgui_button_string(*g, 0, 0, 100, 30, "Go", font(), false, image_value(icon));
  EXPECT_EQ(plain->get(prop::image), Value::list({"Go"}));
  EXPECT_EQ(plain->get(Prop("icon")), Value(false));
  EXPECT_EQ(as_image(with->get(Prop("icon"))), icon);
  EXPECT_EQ(plain->get(prop::rounded), Value(true));
  EXPECT_EQ(plain->get(prop::align), Value(GUI_ALIGNCENTER));
  EXPECT_EQ(plain->get(Prop("direction")), Value(GUI_LEFTTORIGHT));
  EXPECT_EQ(plain->get(Prop("icon-space")), Value(5));
  EXPECT_EQ(plain->get(Prop("icon-align")), Value(GUI_ALIGNLEFT));
  EXPECT_EQ(plain->get(Prop("multiline")), Value(false));
  // Compared by address: the button must refer to the caller's table and not to a copy.
  EXPECT_EQ(as_font(plain->get(prop::font)), &font());
  TablePtr tog = glgui_button_string(*g, 0, 0, 100, 30, {"a", "b"}, font(), false);
  EXPECT_EQ(tog->get(prop::image), Value::list({Value::list({"a"}), Value::list({"b"})}));
}

// An align of false draws like right alignment. A solid, unrounded background is one
// glgui_draw_box call, so the expected drawing needs just that and the text.
TEST_F(Button, OneLineLabelFollowsAlign) {
  TablePtr b = glgui_button_string(*g, 10, 20, 100, 30, "Go", font(), false);
  b->put(Prop("solid-color"), true);
  b->put(prop::rounded, false);
  struct Case {
    Value align;
    void (*draw)(double, double, double, double, std::string_view, const FontTable&, PackedColor);
  } cases[] = {
      {Value(GUI_ALIGNLEFT), glgui_draw_text_left},
      {Value(GUI_ALIGNRIGHT), glgui_draw_text_right},
      {Value(false), glgui_draw_text_right},
      {Value(GUI_ALIGNCENTER),
       [](double x, double y, double w, double h, std::string_view s, const FontTable& f,
          PackedColor c) { glgui_draw_text_center(x, y, w, h, s, f, c); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align.write());
    b->put(prop::align, c.align);
    auto got = capture([&] { glgui_button_draw(*g, *b); });
    auto want = capture([&] {
      glgui_draw_box(10, 20, 100, 30, core::DimGrey);
      c.draw(10, 20, 100, 30, "Go", font(), core::White);
    });
    expect_same(got, want);
  }
}

// Whole lines are kept, from the start of the list, and y grows upwards. At 2.5 line heights two
// lines fit and half a line is left over, split above and below, so the first line stands at 7 +
// 1.25 * hl and the second at 7 + 0.25 * hl. At half a line nothing is drawn.
TEST_F(Button, MultilineLabelKeepsTheLinesThatFitCentred) {
  const double hl = glgui_fontheight(font());
  const std::vector<std::string> lines = {"one", "two", "three", "four"};
  struct Case {
    double h;
    int shown;
  } cases[] = {{hl * 2.5, 2}, {hl * 4, 4}, {hl * 9, 4}, {hl * 0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    auto got = capture([&] {
      glgui_button_draw_multiline_label(5, 7, 80, c.h, lines, font(), core::White, GUI_ALIGNLEFT);
    });
    auto want = capture([&] {
      const double top = 7 + c.h - hl - (c.h - c.shown * hl) / 2.0;
      for (int i = 0; i < c.shown; ++i)
        glgui_draw_text_left(5, top - i * hl, 80, hl, lines[i], font(), core::White);
    });
    expect_same(got, want);
  }
}

// The text loses 5 units on each side: x is 10 + 5 = 15 and the width 80 - 10 = 70. Wrapping must
// use the same 70, or lines would break in other places; the height stays 60.
TEST_F(Button, RoundedMultilineTextIsInsetAndWrapped) {
  const std::string label = "the quick brown fox jumps over";
  TablePtr b = glgui_button_string(*g, 10, 20, 80, 60, label, font(), false);
  b->put(Prop("multiline"), true);
  auto got = capture([&] { glgui_button_draw(*g, *b); });
  auto want = capture([&] {
    glcore::glCoreColor(core::DimGrey);
    glcore::glCoreTextureDraw(10, 20, 80, 60, glgui_button_img.texture, glgui_button_img.u1,
                              glgui_button_img.v1, glgui_button_img.u2, glgui_button_img.v2, 0.0);
    glgui_button_draw_multiline_label(15, 20, 70, 60, string_split_width(label, 70, font()), font(),
                                      core::White, GUI_ALIGNCENTER);
  });
  expect_same(got, want);
}

// Icon, label and a space of 5 are centred as one group, and the fraction is cut once, at the
// group's start. Stacked, the group is 16 + 5 + hl high. As y grows upwards, GUI_ALIGNTOP puts the
// label at gy and the icon above it at gy + hl + 5.
TEST_F(Button, IconStandsBesideAboveOrBelowTheLabel) {
  const double sw = static_cast<double>(glgui_stringwidth("Go", font()));
  const double hl = glgui_fontheight(font());
  TablePtr b = glgui_button_string(*g, 10, 20, 120, 60, "Go", font(), false, image_value(icon));
  b->put(Prop("solid-color"), true);
  b->put(prop::rounded, false);
  const double gx = (double)core::fix(10 + (120 - 12 - sw - 5) / 2.0);
  const double iy = (double)core::fix(20 + (60 - 16) / 2.0);
  const double gy = (double)core::fix(20 + (60 - 16 - hl - 5) / 2.0);
  struct Case {
    int al;
    double icon_x, icon_y, text_x, text_y, text_w, text_h;
  } cases[] = {
      {GUI_ALIGNLEFT, gx, iy, gx + 12 + 5, 20, sw, 60},
      {GUI_ALIGNRIGHT, gx + sw + 5, iy, gx, 20, sw, 60},
      {GUI_ALIGNBOTTOM, (double)core::fix(10 + (120 - 12) / 2.0), gy, 10, gy + 16 + 5, 120, hl},
      {GUI_ALIGNTOP, (double)core::fix(10 + (120 - 12) / 2.0), gy + hl + 5, 10, gy, 120, hl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.al);
    b->put(Prop("icon-align"), c.al);
    auto got = capture([&] { glgui_button_draw(*g, *b); });
    auto want = capture([&] {
      glgui_draw_box(10, 20, 120, 60, core::DimGrey);
      glcore::glCoreColor(core::White);
      picture(c.icon_x, c.icon_y, icon);
      glgui_draw_text_center(c.text_x, c.text_y, c.text_w, c.text_h, "Go", font(), core::White);
    });
    expect_same(got, want);
  }
}

// Each segment is 50 wide with a background of 49, and the icon stands at (50 - 12) / 2 = 19 in
// the first and 69 in the second. The label area is one line high, so just the first wrapped line
// shows, however many there are. Segment 0 is selected in a new toggle and so drawn in Grey.
TEST_F(Button, ToggleIconAboveGivesAMultilineLabelOneLine) {
  const double hl = glgui_fontheight(font());
  TablePtr b = glgui_button_string(*g, 0, 0, 100, 80, {"alpha beta gamma", "b"}, font(), false,
                                   Value::list({image_value(icon), image_value(icon)}));
  b->put(Prop("solid-color"), true);
  b->put(Prop("multiline"), true);
  b->put(Prop("icon-align"), GUI_ALIGNTOP);
  auto got = capture([&] { glgui_button_draw(*g, *b); });
  auto want = capture([&] {
    const double gy = (double)core::fix((80 - 16 - hl - 5) / 2.0);
    for (int i = 0; i < 2; ++i) {
      const double sx = i * 50;
      glgui_draw_box(sx, 0, 49, 80, i == 0 ? core::Grey : core::DimGrey);
      glcore::glCoreColor(core::White);
      picture((double)core::fix(sx + (50 - 12) / 2.0), gy + hl + 5, icon);
      const std::string label = i == 0 ? "alpha beta gamma" : "b";
      glgui_button_draw_multiline_label(sx, gy, 50, hl, string_split_width(label, 50, font()),
                                        font(), core::White, GUI_ALIGNCENTER);
    }
  });
  expect_same(got, want);
}

}  // namespace

// Buttons drawn into Mesa under Xvfb, saved as buttons.png beside the test binary: a text
// button, an armed one, a toggle of three and a rounded solid one.  Skipped without a display.
namespace {

using ButtonPixels = gui_testing::WidgetPixels;

TEST_F(ButtonPixels, ButtonsAndToggleOnScreen) {
  using namespace gui;
  const FontTable& f = assets::ascii_18_fnt;
  TablePtr g = make_glgui();
  glgui_button_string(*g, 20, 400, 200, 50, "Start", f, false);
  TablePtr armed = glgui_button_string(*g, 20, 330, 200, 50, "Armed", f, false);
  // Set by hand, so the armed look appears without any event.
  armed->put(prop::armed, true);
  glgui_button_string(*g, 20, 260, 240, 40, {"One", "Two", "Three"}, f, false);
  TablePtr solid = glgui_button_string(*g, 20, 190, 120, 40, "Solid", f, false);
  solid->put(Prop("solid-color"), true);
  solid->put(Prop("button-normal-color"), color_value(core::DarkSlateGray));
  const std::vector<std::uint8_t> rgb = render(*g, "buttons.png");
  // the toggle's segments are 80 wide with a one-unit gap: black at 99, 179
  EXPECT_EQ(at(rgb, 99, 280), (Rgb{0, 0, 0}));
  // The second gap is at 20 + 2 * 80 - 1 = 179; black there is the background showing through.
  EXPECT_EQ(at(rgb, 179, 280), (Rgb{0, 0, 0}));
  // the solid rounded button is flat DarkSlateGray away from its label
  EXPECT_EQ(at(rgb, 25, 210), (Rgb{47, 79, 79}));
  // x 10 lies left of the button, which starts at 20, so the background must be untouched.
  EXPECT_EQ(at(rgb, 10, 210), (Rgb{0, 0, 0}));
}

}  // namespace

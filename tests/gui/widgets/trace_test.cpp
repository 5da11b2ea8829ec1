/*
 * Checks how a trace widget draws its strip, limit band, limit numbers and pen marker, and how the
 * slider form adds a cursor that follows the pointer. Each test shares one small trace with its
 * widget, so values written to the trace show up at the next draw. Drawn parts are told apart by
 * texture and by order, with the band first and the strip after the numbers. The slider keeps its
 * cursor column in sx, set by a press, moved by motion and reset to false on release.
 */
#include "gui/widgets/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/color_mix.h"
#include "core/events.h"
#include "glcore/trace.h"
#include "gui/values.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::WidgetTest;

class Trace : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // 64 columns by 32 rows, with values from 0 to 100 and limits at 20 and 80. One row is worth
    // 100/32, so a value of 50 falls on row 16.
    tr = std::make_shared<glcore::Gltrace>(
        glcore::make_gltrace(64, 32, glcore::GLTRACE_RESET, 0.0, 100.0, 20.0, 80.0));
  }
  // Recorded draws carry the GL texture name, while the code refers to textures by index, so the
  // index is translated before comparing.
  std::uint32_t name_of(glcore::TextureIndex t) { return glcore::glcore_texture_entry(t)->name; }
  // The recorded draws with texture t, in order.
  std::vector<glcore::RecordedDraw> draws_of(glcore::TextureIndex t) {
    std::vector<glcore::RecordedDraw> out;
    for (const auto& d : gl.draws)
      if (d.texture == name_of(t)) out.push_back(d);
    return out;
  }
  bool input(Widget& w, int type, double x, double y) {
    return *call_input(w.get(prop::input_handle), *g, w, type, x, y);
  }
  // A callback that writes "type x y" for each call.
  core::Value recorder() {
    return input_handle([this](Gui&, Widget&, int type, double x, double y) {
      calls.push_back(std::to_string(type) + " " + num(x) + " " + num(y));
      return true;
    });
  }

  std::shared_ptr<glcore::Gltrace> tr;
  std::vector<std::string> calls;
};

// Leaving out the limit font stores no font, and leaving out the limit colour gives white, for
// both constructors. The widget must hold the very same trace object, not a copy, or later changes
// to the trace would not be drawn.
TEST_F(Trace, ConstructorOptionalArguments) {
  const auto& f = assets::ascii_12_fnt;
  struct Case {
    const char* name;
    TablePtr w;
    bool limfnt;
    core::PackedColor limcol;
  } cases[] = {
      {"none", glgui_trace(*g, 0, 0, 10, 10, tr, core::Red), false, core::White},
      {"font", glgui_trace(*g, 0, 0, 10, 10, tr, core::Red, &f), true, core::White},
      {"font and colour", glgui_trace(*g, 0, 0, 10, 10, tr, core::Red, &f, core::Blue), true,
       core::Blue},
      {"slider, font", glgui_trace_slider(*g, 0, 0, 10, 10, tr, core::Red, &f, &f), true,
       core::White},
      {"slider, font and colour",
       glgui_trace_slider(*g, 0, 0, 10, 10, tr, core::Red, &f, &f, core::Blue), true, core::Blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(as_font(c.w->get(trace_prop::limfnt)) != nullptr, c.limfnt);
    EXPECT_EQ(widget_color(*c.w, trace_prop::limcol, 0), c.limcol);
    EXPECT_FALSE(c.w->flag(trace_prop::sperm));
    EXPECT_EQ(c.w->get(trace_prop::trace).as_native<glcore::Gltrace>(), tr);
  }
  // The plain trace takes no input; the slider form does.
  EXPECT_FALSE(is_procedure(cases[0].w->get(prop::input_handle)));
  EXPECT_TRUE(is_procedure(cases[3].w->get(prop::input_handle)));
  // find shows that sx is present from the start, and the flag that it is false, meaning no
  // cursor.
  EXPECT_TRUE(cases[3].w->find(trace_prop::sx) != nullptr);
  EXPECT_FALSE(cases[3].w->flag(trace_prop::sx));
  EXPECT_EQ(as_font(cases[3].w->get(trace_prop::popup_font)), &f);
}

// A size of 0 stands for the trace's own size, separately for width and height. With 0 and 40 the
// strip is 64 wide and 40 high, so it ends at (74, 60).
TEST_F(Trace, StripAtWidgetSizeOrItsOwn) {
  struct Case {
    double w, h;
    double x2, y2;
  } cases[] = {{100, 50, 110, 70}, {0, 0, 74, 52}, {0, 40, 74, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    gl.clear();
    auto w = glgui_trace(*g, 10, 20, c.w, c.h, tr, core::Red);
    draw(*w);
    ASSERT_EQ(gl.draws.size(), 1u);
    EXPECT_EQ(gl.draws[0].texture, name_of(tr->texture));
    EXPECT_BOX(bounds(gl.draws[0]), 10, 20, c.x2, c.y2);
    EXPECT_EQ(gl.draws[0].vertices[0].r, 255);
    EXPECT_EQ(gl.draws[0].vertices[0].g, 0);
    glgui_widget_delete(*g, *w);
  }
}

// The limit numbers pass through limscale before they are shown; the band stays placed by the
// unscaled values. The procedure is called once per limit, low before high.
TEST_F(Trace, LimitBandAndScaledNumbers) {
  auto w = glgui_trace(*g, 10, 20, 100, 50, tr, core::Red, &assets::ascii_12_fnt, core::Blue);
  std::vector<double> seen;
  w->put(trace_prop::limscale, core::Value::procedure([&](const std::vector<core::Value>& a) {
           seen.push_back(a[0].as_number());
           return core::Value(a[0].as_number() * 2);
         }));
  draw(*w);
  ASSERT_GE(gl.draws.size(), 3u);
  // vlo 20 and vhi 80 of 0..100 over 50 pixels: rows 10 and 40 above y.
  EXPECT_BOX(bounds(gl.draws.front()), 10, 30, 110, 60);
  EXPECT_EQ(gl.draws.front().vertices[0].a, 12);
  EXPECT_EQ(seen, (std::vector<double>{20.0, 80.0}));
  // The numbers in limcol, below and above the band, the strip last.
  bool below = false, above = false;
  // Skips the first draw, the band, and the last, the strip, which leaves the glyphs of the
  // numbers.
  for (std::size_t i = 1; i + 1 < gl.draws.size(); ++i) {
    const auto b = bounds(gl.draws[i]);
    EXPECT_EQ(gl.draws[i].vertices[0].b, 255);
    if (b.y2 <= 30) below = true;
    if (b.y1 >= 60) above = true;
  }
  EXPECT_TRUE(below && above);
  EXPECT_EQ(gl.draws.back().texture, name_of(tr->texture));

  // An empty value range, or no font: the strip alone.
  gl.clear();
  // The trace is changed through the shared pointer. With vmin equal to vmax a limit has no
  // position in the range, so neither band nor numbers may be drawn.
  tr->vmin = tr->vmax = 5.0;
  draw(*w);
  EXPECT_EQ(gl.draws.size(), 1u);
  gl.clear();
  // The range is restored first, so that the missing font alone accounts for the single draw.
  tr->vmin = 0.0;
  tr->vmax = 100.0;
  w->put(trace_prop::limfnt, false);
  draw(*w);
  EXPECT_EQ(gl.draws.size(), 1u);
}

// The marker needs a value as well as the flag: with sperm on but nothing added it is not drawn.
// It is tinted like the strip.
TEST_F(Trace, MarkerSitsOnThePen) {
  auto w = glgui_trace(*g, 10, 20, 128, 64, tr, core::Red);
  w->put(trace_prop::sperm, true);
  draw(*w);
  EXPECT_TRUE(draws_of(glgui_sperm_raw).empty()) << "no value yet";
  glcore::gltrace_add(*tr, 50.0);  // row 16, pen moves to column 1
  gl.clear();
  draw(*w);
  const auto marks = draws_of(glgui_sperm_raw);
  ASSERT_EQ(marks.size(), 1u);
  // Strip scaled 2x: pen (1, 16) -> (12, 52), marker centred on it.
  EXPECT_BOX(bounds(marks[0]), 4, 44, 20, 60);
  EXPECT_EQ(marks[0].vertices[0].r, 255);
  EXPECT_EQ(marks[0].vertices[0].g, 0);
}

// Steps share one widget and run in order, each starting from the sx left by the one before. The
// return value tells whether the point was inside, even for a motion with no press.
TEST_F(Trace, SliderFollowsPressDragRelease) {
  auto w = glgui_trace_slider(*g, 10, 20, 100, 50, tr, core::Red, nullptr);
  w->put(prop::callback, recorder());
  struct Step {
    int type;
    double x, y;
    bool inside;
    core::Value sx;
  } steps[] = {
      {core::EVENT_MOTION, 40, 40, true, false},        // no press yet: nothing moves
      {core::EVENT_BUTTON1DOWN, 10, 40, false, false},  // edge is outside
      {core::EVENT_BUTTON1DOWN, 30.7, 40, true, 20},   {core::EVENT_MOTION, 70, 45, true, 60},
      {core::EVENT_MOTION, 200, 45, false, 60},  // outside: the cursor stays
      {core::EVENT_BUTTON1UP, 200, 45, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.type) + " " + std::to_string(s.x));
    EXPECT_EQ(input(*w, s.type, s.x, s.y), s.inside);
    EXPECT_EQ(w->get(trace_prop::sx), s.sx);
  }
  // The callback gets x as a column within the widget, while y stays in gui coordinates and keeps
  // its fraction. Motions are not reported.
  EXPECT_EQ(calls, (std::vector<std::string>{"5 20 40"}));
  input(*w, core::EVENT_BUTTON1DOWN, 50, 30);
  input(*w, core::EVENT_BUTTON1UP, 60, 30.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"5 20 40", "5 40 30", "4 50 30.5"}));
  EXPECT_FALSE(w->flag(trace_prop::sx));
}

// The cursor is a bar 2 wide that starts 5 below the strip. The label normally starts 2 to its
// right; at column 60 it would run past the strip's end at 74, so it goes to the left instead.
TEST_F(Trace, SliderCursorAndValueLabel) {
  const auto& f = assets::ascii_12_fnt;
  auto w = glgui_trace_slider(*g, 10, 20, 64, 32, tr, core::Red, &f);
  tr->values[5] = 50.0;    // row 16 of 32
  // Values outside the range are clamped for the label's height alone; the text still shows the
  // true number, 150 or -3.
  tr->values[60] = 150.0;  // above vmax: top row
  tr->values[0] = -3.0;    // below vmin: bottom row
  struct Case {
    int sx;
    bool label;
    double left, bottom;
    const char* text;
  } cases[] = {
      {5, true, 10 + 5 + 2, 20 + 16 - 10, "50"},
      {60, true, 10 + 60 - 2 - static_cast<double>(glgui_stringwidth("150", f)), 20 + 32 - 10,
       "150"},
      {0, true, 12, 20 - 10, "-3"},
      {30, false, 0, 0, ""},  // no value in that column
      {64, false, 0, 0, ""},  // column past the values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sx);
    gl.clear();
    w->put(trace_prop::sx, c.sx);
    draw(*w);
    // Cursor and label background share the box texture, in that order, so the number of boxes
    // tells whether a label was drawn.
    const auto boxes = draws_of(textures::glgui_box);
    ASSERT_EQ(boxes.size(), c.label ? 2u : 1u);
    EXPECT_BOX(bounds(boxes[0]), 10 + c.sx - 1, 15, 10 + c.sx + 1, 52);
    if (!c.label) continue;
    const double tw = static_cast<double>(glgui_stringwidth(c.text, f));
    const double th = glgui_stringheight(c.text, f)[0];
    EXPECT_EQ(boxes[1].vertices[0].r, 0);
    // The label's background is fitted to the text, so its size comes from the font's own
    // measurements.
    EXPECT_BOX(bounds(boxes[1]), c.left, c.bottom, c.left + tw, c.bottom + th);
  }
  // Idle: the strip alone.
  gl.clear();
  w->put(trace_prop::sx, false);
  draw(*w);
  EXPECT_EQ(gl.draws.size(), 1u);
}

}  // namespace

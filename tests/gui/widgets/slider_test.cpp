/*
 * Drives sliders with fixed geometry and checks the step, the bar's extent, the drawn boxes and
 * the way input changes the value. Most tests create a slider, draw it, and then either read the
 * recorded draws and stored geometry or send events that rely on that geometry. A position turns
 * into a value by its distance along the bar times the scale, clamped to the range and rounded to
 * the step. Callbacks append to the events log, so its size and text show which events were
 * reported.
 */
#include "gui/widgets/slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/values.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::WidgetTest;

// A slider at (0, 0) of 214 x 40: without icons or value text its bar runs from 7 to 207,
// so that with the range 0..100 one gui unit is 0.5.
class SliderWidget : public WidgetTest {
 protected:
  TablePtr make(double vmin, double vmax, double w = 214,
                std::optional<glcore::ImageDescriptor> icon = std::nullopt,
                std::optional<glcore::ImageDescriptor> icon2 = std::nullopt) {
    auto s =
        glgui_slider(*g, 0, 0, w, 40, vmin, vmax, icon, std::nullopt, core::White, core::Orange,
                     std::nullopt, &assets::ascii_12_fnt, nullptr, icon2, std::nullopt);
    // Each call logs the type, the x handed to the callback and the value at that moment, so a
    // test can see that the value was already updated. That x is clamped to the bar and may differ
    // from the x that was sent.
    s->put(prop::callback, input_handle([this](Gui&, Widget& slider, int type, double x, double) {
             events.push_back(std::to_string(type) + " " + num(x) + " " +
                              num(slider.number(prop::value)));
             return true;
           }));
    return s;
  }
  // Calls the input function directly instead of going through the widget's handle. The default y
  // of 20 is the middle of a slider 40 high.
  bool send(Widget& w, int type, double x, double y = 20) {
    return glgui_slider_input(*g, w, type, x, y);
  }
  double value(Widget& w) { return w.number(prop::value); }
};

// The default step depends on the size of the range, not on its ends: 1 for ranges of 11 and 100,
// 0.5 for 5 and 10, and 0.1 for 1 and 0.5. The case 3..3.5 also shows that the value starts at
// vmin rather than at 0.
TEST_F(SliderWidget, StepFollowsTheRangeUnlessGiven) {
  struct Case {
    double vmin, vmax, unit;
  } cases[] = {{0, 100, 1.0}, {0, 11, 1.0}, {0, 10, 0.5}, {0, 5, 0.5}, {0, 1, 0.1}, {3, 3.5, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vmax);
    auto s = make(c.vmin, c.vmax);
    EXPECT_EQ(s->number(Prop("unit")), c.unit);
    EXPECT_EQ(value(*s), c.vmin);
  }
  // A step passed in wins over the one derived from the range, which would be 1 here.
  auto s =
      glgui_slider(*g, 0, 0, 10, 10, 0, 100, std::nullopt, std::nullopt, core::White, core::White,
                   std::nullopt, nullptr, nullptr, std::nullopt, std::nullopt, 2.5);
  EXPECT_EQ(s->number(Prop("unit")), 2.5);
  EXPECT_EQ(as_color(s->get(Prop("colorbarright"))), core::White);
}

// A bare bar loses 7 at each end: 300 - 14 = 286. The value text takes 56 more from the right. An
// icon 16 wide takes 28: on the left the start moves by 23 and the end by 5, while on the right
// all 28 come off the end. With everything shown, 286 - 56 - 28 - 28 = 174.
TEST_F(SliderWidget, ValueTextAndIconsTakeFromTheBar) {
  const glcore::ImageDescriptor icon{16, 10, textures::glgui_box, 0, 0, 1, 1};
  struct Case {
    bool showvalue, icon, icon2;
    double xmin, xrange;
  } cases[] = {
      {false, false, false, 7, 286}, {true, false, false, 7, 230}, {false, true, false, 30, 258},
      {false, false, true, 7, 258},  {true, true, true, 30, 174},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.showvalue) + std::to_string(c.icon) + std::to_string(c.icon2));
    auto s = make(0, 100, 300, c.icon ? std::optional(icon) : std::nullopt,
                  c.icon2 ? std::optional(icon) : std::nullopt);
    // Set after construction, so the geometry is read back only once a draw has been made with the
    // new setting.
    s->put(Prop("showvalue"), c.showvalue);
    glgui_slider_draw(*g, *s);
    EXPECT_EQ(s->number(Prop("xmin")), c.xmin);
    EXPECT_EQ(s->number(Prop("xrange")), c.xrange);
    EXPECT_DOUBLE_EQ(s->number(Prop("scale")), 100.0 / c.xrange);
  }
}

TEST_F(SliderWidget, IconsDrawAtTheirEnds) {
  const glcore::ImageDescriptor icon{16, 10, textures::glgui_box, 0, 0, 1, 1};
  auto s = make(0, 100, 300, icon, icon);
  s->put(Prop("showvalue"), true);
  s->put(Prop("showlabels"), false);
  s->put(Prop("coloricon2"), color_value(core::Red));
  glgui_slider_draw(*g, *s);
  // Right icon: before the value text, 5 from the end; left icon after half a handle.
  ASSERT_GE(gl.draws.size(), 2u);
  // Counted from the end because the two bar halves and the handle are the last three draws,
  // whatever comes before the icons. The right icon starts at 300 - 56 - 5 - 16 = 223, and an icon
  // 10 high in a slider of 40 starts at y 15.
  EXPECT_BOX(bounds(gl.draws[gl.draws.size() - 5]), 223, 15, 239, 25);
  EXPECT_EQ(gl.draws[gl.draws.size() - 5].vertices[0].g, 0);
  EXPECT_BOX(bounds(gl.draws[gl.draws.size() - 4]), 7, 15, 23, 25);
  EXPECT_EQ(gl.draws[gl.draws.size() - 4].vertices[0].g, 255);
}

// Rounding affects the drawing alone: 37.26 with a step of 0.5 is shown at 37.5, while the stored
// value stays as it was set.
TEST_F(SliderWidget, HandleShowsTheValueRoundedToTheStep) {
  auto s = make(0, 100);
  s->put(Prop("unit"), 0.5);
  s->put(Prop("showlabels"), false);
  s->put(prop::value, 37.26);
  glgui_slider_draw(*g, *s);
  // The handle centre at 7 + 200 * 0.375; the bar split there.
  EXPECT_EQ(s->number(Prop("handlex")), 78);
  EXPECT_EQ(value(*s), 37.26);
  ASSERT_EQ(gl.draws.size(), 3u);
  // The handle is 20 high and centred in the slider; the bar starts 7 above the handle's lower
  // edge and is 6 high.
  const double hy = (40 - 20) / 2.0, by = hy + 7;
  EXPECT_BOX(bounds(gl.draws[0]), 7, by, 82, by + 6);
  EXPECT_BOX(bounds(gl.draws[1]), 82, by, 207, by + 6);
  EXPECT_BOX(bounds(gl.draws[2]), 78, hy, 86, hy + 20);
  EXPECT_EQ(gl.draws[2].vertices[0].b, 0);  // orange handle
}

// Steps of 1 over 0..4 put five ticks on a bar 200 long, 50 apart.
TEST_F(SliderWidget, OneLabelAndTickPerStep) {
  auto s =
      glgui_slider(*g, 0, 0, 214, 60, 0, 4, std::nullopt, std::nullopt, core::White, core::Orange,
                   std::nullopt, nullptr, &assets::ascii_12_fnt, std::nullopt, std::nullopt, 1.0);
  glgui_slider_draw(*g, *s);
  const auto sh = glgui_stringheight("1", assets::ascii_12_fnt);
  // Labels, a gap of 7 and the handle are centred as one block, so the bar's height depends on the
  // font. For a label height of 13, ly is 10, hy is 30 and the bar is at 37.
  const double lh = sh[0] + sh[1], ly = (60 - (20 + 7 + lh)) / 2, hy = ly + lh + 7;
  const double by = hy + 7;
  std::vector<double> ticks;
  for (const auto& d : gl.draws) {
    const auto b = bounds(d);
    // Picks the ticks out of all the draws by shape: 2 wide, reaching from the handle's lower edge
    // up to the bar. Glyphs, bar halves and the handle have other sizes.
    if (b.x2 - b.x1 == 2 && b.y1 == hy && b.y2 == by) ticks.push_back(b.x1);
  }
  EXPECT_EQ(ticks, (std::vector<double>{7, 57, 107, 157, 207}));
  EXPECT_EQ(s->number(Prop("bary")), by);
}

// Motion is measured from the press point, not from the previous event. That is why going far past
// both ends and back to 86 gives 40 again.
TEST_F(SliderWidget, DragFromTheHandleFollowsTheDisplacement) {
  auto s = make(0, 100);
  s->put(prop::value, 40.0);
  glgui_slider_draw(*g, *s);  // handle at 83..91, scale 0.5
  ASSERT_EQ(s->number(Prop("handlex")), 83);
  struct Step {
    int type;
    double x;
    double value;
  } steps[] = {
      {core::EVENT_BUTTON1DOWN, 85, 40},  // off-centre grab: no jump
      {core::EVENT_MOTION, 95, 45},      {core::EVENT_MOTION, 96, 46},
      {core::EVENT_MOTION, 1000, 100},   {core::EVENT_MOTION, -500, 0},
      {core::EVENT_MOTION, 86, 40},      {core::EVENT_BUTTON1UP, 86, 40},
      {core::EVENT_MOTION, 120, 40},  // idle again
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.type) + " " + std::to_string(st.x));
    send(*s, st.type, st.x);
    EXPECT_EQ(value(*s), st.value);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"4 86 40"}));
}

// The handle is at 83, so a press at 27 lands on the bare bar and jumps to (27 - 7) * 0.5 = 10.
// The drag goes on from there without a second press.
TEST_F(SliderWidget, PressOnTheBarJumpsThenDrags) {
  auto s = make(0, 100);
  s->put(prop::value, 40.0);
  glgui_slider_draw(*g, *s);
  EXPECT_TRUE(send(*s, core::EVENT_BUTTON1DOWN, 27));
  EXPECT_EQ(value(*s), 10);
  send(*s, core::EVENT_MOTION, 37);
  EXPECT_EQ(value(*s), 15);
  send(*s, core::EVENT_MOTION, 37.9);  // positions are whole units
  EXPECT_EQ(value(*s), 15);
  // Beyond the bar's end but inside the widget: clamped to the end.
  send(*s, core::EVENT_BUTTON1UP, 37);
  EXPECT_TRUE(send(*s, core::EVENT_BUTTON1DOWN, 212));
  EXPECT_EQ(value(*s), 100);
  EXPECT_TRUE(send(*s, core::EVENT_BUTTON1UP, 212));
  EXPECT_EQ(events.back(), "4 207 100");
}

// A release inside is reported even when the press was elsewhere. The slider is 40 high, so the
// releases at y 60 are outside and return false once no drag is active.
TEST_F(SliderWidget, ReleaseInsideCallsBackOtherEventsEndTheDrag) {
  auto s = make(0, 100);
  glgui_slider_draw(*g, *s);
  // A press elsewhere, then a release inside: the callback runs.
  EXPECT_FALSE(send(*s, core::EVENT_BUTTON1DOWN, 300));
  EXPECT_TRUE(send(*s, core::EVENT_BUTTON1UP, 50));
  EXPECT_EQ(events.size(), 1u);
  // A release outside with no drag under way: nothing.
  EXPECT_FALSE(send(*s, core::EVENT_BUTTON1UP, 50, 60));
  EXPECT_EQ(events.size(), 1u);
  // A key event ends a drag without the callback; motions then change nothing.
  send(*s, core::EVENT_BUTTON1DOWN, 27);
  send(*s, core::EVENT_KEYRELEASE, 65, 0);
  // downval is truthy while a drag is active; clearing it makes the later motion to 107 leave the
  // value at 10.
  EXPECT_FALSE(s->get(Prop("downval")).truthy());
  send(*s, core::EVENT_MOTION, 107);
  EXPECT_EQ(value(*s), 10);
  EXPECT_FALSE(send(*s, core::EVENT_BUTTON1UP, 50, 60));
  EXPECT_EQ(events.size(), 1u);
}

// Three sliders with no usable travel: an empty range, a width of 10 that is less than the two
// margins of 7, and a range smaller than its step of 0.1. Input must not throw or move the value,
// and the release must still be reported.
TEST_F(SliderWidget, DegenerateSlidersTakeInputAndKeepTheirValue) {
  struct Case {
    double vmin, vmax, w, value;
  } cases[] = {{5, 5, 214, 5}, {0, 100, 10, 0}, {0, 0.05, 214, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.vmax) + " " + std::to_string(c.w));
    // The log is shared by all cases, and each expects exactly one entry, from its release.
    events.clear();
    auto s = make(c.vmin, c.vmax, c.w);
    glgui_slider_draw(*g, *s);
    for (int type : {core::EVENT_BUTTON1DOWN, core::EVENT_MOTION, core::EVENT_BUTTON1UP}) {
      EXPECT_NO_THROW(send(*s, type, 5));
      EXPECT_EQ(value(*s), c.value);
    }
    EXPECT_NO_THROW(send(*s, core::EVENT_MOTION, 60));
    EXPECT_EQ(events.size(), 1u);
    glgui_widget_delete(*g, *s);
  }
}

TEST_F(SliderWidget, UpdateHandleSeesEveryValueChange) {
  auto s = make(0, 100);
  glgui_slider_draw(*g, *s);
  std::vector<double> seen;
  s->put(prop::update_handle, update_handle([&](Gui&, Widget&, Prop p, const Value& v) {
           // The handle is told which property changed, so changes to others, such as drag state,
           // are filtered out. A press at 27 and a motion to 47 give 10 and 20.
           if (p == prop::value) seen.push_back(v.as_number());
         }));
  send(*s, core::EVENT_BUTTON1DOWN, 27);
  send(*s, core::EVENT_MOTION, 47);
  EXPECT_EQ(seen, (std::vector<double>{10, 20}));
}

}  // namespace

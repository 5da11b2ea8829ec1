/*
 * Checks the bar chart widget through the rectangles it draws and the answers of its input
 * handler. Bar width comes from the spacer chosen at construction, bar height from the value over
 * vmax, which is taken from the data unless set. Nested lists make a stacked chart, where segments
 * start at the running sum. The input test follows the armed flag from press to release.
 */
#include "gui/widgets/barchart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/events.h"
#include "gui/values.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::Box;
using gui_testing::nums;
using gui_testing::WidgetTest;

using BarChart = WidgetTest;

TEST_F(BarChart, SpacerFromTheCountAtConstruction) {
  EXPECT_EQ(glgui_barchart(*g, 0, 0, 100, 50, nums({1, 2, 3, 4, 5}), color_value(core::Red))
                ->integer(barchart_prop::spacer),
            5);
  auto six = glgui_barchart(*g, 0, 0, 100, 50, nums({1, 2, 3, 4, 5, 6}), color_value(core::Red));
  // The gap is 5 for five bars and 2 for six.
  EXPECT_EQ(six->integer(barchart_prop::spacer), 2);
  // New values do not change the gap, since it was stored at construction.
  glgui_widget_set(*g, *six, barchart_prop::vals, nums({1}));
  EXPECT_EQ(six->integer(barchart_prop::spacer), 2);
}

TEST_F(BarChart, PlainBarsScaledToTheLargest) {
  // Five bars of floor((100 - 30) / 5) = 14 with gaps of 5; colours cycle.
  auto w = glgui_barchart(*g, 10, 20, 100, 50, nums({1, 2, 4, 0, -1}),
                          core::Value::list({color_value(core::Red), color_value(core::Blue)}));
  draw(*w);
  ASSERT_EQ(gl.draws.size(), 3u) << "zero and negative values keep an empty slot";
  // With a largest value of 4, the heights are 50 / 4 = 12.5, 25 and 50 above y = 20. The first
  // bar starts at 10 + 5 = 15 and the next one at 15 + 14 + 5 = 34.
  const Box want[] = {{15, 20, 29, 32.5}, {34, 20, 48, 45}, {53, 20, 67, 70}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_BOX(bounds(gl.draws[i]), want[i].x1, want[i].y1, want[i].x2, want[i].y2);
  }
  EXPECT_EQ(gl.draws[0].vertices[0].r, 255);
  EXPECT_EQ(gl.draws[1].vertices[0].b, 255);
  // The third bar is red again because the list of two colours wraps round.
  EXPECT_EQ(gl.draws[2].vertices[0].r, 255);

  // A fixed vmax below the data: bars run past the top, unclipped.
  gl.clear();
  w->put(barchart_prop::vmax, 2);
  draw(*w);
  ASSERT_EQ(gl.draws.size(), 3u);
  // The value 4 over a vmax of 2 gives twice the height: 20 + 2 * 50 = 120.
  EXPECT_NEAR(bounds(gl.draws[2]).y2, 120, 1e-4);
}

TEST_F(BarChart, StackedSegmentsReachTheFullHeight) {
  const core::Value vals = core::Value::list({nums({1, 2}), nums({3, -1, 2}), nums({1})});
  auto w = glgui_barchart(*g, 0, 0, 100, 40, vals, color_value(core::Green));
  draw(*w);
  // Sums 3, 4, 1: vmax 4; bars 26 wide at 5, 36, 67; the negative segment lowers the next.
  const Box want[] = {
      {5, 0, 31, 10}, {5, 10, 31, 30}, {36, 0, 62, 30}, {36, 20, 62, 40}, {67, 0, 93, 10}};
  // One unit is 40 / 4 = 10 high. In the second bar 3 reaches 30, -1 draws nothing but lowers the
  // start to 20, and 2 then reaches 40.
  ASSERT_EQ(gl.draws.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_BOX(bounds(gl.draws[i]), want[i].x1, want[i].y1, want[i].x2, want[i].y2);
    EXPECT_EQ(gl.draws[i].vertices[0].g, 255);
  }
}

TEST_F(BarChart, EmptyFirstBarStillMakesAStackedChart) {
  // An empty first stack keeps its slot; the chart is stacked all the same.
  const core::Value vals = core::Value::list({core::Value::nil(), nums({1, 3})});
  auto w = glgui_barchart(*g, 0, 0, 100, 40, vals, color_value(core::Green));
  draw(*w);
  // Both slots are floor((100 - 15) / 2) = 42 wide, so the second starts at 5 + 42 + 5 = 52 even
  // though the first is empty.
  const Box want[] = {{52, 0, 94, 10}, {52, 10, 94, 40}};
  ASSERT_EQ(gl.draws.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_BOX(bounds(gl.draws[i]), want[i].x1, want[i].y1, want[i].x2, want[i].y2);
  }
}

TEST_F(BarChart, NothingToScaleDrawsNothing) {
  struct Case {
    const char* name;
    core::Value vals;
    // False leaves the scale to be found from the data, while a number, even 0, is used as given.
    // In all four cases there is no positive scale to divide by.
    core::Value vmax;
  } cases[] = {{"empty", core::Value::nil(), false},
               {"false", false, false},
               {"all zero", nums({0, 0}), false},
               {"vmax 0", nums({1, 2}), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gl.clear();
    auto w = glgui_barchart(*g, 0, 0, 100, 40, c.vals, color_value(core::Red));
    w->put(barchart_prop::vmax, c.vmax);
    draw(*w);
    EXPECT_TRUE(gl.draws.empty());
  }
}

TEST_F(BarChart, TapNeedsPressAndReleaseInside) {
  auto w = glgui_barchart(*g, 10, 10, 50, 50, nums({1}), color_value(core::Red));
  int calls = 0;
  auto input = [&](int type, double x, double y) {
    return glgui_barchart_input(*g, *w, type, x, y);
  };
  EXPECT_TRUE(input(core::EVENT_BUTTON1DOWN, 20, 20));
  EXPECT_FALSE(w->flag(prop::armed)) << "no callback, no arming";
  w->put(prop::callback, input_handle([&](Gui&, Widget&, int type, double, double) {
           EXPECT_EQ(type, core::EVENT_BUTTON1UP);
           ++calls;
           return true;
         }));
  EXPECT_TRUE(input(core::EVENT_BUTTON1UP, 20, 20)) << "consumed inside";
  EXPECT_EQ(calls, 0) << "a release without a press";
  EXPECT_FALSE(w->flag(prop::armed));
  // The widget covers 10 up to 60, with 60 itself outside. The release at y = 60 is not consumed
  // and leaves the widget armed, so the later release at (59, 59) still fires the callback, once.
  input(core::EVENT_BUTTON1DOWN, 20, 20);
  EXPECT_FALSE(input(core::EVENT_BUTTON1UP, 20, 60));
  EXPECT_TRUE(w->flag(prop::armed));
  EXPECT_TRUE(input(core::EVENT_BUTTON1UP, 59, 59));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(w->flag(prop::armed));
}

}  // namespace

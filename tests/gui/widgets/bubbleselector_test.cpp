/*
 * Drives a row of pictures in which the one under the pointer is magnified, and checks the slot
 * and glide fraction it keeps as well as the boxes it draws. prop::value holds the slot, and
 * bubblepercent tells how far the magnification has passed on to the next one. Input writes both
 * and drawing derives the scales from them, so the drawing test sets them by hand and sends no
 * events.
 */
#include "gui/widgets/bubbleselector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/events.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::WidgetTest;

class BubbleSelector : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    pic = glgui_button_img;  // any registered picture; only the sizes matter
    pic.width = 100;
    pic.height = 40;
  }
  bool input(Widget& w, int type, double x, double y) {
    return glgui_bubbleselector_input(*g, w, type, x, y);
  }
  glcore::ImageDescriptor pic;
};

// Slots are 100 wide with centres at 50, 150 and 250. Between the first two the expected fraction
// follows (mx - 70) / 60, ending at 1 for 130: 100 gives 0.5. At 150 the value has moved on to 1
// and the fraction is back at 0. Beyond the last centre it stays 0.
TEST_F(BubbleSelector, GlideAcrossThreeSlots) {
  auto w = glgui_bubbleselector(*g, 0, 0, 300, 50, {pic, pic, pic}, 0.5);
  struct Case {
    double mx;
    int value;
    double percent;
  } cases[] = {{50, 0, 0.0},   {100, 0, 0.5}, {130, 0, 1.0}, {150, 1, 0.0},
               {185, 1, 0.25}, {250, 2, 0.0}, {299, 2, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mx);
    EXPECT_TRUE(input(*w, core::EVENT_BUTTON1DOWN, c.mx, 25));
    EXPECT_EQ(w->integer(prop::value, -1), c.value);
    EXPECT_DOUBLE_EQ(w->number(bubbleselector_prop::bubblepercent), c.percent);
  }
}

TEST_F(BubbleSelector, ReleaseInsideSnapsToTheSlotAndCalls) {
  auto w = glgui_bubbleselector(*g, 0, 0, 300, 50, {pic, pic, pic}, 0.5);
  std::vector<std::string> calls;
  w->put(prop::callback, input_handle([&](Gui&, Widget&, int type, double x, double) {
           calls.push_back(std::to_string(type) + " " + std::to_string(int(x)));
           return true;
         }));
  EXPECT_FALSE(input(*w, core::EVENT_MOTION, 120, 25)) << "motion without a press";
  EXPECT_FALSE(input(*w, core::EVENT_BUTTON1UP, 120, 25)) << "release without a press";
  EXPECT_FALSE(w->flag(prop::value));
  EXPECT_TRUE(calls.empty());

  // A press outside arms it; the drag entering the widget glides.
  EXPECT_FALSE(input(*w, core::EVENT_BUTTON1DOWN, 120, 60));
  EXPECT_TRUE(w->flag(prop::armed));
  EXPECT_TRUE(input(*w, core::EVENT_MOTION, 120, 25));
  EXPECT_EQ(w->integer(prop::value, -1), 0);
  EXPECT_NEAR(w->number(bubbleselector_prop::bubblepercent), 50.0 / 60.0, 1e-12);
  EXPECT_TRUE(input(*w, core::EVENT_BUTTON1UP, 120, 25));
  // x 120 lies in the second slot, 100 to 200, so the release settles on 1 although the glide
  // still held 0.
  EXPECT_EQ(w->integer(prop::value, -1), 1);
  EXPECT_EQ(w->number(bubbleselector_prop::bubblepercent, -1), 0.0);
  EXPECT_EQ(calls, (std::vector<std::string>{"4 120"}));
  EXPECT_FALSE(w->flag(prop::armed));

  // A release outside only disarms.
  input(*w, core::EVENT_BUTTON1DOWN, 250, 25);
  EXPECT_FALSE(input(*w, core::EVENT_BUTTON1UP, 250, 70));
  EXPECT_FALSE(w->flag(prop::armed));
  EXPECT_EQ(w->integer(prop::value, -1), 2);
  EXPECT_EQ(calls.size(), 1u);
}

// A picture's scale runs from 0.5 to 1. With value 1 and fraction 0.5, slot 1 has shrunk to 1 -
// 0.5 * 0.5 = 0.75 and slot 2 has grown to the same. The last slot has no neighbour to hand over
// to, so it just shrinks.
TEST_F(BubbleSelector, ScalesAndGapsWhenDrawn) {
  auto w = glgui_bubbleselector(*g, 10, 20, 300, 60, {pic, pic, pic}, 0.5);
  struct Case {
    const char* name;
    core::Value value;
    double percent;
    std::vector<double> scales;
  } cases[] = {
      {"nothing magnified", false, 0.0, {0.5, 0.5, 0.5}},
      {"halfway from 1 to 2", 1, 0.5, {0.5, 0.75, 0.75}},
      {"first", 0, 0.0, {1.0, 0.5, 0.5}},
      {"past the last", 5, 0.0, {0.5, 0.5, 0.5}},
      {"last, shrinking", 2, 0.5, {0.5, 0.5, 0.75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gl.clear();
    w->put(prop::value, c.value);
    w->put(bubbleselector_prop::bubblepercent, c.percent);
    draw(*w);
    ASSERT_EQ(gl.draws.size(), 3u);
    double bubbles = 0;
    for (double s : c.scales) bubbles += 100 * s;
    // The free width is shared as one gap per picture, half a gap at each end: scales 1, 0.5 and
    // 0.5 leave (300 - 200) / 3 = 33.3, so the first picture starts at 10 + 16.7.
    const double gap = (300 - bubbles) / 3;
    double left = 10 + gap / 2;
    for (std::size_t i = 0; i < 3; ++i) {
      const double pw = 100 * c.scales[i], ph = 40 * c.scales[i];
      EXPECT_BOX(bounds(gl.draws[i]), left, 20 + (60 - ph) / 2, left + pw, 20 + (60 + ph) / 2);
      left += pw + gap;
    }
  }
}

// One picture has no neighbour to glide to, so its fraction stays 0 across the width. An empty
// list and pictures of zero width consume nothing, and drawing them merely has to return.
TEST_F(BubbleSelector, SingleAndEmptyLists) {
  auto one = glgui_bubbleselector(*g, 0, 0, 100, 50, {pic}, 0.5);
  for (double mx : {5.0, 50.0, 99.0}) {
    EXPECT_TRUE(input(*one, core::EVENT_BUTTON1DOWN, mx, 25));
    EXPECT_EQ(one->integer(prop::value, -1), 0);
    EXPECT_EQ(one->number(bubbleselector_prop::bubblepercent, -1), 0.0);
  }
  auto none = glgui_bubbleselector(*g, 0, 0, 100, 50, {}, 0.5);
  pic.width = 0;
  auto flat = glgui_bubbleselector(*g, 0, 0, 100, 50, {pic, pic}, 0.5);
  for (auto* w : {&none, &flat}) {
    gl.clear();
    EXPECT_FALSE(input(**w, core::EVENT_BUTTON1DOWN, 50, 25));
    EXPECT_FALSE(input(**w, core::EVENT_BUTTON1UP, 50, 25));
    draw(**w);
  }
  EXPECT_FALSE(none->flag(prop::value));
}

}  // namespace

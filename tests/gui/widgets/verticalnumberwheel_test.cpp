/*
 * Checks the number wheel's drawing, dragging, tapping and coasting, with pointer and clock both
 * set by the test. Input moves the value while the pointer is down; a quick release leaves a speed
 * in dragv and a non-zero drag, and the draw function then carries the value on until it stops.
 * The callback reports the end of an action: at the release if there is no flick, otherwise when
 * the coasting ends. Several tests write drag and dragv directly to start in the middle of a
 * coast.
 */
#include "gui/widgets/verticalnumberwheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../fixture.h"
#include "core/app_state.h"
#include "gui/values.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::EVENT_MOTION;
using gui_testing::bounds;

// Makes n pictures that differ only in height, 5 + k for number k, so a test can tell from the
// height of a drawn box which entry it shows.
core::Value pictures(int n) {
  std::vector<core::Value> items;
  for (int k = 0; k < n; ++k)
    items.push_back(
        image_value(glcore::ImageDescriptor{20, 5.0 + k, textures::glgui_box, 0, 0, 1, 1}));
  return core::Value::list(items);
}

class VerticalWheel : public gui_testing::GuiTest {
 protected:
  // 60 x 150 at the origin: h / 3 = 50 units per step, centre line 75.
  TablePtr make(double vmin, double vmax, std::vector<core::Value> steps, double h = 150,
                double w = 60) {
    TablePtr wh =
        glgui_verticalnumberwheel(*g, 0, 0, w, h, vmin, vmax, false, core::White, core::White,
                                  false, font_value(assets::ascii_16_fnt),
                                  font_value(assets::ascii_12_fnt), false, std::move(steps));
    glgui_widget_set(*g, *wh, prop::callback,
                     input_handle([this](Gui&, Widget&, int, double, double) {
                       ++callbacks;
                       return false;
                     }));
    return wh;
  }
  bool send(Widget& w, int type, double y, double t = 0, double x = 30) {
    core::now = t;
    // Calls the wheel's input function directly, so the handler stored in the widget plays no
    // part. The x default of 30 is the middle of the wheel.
    return glgui_verticalnumberwheel_input(*g, w, type, x, y);
  }
  void draw(Widget& w, double t) {
    core::now = t;
    glgui_verticalnumberwheel_draw(*g, w);
  }
  void set(Widget& w, const char* name, core::Value v) {
    glgui_widget_set(*g, w, Prop(name), std::move(v));
  }
  double value(Widget& w) { return w.number(prop::value); }

  TablePtr g = make_glgui();
  int callbacks = 0;
};

TEST(VerticalWheelTexture, WidthOverNextPowerOfTwo) {
  // The width is divided by the smallest power of two not below it: 41 / 64 = 0.640625 and 100 /
  // 128 = 0.78125. A width under 1 still divides by 1.
  const std::pair<double, double> cases[] = {{41, 0.640625}, {60, 0.9375}, {64, 1.0},
                                             {100, 0.78125}, {1, 1},       {0.5, 0.5}};
  for (auto [width, want] : cases) {
    SCOPED_TRACE(width);
    EXPECT_DOUBLE_EQ(glgui_verticalnumberwheel_calc_texture_width(width), want);
  }
}

TEST_F(VerticalWheel, PictureIs140HighCentredAndStretched) {
  TablePtr w = make(0, 9, {1}, 144, 45);
  draw(*w, 0);
  ASSERT_FALSE(gl.draws.empty());
  const auto& d = gl.draws[0];
  // The picture keeps 2 units free on both sides, 45 - 4 = 41 wide, and its 140 units are centred
  // in 144, which leaves 2 below and above.
  EXPECT_BOX(bounds(d), 2, 2, 43, 142);
  double umax = 0, vmin = 1, vmax = 0;
  for (const auto& v : d.vertices) {
    umax = std::max(umax, v.u);
    vmin = std::min(vmin, v.v);
    vmax = std::max(vmax, v.v);
  }
  EXPECT_NEAR(umax, 0.640625, 1e-6);
  EXPECT_NEAR(vmin, glgui_verticalnumberwheel_ttop, 1e-6);
  EXPECT_NEAR(vmax, 1.0, 1e-6);
}

TEST_F(VerticalWheel, NeighboursFollowCycleAndTopdown) {
  struct Case {
    bool cycle, topdown;
    int below, above;  // -1: none drawn
  } cases[] = {
      {false, false, -1, 1}, {true, false, 9, 1}, {true, true, 1, 9}, {false, true, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cycle << c.topdown);
    // Ten pictures give the indexes 0 to 9, and the wheel starts at 0, so a neighbour is missing
    // on one side unless cycle brings in 9.
    TablePtr w = make(0, 0, {pictures(10)});
    set(*w, "cycle", c.cycle);
    set(*w, "topdown", c.topdown);
    gl.clear();
    draw(*w, 0);
    int below = -1, above = -1;
    for (const auto& d : gl.draws) {
      const auto b = bounds(d);
      const double hgt = b.y2 - b.y1;
      // The pictures are at most 14 high, so this skips the wheel's own background.
      if (hgt > 20) continue;
      // Undoes the height code of pictures(); adding 0.5 before the cast rounds to the nearest
      // index.
      const int k = static_cast<int>(hgt - 5 + 0.5);
      const double mid = (b.y1 + b.y2) / 2;
      // One step is 50 units, so 20 units either side of the centre line separate the neighbours
      // from the current entry.
      if (mid < 75 - 20) below = k;
      if (mid > 75 + 20) above = k;
    }
    EXPECT_EQ(below, c.below);
    EXPECT_EQ(above, c.above);
  }
}

TEST_F(VerticalWheel, DeadZoneThenFollowsThePointer) {
  TablePtr w = make(0, 9, {1});
  set(*w, "value", 5);
  send(*w, EVENT_BUTTON1DOWN, 75);
  send(*w, EVENT_MOTION, 80);
  EXPECT_DOUBLE_EQ(value(*w), 5);  // 5 units: nothing
  send(*w, EVENT_MOTION, 81);      // 6 units apply at once
  // The distance counts from the press at 75, not from the edge of the dead zone, so the first 5
  // units are not lost.
  EXPECT_DOUBLE_EQ(value(*w), 5 - 6.0 / 50);
  send(*w, EVENT_MOTION, 125);  // another 44: one step per 50 units upward in all
  EXPECT_DOUBLE_EQ(value(*w), 4);
  send(*w, EVENT_BUTTON1UP, 125, 10.0);  // slow: no flick
  EXPECT_DOUBLE_EQ(value(*w), 4);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(VerticalWheel, CycleWrapsPastEitherEnd) {
  TablePtr w = make(0, 23, {1});
  set(*w, "cycle", true);
  set(*w, "topdown", true);
  // The value is set after the press, so the motions must work from the value stored at that
  // moment, not from a copy taken at the press.
  send(*w, EVENT_BUTTON1DOWN, 75);
  set(*w, "value", 23.4);
  send(*w, EVENT_MOTION, 85);  // +0.2 with topdown: raw 23.6 wraps to -1.4, held at -0.5
  EXPECT_DOUBLE_EQ(value(*w), -0.5);
  set(*w, "value", -0.2);
  // From 85 to 65 is 20 units down, 0.4 of a step; 24 values make a full turn, so -0.6 + 24 =
  // 23.4.
  send(*w, EVENT_MOTION, 65);  // -0.4: raw -0.6 wraps to 23.4
  EXPECT_NEAR(value(*w), 23.4, 1e-12);
}

TEST_F(VerticalWheel, TapStepsByTheBand) {
  struct Case {
    const char* name;
    double start;
    bool cycle;
    double px, rx;
    double want;
  } cases[] = {{"below the middle steps back", 5, false, 30, 30, 4},
               {"above the middle steps on", 5, false, 120, 120, 6},
               {"at the bottom end with cycle wraps", 0, true, 30, 30, 9},
               {"at the bottom end without cycle stays", 0, false, 30, 30, 0},
               {"release outside never steps", 5, false, 30, 400, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callbacks = 0;
    TablePtr w = make(0, 9, {1});
    set(*w, "value", c.start);
    set(*w, "cycle", c.cycle);
    send(*w, EVENT_BUTTON1DOWN, c.px);
    send(*w, EVENT_BUTTON1UP, c.rx);
    EXPECT_DOUBLE_EQ(value(*w), c.want);
    EXPECT_EQ(callbacks, 1);
  }
}

TEST_F(VerticalWheel, FlickSpeedFromTheDrag) {
  struct Case {
    double release_y, t_release;
    // The speed is the whole drag over the whole time from the press at y = 20: 30 units / 0.2 s =
    // 150. The second case would give 60 / 0.12 = 500 and is held at 300. 30 units in 2 s are too
    // slow for a flick, and with no time elapsed there is no speed to compute.
    double dragv;  // 0: no flick
  } cases[] = {{50, 10.2, 150}, {80, 10.12, 300}, {50, 12.0, 0}, {80, 10.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release_y);
    callbacks = 0;
    TablePtr w = make(0, 100, {1});
    set(*w, "value", 50);
    send(*w, EVENT_BUTTON1DOWN, 20, 10.0);
    send(*w, EVENT_MOTION, 30, 10.0);
    // The motion must not be later than the release, which matters for the case that ends at 10.0.
    send(*w, EVENT_MOTION, 40, std::min(10.1, c.t_release));
    send(*w, EVENT_BUTTON1UP, c.release_y, c.t_release);
    EXPECT_NEAR(w->number(Prop("dragv")), c.dragv, 1e-9);
    // A flick postpones the callback until the wheel comes to rest.
    EXPECT_EQ(callbacks, c.dragv == 0 ? 1 : 0);
    EXPECT_EQ(w->get(Prop("drag")).truthy(), c.dragv != 0);
  }
}

TEST_F(VerticalWheel, CoastingSlowsStopsOnAStepAndCallsBack) {
  TablePtr w = make(0, 9, {1});
  set(*w, "cycle", true);
  set(*w, "drag", 100.0);
  set(*w, "dragv", 300.0);
  double t = 100.0;
  int frames = 0;
  while (w->get(Prop("drag")).truthy() && frames < 1000) {
    t += 0.01;
    draw(*w, t);
    ++frames;
    if (w->get(Prop("drag")).truthy()) {
      EXPECT_EQ(callbacks, 0);
    }
  }
  EXPECT_NEAR(frames, 300, 1);
  EXPECT_EQ(callbacks, 1);
  // The coast ends on a whole number, not wherever the speed ran out.
  EXPECT_DOUBLE_EQ(value(*w), std::round(value(*w)));
  EXPECT_GE(value(*w), 0);
  EXPECT_LE(value(*w), 9);
}

TEST_F(VerticalWheel, CoastingStopsAtABoundWithoutCycle) {
  TablePtr w = make(0, 9, {1});
  set(*w, "value", 8);
  set(*w, "drag", 100.0);
  set(*w, "dragv", -300.0);  // downward: the value rises
  // 0.5 s at 300 units per second is 150 units; 8 + 3 = 11 passes the bound, which ends the coast
  // at once despite the speed left.
  draw(*w, 100.5);           // 150 units = 3 steps: held at 9
  EXPECT_DOUBLE_EQ(value(*w), 9);
  EXPECT_FALSE(w->get(Prop("drag")).truthy());
  EXPECT_EQ(callbacks, 1);
}

TEST_F(VerticalWheel, PressStopsCoastingWithoutStep) {
  TablePtr w = make(0, 9, {1});
  set(*w, "value", 4.3);
  set(*w, "drag", 100.0);
  set(*w, "dragv", 200.0);
  // The press lands in the lower band, where a tap would step back to 3. Since it stopped a coast
  // it only settles 4.3 on 4, and the release reports without a step.
  send(*w, EVENT_BUTTON1DOWN, 30, 100.1);
  EXPECT_DOUBLE_EQ(value(*w), 4);
  EXPECT_DOUBLE_EQ(w->number(Prop("dragv")), 0);
  send(*w, EVENT_BUTTON1UP, 30, 100.2);
  EXPECT_DOUBLE_EQ(value(*w), 4);
  EXPECT_EQ(callbacks, 1);
}

}  // namespace

/*
 * Exercises a number wheel: how its step is chosen, what a slot shows, and how taps and drags turn
 * it. Input and drawing share the turning. Motion events leave a speed in "dragv", the next draw
 * moves the value by that speed and resets it, and the release snaps the value to a step and runs
 * the callback. The tests therefore interleave events and draws deliberately and set core::now by
 * hand. Pictures of different heights stand in for slot contents, so the recorded draws tell which
 * item was painted where.
 */
#include "gui/widgets/numberwheel.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "core/app_state.h"
#include "gui/values.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::EVENT_KEYPRESS;
using core::EVENT_MOTION;
using gui_testing::bounds;

// Pictures told apart by their height (the wheel's clip cuts only sideways).
core::Value picture(int k) {
  glcore::ImageDescriptor img{20, 5.0 + k, textures::glgui_box, 0, 0, 1, 1};
  return image_value(img);
}
core::Value pictures(int n) {
  std::vector<core::Value> items;
  for (int k = 0; k < n; ++k) items.push_back(picture(k));
  return core::Value::list(items);
}

class NumberWheel : public gui_testing::GuiTest {
 protected:
  // 300 x 60 at the origin: centre line 150, left band 61..115, right band 185..239.
  TablePtr make(double vmin, double vmax, std::vector<core::Value> steps = {}) {
    // The trailing steps choose the mode: none lets the range pick the unit, one number is the
    // unit, and a list supplies the slot contents.
    TablePtr w = glgui_numberwheel(*g, 0, 0, 300, 60, vmin, vmax, false, core::White, core::White,
                                   false, font_value(assets::ascii_16_fnt),
                                   font_value(assets::ascii_12_fnt), false, std::move(steps));
    glgui_widget_set(*g, *w, prop::callback,
                     input_handle([this](Gui&, Widget&, int, double, double) {
                       ++callbacks;
                       return false;
                     }));
    return w;
  }
  bool send(Widget& w, int type, double x, double y, double t = 0) {
    // The clock is set before the handler runs, because a drag's speed is distance over the time
    // between two motions.
    core::now = t;
    return glgui_numberwheel_input(*g, w, type, x, y);
  }
  double value(Widget& w) { return w.number(prop::value); }
  // The pictures drawn (by height) with their left and right edges after the clip.
  struct Drawn {
    int k;
    double x1, x2;
  };
  std::vector<Drawn> pictures_drawn() {
    std::vector<Drawn> out;
    for (const auto& d : gl.draws) {
      const auto b = bounds(d);
      const double hgt = b.y2 - b.y1;
      // Keeps heights 5 to 20, which are pictures 0 to 15; the 47 high wheel background falls
      // outside.
      if (hgt < 5 || hgt > 20) continue;
      // The added 0.5 rounds instead of truncating: a height measured as 8.9999 still gives 4, not
      // 3.
      out.push_back({static_cast<int>(hgt - 5 + 0.5), b.x1, b.x2});
    }
    return out;
  }

  TablePtr g = make_glgui();
  int callbacks = 0;
};

TEST_F(NumberWheel, StepFromTrailingArguments) {
  // Without a step, a range of 100 gives unit 1, ranges of 10 and 5 give 0.5, and a range of 1
  // gives 0.1. Two trailing numbers are not taken as a step, so {2, 3} ends with the range's own
  // unit.
  struct Case {
    double vmin, vmax;
    std::vector<core::Value> steps;
    double unit;
  } cases[] = {{0, 100, {}, 1.0}, {0, 5, {}, 0.5},       {0, 1, {}, 0.1},
               {0, 10, {}, 0.5},  {0, 100, {2, 3}, 1.0}, {0, 100, {0.25}, 0.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vmax);
    TablePtr w = make(c.vmin, c.vmax, c.steps);
    EXPECT_DOUBLE_EQ(w->number(Prop("unit")), c.unit);
    EXPECT_EQ(w->get(Prop("vallist")), core::Value(false));
    EXPECT_EQ(w->get(prop::value), core::Value(c.vmin));
  }
  // A list replaces the bounds passed in: three items give 0 to 2, the last index, with a unit of
  // 1.
  TablePtr l = make(0, 0, {core::Value::list({"a", "b", "c"})});
  EXPECT_EQ(l->get(prop::value), core::Value(0));
  EXPECT_EQ(l->get(Prop("valmin")), core::Value(0));
  EXPECT_EQ(l->get(Prop("valmax")), core::Value(2));
  EXPECT_EQ(l->get(Prop("unit")), core::Value(1));
}

TEST(WheelSlot, NumbersShowOneDecimal) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{2.0, "2"}, {1.5, "1.5"}, {0.1 + 0.1 + 0.1, "0.3"}, {0.25, "0.3"}};
  // Whole numbers lose their decimal, and the binary sum 0.1 + 0.1 + 0.1 still reads "0.3". The
  // half in 0.25 goes up here, unlike in wheel::snap, where halves go to the even step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wheel::slot_content(core::Value(false), c.v), core::Value(c.text));
  }
  // With a list the value is an index whose fraction is dropped, so 1.7 shows item 1. An index
  // past the end or below zero gives false, meaning an empty slot.
  EXPECT_EQ(wheel::slot_content(core::Value::list({"a", "b"}), 1.7), core::Value("b"));
  EXPECT_EQ(wheel::slot_content(core::Value::list({"a", "b"}), 2), core::Value(false));
  EXPECT_EQ(wheel::slot_content(core::Value::list({"a", "b"}), -1.5), core::Value(false));
}

TEST(WheelSnap, HalvesGoToTheEvenStep) {
  EXPECT_DOUBLE_EQ(wheel::snap(2.5, 1), 2);
  EXPECT_DOUBLE_EQ(wheel::snap(3.5, 1), 4);
  // 0.25 / 0.5 is 0.5, a tie that goes to the even 0; 0.8 / 0.5 is 1.6, which goes to 2 steps, or
  // 1.0.
  EXPECT_DOUBLE_EQ(wheel::snap(0.25, 0.5), 0.0);
  EXPECT_DOUBLE_EQ(wheel::snap(0.8, 0.5), 1.0);
}

TEST_F(NumberWheel, HalfStepShiftsTheContentsAndSlidesInTheNext) {
  TablePtr w = make(0, 0, {pictures(6)});
  glgui_widget_set(*g, *w, prop::value, 2.5);
  glgui_numberwheel_draw(*g, *w);
  // The wheel is 178 wide and starts at 61, with three slots of about 59.33. The half step in 2.5
  // moves everything left by 29.67, so picture 2 ends at 61 - 29.67 + 89 + 10 = 130.33. The
  // expected order is the paint order: centre, left, right, then the one sliding in.
  const double third = 178.0 / 3, wheelx = (300 - 178) / 2.0, off = -0.5 * third;
  // Right edges (the left ones may be cut): each picture is 20 wide, centred in its box.
  const std::vector<std::pair<int, double>> want = {{2, wheelx + off + 89 + 10},
                                                    {1, wheelx + off + third / 2 + 10},
                                                    {3, wheelx + off + 2.5 * third + 10}};
  auto pics = pictures_drawn();
  ASSERT_EQ(pics.size(), 4u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(pics[i].k, want[i].first);
    EXPECT_NEAR(pics[i].x2, want[i].second, 1e-3);
  }
  // Uncut, picture 1 would span 51 to 71; the clip begins at 61 + 3 = 64.
  EXPECT_NEAR(pics[1].x1, wheelx + 3, 1e-3);  // cut by the clip, 3 in from the left
  // The 4 slides in at the right, cut 5 in from the right edge.
  EXPECT_EQ(pics[3].k, 4);
  // Picture 4 is centred on the wheel's right edge at 239, so it would span 229 to 249 but stops
  // at 234.
  EXPECT_NEAR(pics[3].x1, wheelx + 178 - 10, 1e-3);
  EXPECT_NEAR(pics[3].x2, wheelx + 178 - 5, 1e-3);
  // Drawing has to remove the clip it added, or later widgets would be cut by it too.
  EXPECT_TRUE(glcore::glcore_cliplist.empty());
}

TEST_F(NumberWheel, NoNeighbourBeyondTheBounds) {
  TablePtr w = make(0, 0, {pictures(3)});
  glgui_numberwheel_draw(*g, *w);
  auto pics = pictures_drawn();
  // At value 0 there is no left neighbour, so the centre picture is followed directly by the right
  // one. At value 2 the right one is missing and the left follows.
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[0].k, 0);
  EXPECT_EQ(pics[1].k, 1);
  gl.clear();
  glgui_widget_set(*g, *w, prop::value, 2);
  glgui_numberwheel_draw(*g, *w);
  pics = pictures_drawn();
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[1].k, 1);
}

TEST_F(NumberWheel, PressAndRelease) {
  struct Case {
    const char* name;
    double start, valmin, valmax;
    double px, rx;
    double want;
    int callbacks;
  } cases[] = {
      {"tap right steps up", 4, 0, 10, 200, 200, 5, 1},
      {"tap right at the top stays", 10, 0, 10, 200, 200, 10, 1},
      {"tap left steps down", 4, 0, 10, 100, 100, 3, 1},
      {"centre tap keeps the value", 4, 0, 10, 150, 150, 4, 1},
      {"release in the other band does not step", 4, 0, 10, 100, 200, 4, 1},
      {"release outside snaps", 4.4, 0, 10, 150, 400, 4, 1},
      {"snap may leave the bounds", 0.25, 0.25, 10, 150, 150, 0.0, 1},
      {"press on the border does nothing", 4, 0, 10, 0, 150, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter belongs to the fixture and would otherwise carry over from the row before.
    callbacks = 0;
    // The row starting at 0.25 uses step 0.5: 0.25 / 0.5 is a tie and goes to 0, below the minimum
    // of 0.25. Snapping is not held to the bounds, while stepping is.
    TablePtr w = make(c.valmin, c.valmax, {c.valmin == 0.25 ? 0.5 : 1.0});
    glgui_widget_set(*g, *w, prop::value, c.start);
    send(*w, EVENT_BUTTON1DOWN, c.px, 30);
    send(*w, EVENT_BUTTON1UP, c.rx, 30);
    EXPECT_DOUBLE_EQ(value(*w), c.want);
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_FALSE(w->flag(Prop("down")));
  }
}

TEST_F(NumberWheel, DragTurnsAgainstTheMotionAndSnapsAtRelease) {
  TablePtr w = make(0, 10, {1});
  glgui_widget_set(*g, *w, prop::value, 5);
  send(*w, EVENT_BUTTON1DOWN, 200, 30, 1.0);
  send(*w, EVENT_MOTION, 205, 30, 1.0);  // only records the position
  EXPECT_DOUBLE_EQ(w->number(Prop("dragv")), 0);
  // The speed is (235 - 205) / (1.2 - 1.0) = 150. The next draw turns the value by 1.5 against the
  // motion, from 5 to 3.5.
  send(*w, EVENT_MOTION, 235, 30, 1.2);  // 150 units per second to the right
  EXPECT_DOUBLE_EQ(w->number(Prop("dragv")), 150);
  glgui_numberwheel_draw(*g, *w);
  EXPECT_DOUBLE_EQ(value(*w), 3.5);
  EXPECT_DOUBLE_EQ(w->number(Prop("dragv")), 0);
  glgui_numberwheel_draw(*g, *w);  // no motion, no turn
  EXPECT_DOUBLE_EQ(value(*w), 3.5);
  // The pointer left the wheel: the motion is still the wheel's.
  EXPECT_TRUE(send(*w, EVENT_MOTION, 500, 30, 1.3));
  // No draw has run since the last motion, so its speed does not reach the value and the release
  // starts from 3.5.
  send(*w, EVENT_BUTTON1UP, 200, 30, 1.4);
  EXPECT_DOUBLE_EQ(value(*w), 4);  // 3.5 snapped to even, no step in the right band
  EXPECT_EQ(callbacks, 1);
}

TEST_F(NumberWheel, SingleMotionStillSteps) {
  TablePtr w = make(0, 10, {1});
  glgui_widget_set(*g, *w, prop::value, 5);
  send(*w, EVENT_BUTTON1DOWN, 200, 30, 1.0);
  send(*w, EVENT_MOTION, 210, 30, 1.1);
  // The first motion after a press stores a position but no speed, so this draw turns nothing and
  // the release still counts as a tap in the right band.
  glgui_numberwheel_draw(*g, *w);
  send(*w, EVENT_BUTTON1UP, 210, 30, 1.2);
  EXPECT_DOUBLE_EQ(value(*w), 6);
}

TEST_F(NumberWheel, MotionsAtOneInstantGiveNoSpeed) {
  TablePtr w = make(0, 10, {1});
  glgui_widget_set(*g, *w, prop::value, 5);
  send(*w, EVENT_BUTTON1DOWN, 200, 30, 1.0);
  send(*w, EVENT_MOTION, 205, 30, 1.0);
  // No time has passed since the previous motion, so a speed would mean dividing by zero; it stays
  // 0 instead.
  send(*w, EVENT_MOTION, 215, 30, 1.0);
  EXPECT_DOUBLE_EQ(w->number(Prop("dragv")), 0);
  glgui_numberwheel_draw(*g, *w);
  EXPECT_DOUBLE_EQ(value(*w), 5);
}

TEST_F(NumberWheel, OtherEventsClearThePressWithoutCallback) {
  TablePtr w = make(0, 10, {1});
  EXPECT_TRUE(send(*w, EVENT_BUTTON1DOWN, 200, 30));
  EXPECT_TRUE(w->get(Prop("down")).truthy());  // value 0 still counts as pressed
  EXPECT_FALSE(send(*w, EVENT_KEYPRESS, 65, 0));
  EXPECT_FALSE(w->flag(Prop("down")));
  // A release outside the wheel still snaps and calls back while a press is held, so this one, at
  // y 300 on a 60 high wheel, shows that the key event ended the press.
  EXPECT_FALSE(send(*w, EVENT_BUTTON1UP, 200, 300));
  EXPECT_EQ(callbacks, 0);
}

TEST_F(NumberWheel, RedrawDrawsItThroughTheGui) {
  TablePtr w = make(0, 10, {1});
  gui::glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  ASSERT_FALSE(gl.draws.empty());
  bool wheel = false;
  for (const auto& d : gl.draws) {
    const auto b = bounds(d);
    // The wheel's background is recognised by its size, 178 x 47, wherever it comes in the paint
    // order.
    if (std::abs(b.x2 - b.x1 - 178) < 1e-6 && std::abs(b.y2 - b.y1 - 47) < 1e-6) wheel = true;
  }
  EXPECT_TRUE(wheel);
}

}  // namespace

/*
 * Drives value pickers with presses, motions, releases and timed drawings, then checks the value,
 * the arrows drawn and how often the callback ran. Time comes from core::now, which send and draw
 * set before they call the handler stored in the widget, so no test waits for real time. A press
 * arms a zone, drawing makes the repeated steps of a held press, and the release makes the single
 * step of a tap and reports it. The factories pass each picker through watch, which counts the
 * callbacks.
 */
#include "gui/widgets/valuepicker.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "core/app_state.h"
#include "gui/values.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::EVENT_MOTION;
using gui_testing::bounds;

class ValuePicker : public gui_testing::GuiTest {
 protected:
  // Vertical: 100 x 200 at the origin (zones below 60 and above 140).  Horizontal: 200 x 60.
  TablePtr vertical(double vmin, double vmax, std::vector<core::Value> steps = {}) {
    return watch(glgui_verticalvaluepicker(*g, 0, 0, 100, 200, vmin, vmax, core::White, core::Red,
                                           core::White, false, font_value(assets::ascii_16_fnt),
                                           std::move(steps)));
  }
  TablePtr horizontal(double vmin, double vmax) {
    return watch(glgui_horizontalvaluepicker(*g, 0, 0, 200, 60, vmin, vmax, core::White, core::Red,
                                             core::White, false, font_value(assets::ascii_16_fnt),
                                             {1}));
  }
  // Installs the counting callback and hands the picker back, so that a factory can wrap its
  // result. The callback also checks that it gets this gui and three zero arguments, not the
  // pointer position.
  TablePtr watch(TablePtr p) {
    glgui_widget_set(*g, *p, prop::callback,
                     input_handle([this](Gui& gui, Widget& w, int a, double b, double c) {
                       EXPECT_EQ(&gui, g.get());
                       EXPECT_TRUE(a == 0 && b == 0 && c == 0);
                       (void)w;
                       // The count runs on through the whole test, so a test that loops over cases
                       // has to reset it for each case.
                       ++callbacks;
                       return false;
                     }));
    return p;
  }
  bool send(Widget& w, int type, double x, double y, double t = 0) {
    core::now = t;
    auto handle = w.get(prop::input_handle);
    // The result is dereferenced without a check, so the widget must have an input handler that
    // gives an answer.
    return *call_input(handle, *g, w, type, x, y);
  }
  void draw(Widget& w, double t) {
    core::now = t;
    // Old draws go first, so that arrows() and the indexes into gl.draws see just this frame.
    gl.clear();
    call_draw(w.get(prop::draw_handle), *g, w);
  }
  // The arrow triangles of the last draw, as their boxes.
  std::vector<gui_testing::Box> arrows() {
    std::vector<gui_testing::Box> out;
    const auto name = glcore::glcore_texture_entry(textures::glgui_arrow)->name;
    // Texture and vertex count are tested together. The boxes keep the drawing order, which the
    // tests read as lower before upper and left before right.
    for (const auto& d : gl.draws)
      if (d.texture == name && d.vertices.size() == 3) out.push_back(bounds(d));
    return out;
  }
  double value(Widget& w) { return w.number(prop::value); }

  TablePtr g = make_glgui();
  int callbacks = 0;
};

TEST_F(ValuePicker, LabelListStartsAtTheFirstWithoutLowerArrow) {
  // A list as the only step replaces the bounds passed in: three labels give the values 0 to 2
  // with unit 1, and the value is an index into the list.
  TablePtr p = vertical(0, 0, {core::Value::list({"a", "b", "c"})});
  EXPECT_EQ(p->get(prop::value), core::Value(0));
  EXPECT_EQ(p->get(Prop("valmax")), core::Value(2));
  EXPECT_EQ(p->get(Prop("unit")), core::Value(1));
  draw(*p, 0);
  auto a = arrows();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_BOX(a[0], 100.0 / 3, 165, 200.0 / 3, 185);  // the upper arrow only
  // Without steps the unit is a tenth of the range: 5 / 10 = 0.5 and 1 / 10 = 0.1.
  EXPECT_DOUBLE_EQ(vertical(0, 5)->number(Prop("unit")), 0.5);
  EXPECT_DOUBLE_EQ(vertical(0, 1)->number(Prop("unit")), 0.1);
}

TEST_F(ValuePicker, TapsOnTheArrowZones) {
  struct Case {
    const char* name;
    double start;
    bool cycle, topdown;
    double y;
    double want;
    int callbacks;
  } cases[] = {{"upper steps up", 5, false, false, 180, 6, 1},
               {"lower steps down", 5, false, false, 20, 4, 1},
               {"upper at the top stays", 10, false, false, 180, 10, 1},
               {"upper at the top with cycle wraps", 10, true, false, 180, 0, 1},
               {"lower at the bottom with cycle wraps", 0, true, false, 20, 10, 1},
               {"topdown: upper steps down", 5, false, true, 180, 4, 1},
               {"between the zones nothing", 5, false, false, 100, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callbacks = 0;
    TablePtr p = vertical(0, 10, {1});
    glgui_widget_set(*g, *p, prop::value, c.start);
    glgui_widget_set(*g, *p, Prop("cycle"), c.cycle);
    glgui_widget_set(*g, *p, Prop("topdown"), c.topdown);
    EXPECT_TRUE(send(*p, EVENT_BUTTON1DOWN, 50, c.y, 1.0));
    // Released after 0.2 s, well before the 0.6 s at which a held press starts to repeat, so the
    // step comes from the release.
    EXPECT_TRUE(send(*p, EVENT_BUTTON1UP, 50, c.y, 1.2));
    EXPECT_DOUBLE_EQ(value(*p), c.want);
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_FALSE(p->flag(Prop("activitytime")));
  }
}

TEST_F(ValuePicker, ArrowsVanishAtTheEndsUnlessCycling) {
  TablePtr p = vertical(0, 10, {1});
  glgui_widget_set(*g, *p, prop::value, 10);
  draw(*p, 0);
  ASSERT_EQ(arrows().size(), 1u);
  EXPECT_LT(arrows()[0].y2, 100);  // the lower one stays
  // Topdown swaps the direction of the arrows, so at value 0 it is the upper one that has nowhere
  // to go.
  glgui_widget_set(*g, *p, Prop("topdown"), true);
  glgui_widget_set(*g, *p, prop::value, 0);
  draw(*p, 0);
  ASSERT_EQ(arrows().size(), 1u);
  EXPECT_LT(arrows()[0].y2, 100);  // at valmin with topdown the upper one goes
  glgui_widget_set(*g, *p, Prop("cycle"), true);
  draw(*p, 0);
  EXPECT_EQ(arrows().size(), 2u);
}

TEST_F(ValuePicker, HoldRepeatsAndReportsOnceAtTheEnd) {
  TablePtr p = vertical(0, 100, {1});
  send(*p, EVENT_BUTTON1DOWN, 50, 180, 10.0);
  std::vector<double> steps_at;
  double last = value(*p);
  for (int frame = 1; frame <= 58; ++frame) {  // about a second, a frame every 17 ms
    const double t = 10.0 + frame * 0.017;
    send(*p, EVENT_MOTION, 50, 181, t);  // motion inside changes nothing
    // The repeat is driven from drawing: without frames a held press would not step.
    draw(*p, t);
    if (value(*p) != last) steps_at.push_back(frame);
    last = value(*p);
  }
  // First step at the first frame after 0.6 s (frame 36), then the first after each 0.15 s.
  EXPECT_EQ(steps_at, (std::vector<double>{36, 45, 54}));
  EXPECT_EQ(callbacks, 0);
  send(*p, EVENT_BUTTON1UP, 50, 180, 11.0);
  EXPECT_DOUBLE_EQ(value(*p), 3);  // no extra step at the release
  EXPECT_EQ(callbacks, 1);
}

TEST_F(ValuePicker, LeavingBeforeTheRepeatCancelsTheTap) {
  TablePtr p = vertical(0, 100, {1});
  send(*p, EVENT_BUTTON1DOWN, 50, 180, 1.0);
  draw(*p, 1.0);
  EXPECT_EQ(gl.draws.size(), 3u);  // the highlight, the upper arrow and the glyph "0"
  EXPECT_EQ(gl.draws[0].vertices[0].r, 255);
  EXPECT_EQ(gl.draws[0].vertices[0].g, 0);
  // x = 150 is outside the 100 wide picker. Leaving disarms the zone for good: the release below
  // is back inside, yet it neither steps nor reports.
  EXPECT_FALSE(send(*p, EVENT_MOTION, 150, 180, 1.3));
  EXPECT_FALSE(p->flag(Prop("armtop")));
  send(*p, EVENT_BUTTON1UP, 50, 180, 1.4);
  EXPECT_DOUBLE_EQ(value(*p), 0);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(ValuePicker, HorizontalArrowsAndTaps) {
  TablePtr p = horizontal(0, 10);
  glgui_widget_set(*g, *p, prop::value, 5);
  draw(*p, 0);
  auto a = arrows();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_BOX(a[0], 15, 30 - 9.9, 35, 30 + 9.9);
  EXPECT_BOX(a[1], 165, 30 - 9.9, 185, 30 + 9.9);
  send(*p, EVENT_BUTTON1DOWN, 190, 30);
  send(*p, EVENT_BUTTON1UP, 190, 30);
  EXPECT_DOUBLE_EQ(value(*p), 6);
  // With rightleft the right zone steps down, 6 to 5, and the left one up, 5 to 6.
  glgui_widget_set(*g, *p, Prop("rightleft"), true);
  send(*p, EVENT_BUTTON1DOWN, 190, 30);
  send(*p, EVENT_BUTTON1UP, 190, 30);
  EXPECT_DOUBLE_EQ(value(*p), 5);
  send(*p, EVENT_BUTTON1DOWN, 10, 30);
  send(*p, EVENT_BUTTON1UP, 10, 30);
  EXPECT_DOUBLE_EQ(value(*p), 6);
  EXPECT_EQ(callbacks, 3);
}

TEST_F(ValuePicker, ScaledArrowsAndZonesFollowTheRectangle) {
  TablePtr p = vertical(0, 10, {1});
  glgui_widget_set(*g, *p, prop::value, 5);
  glgui_widget_set(*g, *p, Prop("scalearrows"), true);
  draw(*p, 0);
  auto a = arrows();
  ASSERT_EQ(a.size(), 2u);
  // Middle half of the width, h / 5 high, h / 15 in from the edges.
  EXPECT_BOX(a[0], 25, 40.0 / 3, 75, 40.0 / 3 + 40);
  EXPECT_BOX(a[1], 25, 200 - 40.0 / 3 - 40, 75, 200 - 40.0 / 3);
  // The zones are h / 3 deep: 65 lies in the lower one only when the arrows scale.
  auto tap = [&](double y) {
    send(*p, EVENT_BUTTON1DOWN, 50, y);
    send(*p, EVENT_BUTTON1UP, 50, y);
    return value(*p);
  };
  // With h = 200 the scaled zones end at 66.7 and begin at 133.3, so 65 and 135 both hit. The
  // fixed zones end at 60 and begin at 140, so the last tap at 65 leaves the value at 5.
  EXPECT_DOUBLE_EQ(tap(65), 4);
  EXPECT_DOUBLE_EQ(tap(135), 5);
  glgui_widget_set(*g, *p, Prop("scalearrows"), false);
  EXPECT_DOUBLE_EQ(tap(65), 5);
}

}  // namespace

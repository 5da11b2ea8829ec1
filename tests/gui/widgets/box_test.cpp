/*
 * Feeds presses, motions and releases to plain and draggable boxes and checks what they consume,
 * the state they keep in their tables and the calls they make. A press arms a plain box that has a
 * callback, and a release inside then calls it. The draggable box also keeps the press position in
 * oldx and oldy, marks drag once the pointer has gone far enough and writes offsetx and offsety at
 * the release. Events go through the input loop except in the test of exact offsets, which calls
 * the drag handler directly.
 */
#include "gui/widgets/box.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "basic_test_common.h"
#include "gui/values.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::EVENT_MOTION;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

class BoxWidget : public gui_testing::BasicWidgetTest {
 protected:
  // Runs one event through the input loop with g as the sole gui; the result tells whether the
  // event was consumed.
  bool send(int type, double x, double y) {
    Gui* guis[] = {g.get()};
    return glgui_inputloop(type, x, y, guis);
  }

  TablePtr g = make_glgui();
  const Prop oldx{"oldx"}, oldy{"oldy"}, drag{"drag"}, offsetx{"offsetx"}, offsety{"offsety"};
};

// The box spans x 10 to 40 and y 20 to 60, and points on an edge count as outside.
TEST_F(BoxWidget, ConsumesStrictlyInsideEvenWithoutCallback) {
  TablePtr b = glgui_box(*g, 10, 20, 30, 40, core::Red);
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {{25, 40, true},  {10, 40, false},    {40, 40, false}, {25, 20, false},
               {25, 60, false}, {10.5, 59.5, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(send(EVENT_BUTTON1DOWN, c.x, c.y), c.inside);
    EXPECT_EQ(send(EVENT_MOTION, c.x, c.y), c.inside);
  }
  EXPECT_EQ(b->get(prop::armed), Value(false));  // never armed without a callback
}

TEST_F(BoxWidget, ReleaseInsideAfterPressCallsBack) {
  TablePtr b = glgui_box(*g, 0, 0, 100, 100, core::Red);
  glgui_widget_set(*g, *b, prop::callback, recorder());
  send(EVENT_BUTTON1UP, 50, 50);
  EXPECT_TRUE(events.empty());  // no press yet
  send(EVENT_BUTTON1DOWN, 50, 50);
  EXPECT_EQ(b->get(prop::armed), Value(true));
  send(EVENT_BUTTON1UP, 150, 50);  // outside: stays armed
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(b->get(prop::armed), Value(true));
  send(EVENT_BUTTON1UP, 60, 70);  // a later release inside answers the old press
  EXPECT_EQ(events, (std::vector<std::string>{"4 60 70"}));
  EXPECT_EQ(b->get(prop::armed), Value(false));
}

TEST_F(BoxWidget, DrawsPlainOrRounded) {
  TablePtr b = glgui_box(*g, 10, 20, 100, 60, core::Red);
  glgui_box_draw(*g, *b);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(gl.draws[0].texture, name_of(textures::glgui_box));
  EXPECT_BOX(bounds(gl.draws[0]), 10, 20, 110, 80);
  EXPECT_EQ(gl.draws[0].vertices[0].r, 255);
  EXPECT_EQ(gl.draws[0].vertices[0].g, 0);
  gl.clear();
  glgui_widget_set(*g, *b, prop::rounded, true);
  glgui_box_draw(*g, *b);
  EXPECT_EQ(gl.draws.size(), 7u);  // the large rounded box is seven pieces
  gl.clear();
  glgui_widget_set(*g, *b, prop::color,
                   Value::list({color_value(core::Red), color_value(core::Red),
                                color_value(core::Black), color_value(core::Black)}));
  glgui_widget_set(*g, *b, prop::rounded, false);
  glgui_box_draw(*g, *b);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(glcore::glCore_red, 0);  // corner colours: the bottom-right one is left current
}

class DragBox : public BoxWidget {
 protected:
  void SetUp() override {
    BoxWidget::SetUp();
    box = glgui_box_dragable(*g, 0, 0, 100, 100, core::White, recorder());
  }
  TablePtr box;
};

// The distance must exceed 5 on one axis: 10 to 15 is a tap, 10 to 16 a drag, and then both
// offsets are reported, even the 2 on y. They are measured to the release point, so the vertical
// case gives 3 - 10 = -7 though the last motion was at 4. A tap calls back too.
TEST_F(DragBox, ReportsTheDistanceOfADragBeyondFiveUnits) {
  struct Case {
    const char* name;
    double move_x, move_y, up_x, up_y;
    Value offx, offy;
    bool called;
  } cases[] = {
      {"five is not a drag", 15, 10, 15, 10, Value(0), Value(0), true},
      {"six is", 16, 12, 16, 12, Value(6), Value(2), true},
      {"vertical", 10, 4, 10, 3, Value(0), Value(-7), true},
      {"released outside", 150, 10, 150, 10, Value(0), Value(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The box from SetUp stays in g at the same place. The new one must take the events alone, or
    // oldx would not be 10 or the call would be counted twice.
    box = glgui_box_dragable(*g, 0, 0, 100, 100, core::White, recorder());
    events.clear();
    EXPECT_TRUE(send(EVENT_BUTTON1DOWN, 10, 10));
    EXPECT_EQ(box->get(oldx), Value(10));
    send(EVENT_MOTION, c.move_x, c.move_y);
    send(EVENT_BUTTON1UP, c.up_x, c.up_y);
    EXPECT_EQ(box->get(offsetx), c.offx);
    EXPECT_EQ(box->get(offsety), c.offy);
    EXPECT_EQ(events.size(), c.called ? 1u : 0u);
    // tracking has ended either way
    EXPECT_FALSE(box->get(oldx).truthy() && box->get(oldy).truthy());
    glgui_widget_delete(*g, *box);
  }
}

// The press at 10.7 is stored as 10, so a release at 20.5 gives 20.5 - 10 = 10.5 rather than 9.8.
// The second offset is compared with a tolerance because 10.2 - 10 is not exact in binary.
TEST_F(DragBox, PressKeepsTheIntegerPartAndOffsetsUseTheExactRelease) {
  EXPECT_TRUE(glgui_box_input_drag(*g, *box, EVENT_BUTTON1DOWN, 10.7, 10.2));
  EXPECT_EQ(box->get(oldx), Value(10));
  EXPECT_EQ(box->get(oldy), Value(10));
  glgui_box_input_drag(*g, *box, EVENT_MOTION, 20.5, 10.2);
  EXPECT_EQ(box->get(drag), Value(true));
  glgui_box_input_drag(*g, *box, EVENT_BUTTON1UP, 20.5, 10.2);
  EXPECT_DOUBLE_EQ(box->number(offsetx), 10.5);
  EXPECT_NEAR(box->number(offsety), 0.2, 1e-12);
}

TEST_F(DragBox, TapKeepsThePreviousOffsetsAndUpdateHandleSeesEveryChange) {
  send(EVENT_BUTTON1DOWN, 10, 10);
  send(EVENT_MOTION, 30, 10);
  send(EVENT_BUTTON1UP, 30, 10);
  ASSERT_EQ(box->get(offsetx), Value(20));
  std::vector<std::string> changes;
  // Installed after the first drag, so that the changes made by that drag are not recorded.
  box->put(prop::update_handle, update_handle([&](Gui&, Widget&, Prop name, const Value& v) {
             changes.push_back(name.name() + "=" + v.write());
           }));
  events.clear();
  send(EVENT_BUTTON1DOWN, 50, 50);
  send(EVENT_BUTTON1UP, 52, 50);
  EXPECT_EQ(box->get(offsetx), Value(20));
  EXPECT_EQ(events.size(), 1u);
  // The release clears drag and oldy but leaves oldx at 50. No offset appears in the list, because
  // a move of 2 units is a tap.
  EXPECT_EQ(changes, (std::vector<std::string>{"oldx=50", "oldy=50", "drag=#f", "oldy=#f"}));
  changes.clear();
  send(EVENT_MOTION, 200, 200);  // outside, not tracking: both cleared
  EXPECT_EQ(changes, (std::vector<std::string>{"oldx=#f", "oldy=#f"}));
}

}  // namespace

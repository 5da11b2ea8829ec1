#include "gui/container.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "gui/primitives.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

// A 100 x 80 container at (50, 60) of a gui at (0, 0) with one child recording its events.
class Container : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    box = glgui_container(*g, 50, 60, 100, 80);
    recording_widget(*box, "child", false);
  }
  std::vector<std::string> send(int type, int x, int y) {
    events.clear();
    glgui_event(*g, type, x, y);
    return events;
  }
  void drag_on() { glgui_widget_set(*g, *box, prop::draggable_x_p, true); }
  double xofs() const { return box->number(prop::xofs); }

  TablePtr g = make_glgui();
  TablePtr box;
  using Lines = std::vector<std::string>;
};

TEST_F(Container, ChildrenGetPositionsRelativeToIt) {
  EXPECT_EQ(box->get(prop::input_handle), Value(false));
  EXPECT_EQ(box->get(prop::drag_keep), Value(10));
  EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, 65, 75), (Lines{"child 5 15 15"}));
  EXPECT_EQ(send(core::EVENT_KEYPRESS, 65, 0), (Lines{"child 2 65 0"}));
}

TEST_F(Container, DragFlagsInstallAndRemoveTheHandler) {
  glgui_widget_set(*g, *box, prop::draggable_x_p, true);
  EXPECT_TRUE(is_procedure(box->get(prop::input_handle)));
  glgui_widget_set(*g, *box, prop::draggable_y_p, true);
  glgui_widget_set(*g, *box, prop::draggable_x_p, false);
  EXPECT_TRUE(is_procedure(box->get(prop::input_handle)));
  glgui_widget_set(*g, *box, prop::draggable_y_p, false);
  EXPECT_EQ(box->get(prop::input_handle), Value(false));
}

TEST_F(Container, MovesOnlyBeyondFiveUnits) {
  drag_on();
  EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, 100, 100), (Lines{"child 5 50 40"}));
  EXPECT_EQ(box->get(prop::drag_oldx), Value(100));
  send(core::EVENT_MOTION, 105, 100);
  EXPECT_EQ(xofs(), 50);
  EXPECT_FALSE(box->flag(prop::dragged_p));
  // The motion that starts the drag still reaches the children; the next ones do not.
  // (already relative to the moved container)
  EXPECT_EQ(send(core::EVENT_MOTION, 106, 100), (Lines{"child 1 50 40"}));
  EXPECT_EQ(xofs(), 56);
  EXPECT_TRUE(box->flag(prop::dragged_p));
  EXPECT_EQ(send(core::EVENT_MOTION, 120, 100), Lines{});
  EXPECT_EQ(xofs(), 70);
  EXPECT_EQ(box->number(prop::yofs), 60);  // not draggable vertically
  // The release inside ends the drag; the next press is the children's again.
  EXPECT_EQ(send(core::EVENT_BUTTON1UP, 120, 100), Lines{});
  EXPECT_FALSE(box->flag(prop::dragged_p));
  EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, 120, 100), (Lines{"child 5 50 40"}));
}

TEST_F(Container, MoveAcrossTheBoundIsNotMadeAtAll) {
  drag_on();
  send(core::EVENT_BUTTON1DOWN, 100, 100);
  send(core::EVENT_MOTION, 330, 100);  // would put the left edge at 280: allowed (< 310)
  EXPECT_EQ(xofs(), 280);
  send(core::EVENT_MOTION, 361, 100);  // 311: refused, not clamped
  EXPECT_EQ(xofs(), 280);
}

TEST_F(Container, ReleaseOutsideAfterADragKeepsItDragged) {
  drag_on();
  send(core::EVENT_BUTTON1DOWN, 100, 100);
  send(core::EVENT_MOTION, 90, 100);  // moves left by 10
  EXPECT_EQ(xofs(), 40);
  EXPECT_EQ(send(core::EVENT_BUTTON1UP, 200, 100), Lines{});  // outside
  EXPECT_TRUE(box->flag(prop::dragged_p));
  EXPECT_EQ(send(core::EVENT_MOTION, 100, 100), Lines{});
  // The next press inside resets the flag but is itself not passed on; its release is.
  EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, 100, 100), Lines{});
  EXPECT_FALSE(box->flag(prop::dragged_p));
  EXPECT_EQ(send(core::EVENT_BUTTON1UP, 100, 100), (Lines{"child 4 60 40"}));
}

TEST_F(Container, PressOutsideClearsThePositionsAndStillReachesTheChildren) {
  drag_on();
  send(core::EVENT_BUTTON1DOWN, 100, 100);
  EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, 10, 10), (Lines{"child 5 -40 -50"}));
  EXPECT_EQ(box->get(prop::drag_oldx), Value(false));
  EXPECT_EQ(box->get(prop::drag_oldy), Value(false));
}

TEST_F(Container, ChildrenStayClippedWhileDragged) {
  glgui_widget_add(*box, {{prop::draw_handle, draw_handle([](Gui&, Widget&) {
                             glgui_draw_box(-20, -20, 300, 300, core::White);
                           })}});
  drag_on();
  send(core::EVENT_BUTTON1DOWN, 100, 100);
  send(core::EVENT_MOTION, 120, 100);
  gl.clear();
  glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_BOX(bounds(gl.draws[0]), 70, 60, 170, 140);
}

}  // namespace

namespace {

// Children get positions relative to the container whatever the rotation and gui offset,
// with and without the drag handler; key events keep their code.
TEST_F(GuiTest, ContainerChildrenUnderRotationAndGuiOffset) {
  struct Case {
    int orientation;
    bool drag;
    int sx, sy;  // screen point over gui-area point (5 + 50 + 15, 7 + 60 + 15)
  } cases[] = {
      {GUI_PORTRAIT, false, 70, 82},   {GUI_PORTRAIT, true, 70, 82},
      {GUI_LANDSCAPE, false, 82, 410}, {GUI_LANDSCAPE, true, 82, 410},
      {GUI_SEASCAPE, false, 238, 70},  {GUI_UPSIDEDOWN, true, 250, 398},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + (c.drag ? " drag" : ""));
    glgui_orientation_set(c.orientation);
    TablePtr g = make_glgui(5, 7);
    TablePtr box = glgui_container(*g, 50, 60, 100, 80);
    recording_widget(*box, "child", false);
    if (c.drag) glgui_widget_set(*g, *box, prop::draggable_y_p, true);
    events.clear();
    glgui_event(*g, core::EVENT_BUTTON1DOWN, c.sx, c.sy);
    glgui_event(*g, core::EVENT_KEYPRESS, 65, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"child 5 15 15", "child 2 65 0"}));
  }
}

}  // namespace

/*
 * Sends redraw, button and key events through glgui_event and checks the logs they leave: gl for
 * graphics calls, drawn for widget names, events for lines of name, event type and two numbers. A
 * redraw runs the registered hook, then walks guis and widgets in the order they were added. Input
 * walks the other way and stops at the first handler that accepts it, unless the event is a
 * release or propagation is on. Suspension, rotation, offsets, modality and clipping are tested as
 * changes to these two walks. Logs are cleared wherever a later check needs a fresh count.
 */
#include "gui/render.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "gui/primitives.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

class Render : public GuiTest {};

// With the size unknown, a redraw and a press both give nullopt rather than false, which tells
// "not processed" apart from "nobody accepted it". The hook flag shows that even the frame hook is
// held back.
TEST_F(Render, NothingHappensBeforeTheApplicationSizeIsKnown) {
  core::app_width.reset();
  core::app_height.reset();
  bool hook = false;
  glcore::glCore_registerhook([&] { hook = true; });
  TablePtr g = make_glgui();
  recording_widget(*g, "a");
  EXPECT_EQ(glgui_event(*g, core::EVENT_REDRAW, 0, 0), std::nullopt);
  EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 1, 1), std::nullopt);
  EXPECT_FALSE(hook);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(drawn.empty());
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(Render, FrameHookRunsInsideTheRenderBeforeTheWidgets) {
  std::vector<std::string> order;
  glcore::glCore_registerhook([&] { order.push_back("hook"); });
  TablePtr g = make_glgui();
  glgui_widget_add(
      *g, {{prop::draw_handle, draw_handle([&](Gui&, Widget&) { order.push_back("widget"); })}});
  glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"hook", "widget"}));
  // Depth zero means the matrix pushes of the frame were matched by pops, so no transform leaks
  // into the next redraw.
  EXPECT_EQ(gl.matrix_depth, 0);
}

TEST_F(Render, SuspendStopsFramesAndResumeRedoesTheGlSetUp) {
  int frames = 0;
  glcore::glCore_registerhook([&] { ++frames; });
  TablePtr g = make_glgui();
  recording_widget(*g, "a");
  glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  EXPECT_EQ(frames, 1);
  glgui_suspend();
  // Drops the calls of the first frame, so that the empty log below speaks for the suspended time
  // alone.
  gl.clear();
  EXPECT_EQ(glgui_event(*g, core::EVENT_REDRAW, 0, 0), std::nullopt);
  EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 5, 5), std::nullopt);
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(gl.calls.empty());
  EXPECT_TRUE(events.empty());
  // Lowered by hand, because a value left at true would let the check after glgui_resume pass
  // without resume doing anything.
  glcore::glCore_needsinit = false;
  glgui_resume();
  EXPECT_TRUE(glcore::glCore_needsinit);
  glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  EXPECT_EQ(frames, 2);
  // The log was cleared after the first frame, so a glOrtho entry here must come from the set-up
  // being done again.
  EXPECT_FALSE(gl.text_of("glOrtho").empty());
}

TEST_F(Render, OneGuiAndAListOfOneBehaveAlike) {
  TablePtr g = make_glgui();
  recording_widget(*g, "a");
  // Both forms of the call reach the same widget, so each log must hold the same entry twice.
  const TablePtr list[] = {g};
  EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 3, 4), true);
  EXPECT_EQ(glgui_event(list, core::EVENT_BUTTON1DOWN, 3, 4), true);
  glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  glgui_event(list, core::EVENT_REDRAW, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"a 5 3 4", "a 5 3 4"}));
  EXPECT_EQ(drawn, (std::vector<std::string>{"a", "a"}));
}

// Widget b1 accepts the press, so a2 and a1 never hear of it. The walk is reversed for input
// because what is painted last lies on top.
TEST_F(Render, TwoGuisDrawInOrderAndTheLastGetsEventsFirst) {
  TablePtr a = make_glgui(), b = make_glgui();
  recording_widget(*a, "a1");
  recording_widget(*a, "a2");
  recording_widget(*b, "b1");
  const TablePtr guis[] = {a, b};
  glgui_event(guis, core::EVENT_REDRAW, 0, 0);
  EXPECT_EQ(drawn, (std::vector<std::string>{"a1", "a2", "b1"}));
  EXPECT_EQ(glgui_event(guis, core::EVENT_BUTTON1DOWN, 1, 2), true);
  EXPECT_EQ(events, (std::vector<std::string>{"b1 5 1 2"}));
}

// These recorders would stop a press, yet the release visits all three, last one first, and the
// result stays false. A widget that took the press can thus learn of the release even if another
// widget was asked before it.
TEST_F(Render, ReleaseIsOfferedToEveryWidgetOfEveryGui) {
  TablePtr a = make_glgui(), b = make_glgui();
  recording_widget(*a, "a1");
  recording_widget(*b, "b1");
  recording_widget(*b, "b2");
  const TablePtr guis[] = {a, b};
  EXPECT_EQ(glgui_event(guis, core::EVENT_BUTTON1UP, 1, 2), false);
  EXPECT_EQ(events, (std::vector<std::string>{"b2 4 1 2", "b1 4 1 2", "a1 4 1 2"}));
}

TEST_F(Render, PropagationLetsEveryWidgetSeeTheEvent) {
  TablePtr g = make_glgui();
  recording_widget(*g, "low");
  TablePtr top = recording_widget(*g, "top");
  top->put(prop::propagate, true);
  // The top widget accepts but passes the event on because of its own flag. The low one has no
  // flag, so its acceptance ends the walk and gives true.
  EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 1, 1), true);
  EXPECT_EQ(events, (std::vector<std::string>{"top 5 1 1", "low 5 1 1"}));
  events.clear();
  top->put(prop::propagate, false);
  // The global switch has the same effect for widgets whose own flag is off. No acceptance ends
  // the walk now, so the result is false although both handlers ran.
  glgui_propagate_set(true);
  EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 1, 1), false);
  EXPECT_EQ(events, (std::vector<std::string>{"top 5 1 1", "low 5 1 1"}));
}

// The widget's propagate flag is read with its other properties, before its handler runs:
// a handler that changes it affects the next event, not this one.
TEST_F(Render, PropagateChangedByTheHandlerCountsFromTheNextEvent) {
  // In the first case the flag is false when read, so the press stops at "top" even though the
  // handler turns it on; the second press then reaches "low". The other case is the mirror image.
  struct Case {
    bool before, after;
    const char* first;   // who hears the first press
    const char* second;  // and the next one
  } cases[] = {{false, true, "top", "top low"}, {true, false, "top low", "top"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // A new gui per case is needed because the handler leaves the flag changed.
    TablePtr g = make_glgui();
    recording_widget(*g, "low");
    glgui_widget_add(*g,
                     {{prop::propagate, c.before},
                      {prop::input_handle, input_handle([&](Gui&, Widget& w, int, double, double) {
                         events.push_back("top");
                         w.put(prop::propagate, c.after);
                         return true;
                       })}});
    std::string heard[2];
    for (std::string& h : heard) {
      events.clear();
      glgui_event(*g, core::EVENT_BUTTON1DOWN, 1, 1);
      // Keeps the text before the first space, so "low 5 1 1" becomes "low". The entry "top" has
      // no space; find then gives npos and substr returns it whole.
      for (const auto& s : events) h += (h.empty() ? "" : " ") + s.substr(0, s.find(' '));
    }
    EXPECT_EQ(heard[0], c.first);
    EXPECT_EQ(heard[1], c.second);
  }
}

TEST_F(Render, OrientationPicksTheRotationFromTheNativeOrientation) {
  struct Case {
    double w, h;
    int orientation, rotate;
  } cases[] = {
      {320, 480, GUI_PORTRAIT, 0},   {320, 480, GUI_LANDSCAPE, 1},  {320, 480, GUI_SEASCAPE, 2},
      {320, 480, GUI_UPSIDEDOWN, 3}, {480, 320, GUI_LANDSCAPE, 0},  {480, 320, GUI_PORTRAIT, 1},
      {480, 320, GUI_SEASCAPE, 3},   {480, 320, GUI_UPSIDEDOWN, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " " + std::to_string(c.orientation));
    core::app_width = c.w;
    core::app_height = c.h;
    // Starts from a value that is sure to be wrong: 3 - r never equals r for a whole number, as in
    // 0 giving 3 or 1 giving 2. The setter must therefore really write the result.
    glgui_rotate = 3 - c.rotate;
    glgui_orientation_set(c.orientation);
    EXPECT_EQ(glgui_rotate, c.rotate);
    // An orientation outside the known constants must leave the rotation as it was.
    glgui_orientation_set(9);
    EXPECT_EQ(glgui_rotate, c.rotate);
    // Rotations 1 and 2 are quarter turns, so width and height change places: 320 x 480 in
    // landscape reports 480 x 320. Rotations 0 and 3 keep them.
    const bool swapped = c.rotate == 1 || c.rotate == 2;
    EXPECT_EQ(glgui_width_get(), swapped ? c.h : c.w);
    EXPECT_EQ(glgui_height_get(), swapped ? c.w : c.h);
  }
}

// A press at screen (10, 470) on a 320 x 480 application, for each orientation, with and
// without a gui offset; key events are never moved.
TEST_F(Render, InputPositionUndoesRotationAndOffset) {
  // Rotation is undone first, then the offset is taken off. Landscape maps (x, y) to (480 - y, x),
  // so (10, 470) gives (10, 10), and (5, 3) with offset (5, 7). Seascape maps to (y, 320 - x) =
  // (470, 310), upside down to (320 - x, 480 - y) = (310, 10).
  struct Case {
    int orientation;
    double xofs, yofs;
    const char* expected;
  } cases[] = {
      {GUI_PORTRAIT, 0, 0, "w 5 10 470"},   {GUI_PORTRAIT, 5, 7, "w 5 5 463"},
      {GUI_LANDSCAPE, 0, 0, "w 5 10 10"},   {GUI_LANDSCAPE, 5, 7, "w 5 5 3"},
      {GUI_SEASCAPE, 0, 0, "w 5 470 310"},  {GUI_SEASCAPE, 5, 7, "w 5 465 303"},
      {GUI_UPSIDEDOWN, 0, 0, "w 5 310 10"}, {GUI_UPSIDEDOWN, 5, 7, "w 5 305 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    events.clear();
    glgui_orientation_set(c.orientation);
    TablePtr g = make_glgui(c.xofs, c.yofs);
    recording_widget(*g, "w");
    glgui_event(*g, core::EVENT_BUTTON1DOWN, 10, 470);
    glgui_event(*g, core::EVENT_KEYPRESS, 65, 0);
    EXPECT_EQ(events, (std::vector<std::string>{c.expected, "w 2 65 0"}));
  }
}

// The drawing transform is the inverse of the input one: a box drawn at a gui point lands
// on the screen point whose press the input loop maps back to that gui point.
TEST_F(Render, DrawingTransformMatchesTheInputMapping) {
  // The offset gives (35, 47) before rotation. Landscape then lands at (47, 480 - 35) = (47, 445),
  // seascape at (320 - 47, 35) = (273, 35), upside down at (320 - 35, 480 - 47) = (285, 433).
  struct Case {
    int orientation;
    double sx, sy;  // where gui point (30, 40) of a gui at (5, 7) lands
  } cases[] = {{GUI_PORTRAIT, 35, 47},
               {GUI_LANDSCAPE, 47, 445},
               {GUI_SEASCAPE, 273, 35},
               {GUI_UPSIDEDOWN, 285, 433}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    glgui_orientation_set(c.orientation);
    TablePtr g = make_glgui(5, 7);
    glgui_widget_add(*g, {{prop::draw_handle, draw_handle([](Gui&, Widget&) {
                             // Both ends are the same point, so the bounds of the drawn vertices
                             // give the place where that point lands.
                             glgui_draw_line(30, 40, 30, 40, core::Red);
                           })}});
    gl.clear();
    glgui_event(*g, core::EVENT_REDRAW, 0, 0);
    ASSERT_EQ(gl.draws.size(), 1u);
    const auto b = bounds(gl.draws[0]);
    EXPECT_NEAR(b.x1, c.sx, 1e-2);
    EXPECT_NEAR(b.y1, c.sy, 1e-2);
    events.clear();
    // Added after the redraw, so it cannot disturb the count of one draw above.
    recording_widget(*g, "w");
    glgui_event(*g, core::EVENT_BUTTON1DOWN, static_cast<int>(c.sx), static_cast<int>(c.sy));
    EXPECT_EQ(events, (std::vector<std::string>{"w 5 30 40"}));
  }
}

TEST_F(Render, HiddenAndModalDecideWhoIsDrawnAndWhoHears) {
  // Outside the modal state the modal widget is neither drawn nor asked. Inside it, the plain
  // widget is still drawn but no longer hears input, while the modalinput widget takes part in
  // both states.
  struct Case {
    bool modalstate;
    const char* drawn;
    const char* heard;
  } cases[] = {{false, "plain input", "input plain"}, {true, "plain modal input", "input modal"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modalstate);
    TablePtr g = make_glgui();
    // The last argument makes the handlers decline, so the press walks on and the log shows who
    // was eligible, not just who came first.
    recording_widget(*g, "plain", false);
    recording_widget(*g, "hidden", false)->put(prop::hidden, true);
    recording_widget(*g, "modal", false)->put(prop::modal, true);
    recording_widget(*g, "input", false)->put(prop::modalinput, true);
    glgui_modal_set(c.modalstate);
    drawn.clear();
    events.clear();
    glgui_event(*g, core::EVENT_REDRAW, 0, 0);
    glgui_event(*g, core::EVENT_BUTTON1DOWN, 1, 1);
    std::string d, h;
    for (const auto& s : drawn) d += (d.empty() ? "" : " ") + s;
    for (const auto& s : events) h += (h.empty() ? "" : " ") + s.substr(0, s.find(' '));
    EXPECT_EQ(d, c.drawn);
    EXPECT_EQ(h, c.heard);
  }
}

TEST_F(Render, ContainerChildrenAreClippedAndAHandleWinsOverAList) {
  TablePtr g = make_glgui();
  TablePtr c = glgui_widget_add(*g, {{prop::xofs, 50},
                                     {prop::yofs, 60},
                                     {prop::w, 40},
                                     {prop::h, 30},
                                     {prop::widget_list, Value()}});
  glgui_widget_add(*c, {{prop::draw_handle, draw_handle([](Gui&, Widget&) {
                           // The box reaches past the container on all sides. What is left is the
                           // container's own area, from (50, 60) to (50 + 40, 60 + 30) = (90, 90).
                           glgui_draw_box(-10, -10, 100, 100, core::White);
                         })}});
  TablePtr both = glgui_widget_add(*g, {{prop::widget_list, Value()}});
  recording_widget(*both, "child");
  // This handler makes no graphics call, so the single draw counted below belongs to the clipped
  // child, and "child" must not show up in drawn.
  both->put(prop::draw_handle, draw_handle([this](Gui&, Widget&) { drawn.push_back("own"); }));
  glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_BOX(bounds(gl.draws[0]), 50, 60, 90, 90);
  EXPECT_EQ(drawn, (std::vector<std::string>{"own"}));
  // A leftover clip would cut whatever is drawn after the container.
  EXPECT_TRUE(glcore::glcore_cliplist.empty());
}

TEST_F(Render, ScreenshotReadsTheGuiArea) {
  glgui_orientation_set(GUI_LANDSCAPE);
  // Three bytes per pixel over the rotated 480 x 320 area.
  EXPECT_EQ(glgui_screenshot().size(), 480u * 320u * 3u);
  EXPECT_EQ(gl.text_of("glReadPixels").size(), 1u);
}

TEST(GlguiForEachDone, StopsAtTheFirstTrueAnswer) {
  int calls = 0;
  auto proc = [&](const Value& v) -> Value {
    ++calls;
    // The answer for 1 is false, so the walk goes on; 2 gives 20, which is returned as it is, and
    // 3 is never visited. A nil list gives false.
    return v.as_integer() > 1 ? Value(v.as_integer() * 10) : Value(false);
  };
  EXPECT_EQ(glgui_for_each_done(proc, Value::list({1, 2, 3})), Value(20));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(glgui_for_each_done(proc, Value()), Value(false));
}

}  // namespace

#include "gui/widgets/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/color_mix.h"
#include "gui/values.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::WidgetTest;

// A list at (10, 20) of 100 x 110 with rows of 20: five whole rows and a margin of 5 above
// and below them.
class ListWidget : public WidgetTest {
 protected:
  TablePtr make(int count) {
    auto cb = input_handle([this](Gui&, Widget&, int type, double x, double y) {
      events.push_back("cb " + std::to_string(type) + " " + num(x) + " " + num(y));
      return true;
    });
    return glgui_list(*g, 10, 20, 100, 110, 20, rows(count), cb);
  }

  bool send(Widget& w, int type, double x, double y) { return glgui_list_input(*g, w, type, x, y); }
  double offset(Widget& w) { return w.number(Prop("offset")); }
};

TEST_F(ListWidget, KeyCallbackOnlyFromTheNinthArgument) {
  auto a = glgui_list(*g, 0, 0, 10, 10, 5, Value(), Value(false));
  EXPECT_FALSE(a->get(Prop("key_callback")).truthy());
  std::vector<std::string> keys;
  auto b = glgui_list(
      *g, 0, 0, 10, 10, 5, Value(), Value(false), key_callback([&](int key, const Value& cur) {
        keys.push_back(std::to_string(key) + "/" + std::to_string(cur.as_integer()));
      }));
  EXPECT_EQ(glgui_widgets(*g).size(), 2u);
  EXPECT_EQ(a->integer(Prop("current")), -1);
  EXPECT_EQ(as_color(a->get(Prop("bgcol1"))), core::color_shade(core::White, 0.2));
  EXPECT_EQ(as_color(a->get(Prop("bgcol1"))), core::color_rgba(51, 51, 51, 255));
  EXPECT_EQ(as_color(a->get(Prop("bgcol2"))), core::color_rgba(63, 63, 63, 255));

  // Key releases reach the callback only with focus, with the key code and current.
  // Consumed only when (key code, 0) lies inside the list, which it never does here.
  EXPECT_FALSE(glgui_list_input(*g, *b, core::EVENT_KEYRELEASE, 65, 0));
  glgui_widget_set(*g, *b, prop::focus, false);
  glgui_list_input(*g, *b, core::EVENT_KEYRELEASE, 66, 0);
  glgui_list_input(*g, *a, core::EVENT_KEYRELEASE, 67, 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"65/-1"}));
}

TEST_F(ListWidget, DrawsRowsTopDownWithStripesAndScrollBar) {
  auto w = make(8);
  glgui_widget_set(*g, *w, Prop("current"), 2);
  glgui_list_draw(*g, *w);
  // Bottom slot first: element 4 in the lowest row, element 0 at the top; rows leave room for
  // the scroll bar (5 + 3).
  EXPECT_EQ(drawn, (std::vector<std::string>{"4 10 26 92 18", "3 10 46 92 18", "2 10 66 92 18 *",
                                             "1 10 86 92 18", "0 10 106 92 18"}));
  // Five backgrounds, then the bar: 5 of 8 rows shown, at the top.
  ASSERT_EQ(gl.draws.size(), 6u);
  EXPECT_BOX(bounds(gl.draws[0]), 10, 26, 102, 44);
  EXPECT_EQ(gl.draws[0].vertices[0].r, 51);  // element 4: even
  EXPECT_EQ(gl.draws[1].vertices[0].r, 63);
  EXPECT_BOX(bounds(gl.draws[5]), 104, 130 - 110.0 * 5 / 8, 109, 130);
}

TEST_F(ListWidget, FractionalOffsetDrawsOneMoreSlot) {
  auto w = make(8);
  w->put(Prop("offset"), 2.5);
  glgui_list_draw(*g, *w);
  // Half a row higher than at offset 2: element 7 in the extra slot at the bottom, element 2
  // cut by the top edge and element 1 above it, wholly clipped.
  EXPECT_EQ(drawn, (std::vector<std::string>{"7 10 16 92 18", "6 10 36 92 18", "5 10 56 92 18",
                                             "4 10 76 92 18", "3 10 96 92 18", "2 10 116 92 18",
                                             "1 10 136 92 18"}));
  // The bar sits at (110 - 68.75) * 2.5 / 3 below the top.
  const double sh = 110.0 * 5 / 8, sy = (110 - sh) * 2.5 / 3;
  EXPECT_BOX(bounds(gl.draws.back()), 104, 130 - sy - sh, 109, 130 - sy);
  // A press and release snaps to the nearest row.
  send(*w, core::EVENT_BUTTON1DOWN, 50, 50);
  send(*w, core::EVENT_BUTTON1UP, 50, 50);
  EXPECT_EQ(offset(*w), 3.0);
}

TEST_F(ListWidget, EmptyListDrawsBackgroundsAndAFullBar) {
  auto w = make(0);
  w->put(Prop("bordercolor"), color_value(core::Red));
  glgui_list_draw(*g, *w);
  EXPECT_TRUE(drawn.empty());
  // Border, five backgrounds, track, bar of the full height.
  ASSERT_EQ(gl.draws.size(), 8u);
  EXPECT_EQ(gl.draws[0].vertices[0].r, 255);
  EXPECT_BOX(bounds(gl.draws[7]), 104, 20, 109, 130);

  // With autohidebar the rows take the whole width and no bar is drawn.
  gl.clear();
  w->put(Prop("bordercolor"), Value(false));
  w->put(Prop("autohidebar"), true);
  glgui_list_draw(*g, *w);
  ASSERT_EQ(gl.draws.size(), 5u);
  EXPECT_BOX(bounds(gl.draws[4]), 10, 106, 110, 124);
}

TEST_F(ListWidget, RoundedBarIsOneBoxUnder25) {
  // A bar this narrow is drawn as the stretched rounded picture: 1 draw, or 3 for the three boxes.
  struct Case {
    int count;
    double sh;
    std::size_t draws;
  } cases[] = {{30, 110.0 * 5 / 30, 1}, {22, 25.0, 3}, {5, 110.0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto w = make(c.count);
    w->put(Prop("scrollrounded"), true);
    w->put(Prop("bgcol1"), Value(false));
    w->put(Prop("bgcol2"), Value(false));
    gl.clear();
    glgui_list_draw(*g, *w);
    ASSERT_EQ(gl.draws.size(), c.draws);
    EXPECT_EQ(gl.draws[0].texture, glcore::glcore_texture_entry(glgui_rounded_box_raw)->name);
    double lo = 1e9, hi = -1e9;
    for (const auto& d : gl.draws) {
      lo = std::min(lo, bounds(d).y1);
      hi = std::max(hi, bounds(d).y2);
    }
    EXPECT_NEAR(lo, 130 - c.sh, 1e-4);
    EXPECT_NEAR(hi, 130, 1e-4);
    glgui_widget_delete(*g, *w);
  }
}

TEST_F(ListWidget, TapSelectsTheRowUnderThePointer) {
  struct Case {
    double offset;
    double y;
    int current;  // after the tap
    std::string event;
  } cases[] = {
      {0, 124, 0, "cb"}, {0, 106, 0, "cb"}, {0, 105, 1, "cb"},     {0, 26, 4, "cb"},
      {2, 124, 2, "cb"}, {2, 26, 6, "cb"},  {3, 22, -1, "beyond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.y));
    events.clear();
    auto w = make(8);
    w->put(Prop("offset"), c.offset);
    w->put(Prop("callbackbeyond"), input_handle([this](Gui&, Widget&, int, double, double) {
             events.push_back("beyond");
             return true;
           }));
    EXPECT_TRUE(send(*w, core::EVENT_BUTTON1DOWN, 50, c.y));
    EXPECT_TRUE(send(*w, core::EVENT_BUTTON1UP, 50, c.y));
    EXPECT_EQ(w->integer(Prop("current")), c.current);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].substr(0, c.event.size()), c.event);
    glgui_widget_delete(*g, *w);
  }
}

TEST_F(ListWidget, TapAboveTheVisibleRowsCallsNothing) {
  // At offset 2 a tap in the top margin computes sel 2 + (130 - 129 - 5) / 20 = 1.8 -> 1 < 2.
  auto w = make(8);
  w->put(Prop("offset"), 2.0);
  send(*w, core::EVENT_BUTTON1DOWN, 50, 129.5);
  send(*w, core::EVENT_BUTTON1UP, 50, 129.5);
  EXPECT_EQ(w->integer(Prop("current")), -1);
  EXPECT_TRUE(events.empty());
}

TEST_F(ListWidget, DragScrollsAndSuppressesTheTap) {
  struct Case {
    std::vector<double> path;  // press y, motions..., release y
    double offset;             // after the release
    int current;
  } cases[] = {
      {{60, 65, 60}, 0, 3},   // 5 units: no scroll, the tap selects
      {{60, 70, 70}, 1, -1},  // 10 is not under half a row: max(a 0.5, b 0.14), snapped to 1
      {{60, 80, 80}, 1, -1},  // 20 up: a = 1, b = 3 * (20/110) * 0.5 = 0.27 -> 1
      {{60, 66, 72, 78, 84}, 1, -1},  // steps of 6: 0.3 each, 0.9 -> 1
      {{60, 40, 40}, 0, -1},          // down at the top: stays 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path[1]);
    events.clear();
    auto w = make(8);
    send(*w, core::EVENT_BUTTON1DOWN, 50, c.path.front());
    for (std::size_t i = 1; i + 1 < c.path.size(); ++i) send(*w, core::EVENT_MOTION, 50, c.path[i]);
    send(*w, core::EVENT_BUTTON1UP, 50, c.path.back());
    EXPECT_EQ(offset(*w), c.offset);
    EXPECT_EQ(w->integer(Prop("current")), c.current);
    EXPECT_FALSE(w->flag(Prop("old")));
    EXPECT_FALSE(w->flag(Prop("drag")));
    glgui_widget_delete(*g, *w);
  }
}

TEST_F(ListWidget, ReleaseOutsideEndsTheGestureUnconsumed) {
  auto w = make(8);
  EXPECT_FALSE(send(*w, core::EVENT_BUTTON1DOWN, 5, 60));  // outside: nothing starts
  EXPECT_FALSE(w->flag(Prop("old")));
  send(*w, core::EVENT_BUTTON1DOWN, 50, 60);
  EXPECT_FALSE(send(*w, core::EVENT_BUTTON1UP, 200, 60));
  EXPECT_FALSE(w->flag(Prop("old")));
  EXPECT_TRUE(events.empty());
}

TEST_F(ListWidget, ShorterListPullsTheOffsetBack) {
  auto w = make(8);
  glgui_widget_set(*g, *w, Prop("offset"), 3.0);
  glgui_widget_set(*g, *w, Prop("current"), 6);
  glgui_widget_set(*g, *w, Prop("list"), rows(7));
  EXPECT_EQ(offset(*w), 2.0);
  glgui_widget_set(*g, *w, Prop("list"), rows(3));
  EXPECT_EQ(offset(*w), 0.0);
  EXPECT_EQ(w->integer(Prop("current")), 6);
  glgui_widget_set(*g, *w, Prop("offset"), 1.0);
  glgui_list_reset(*g, *w, rows(9));
  EXPECT_EQ(offset(*w), 0.0);
  EXPECT_EQ(w->integer(Prop("current")), -1);
}

TEST_F(ListWidget, RowsThinnerThanAUnitTakeInputWithoutSelecting) {
  for (double dh : {0.0, 0.5, -3.0}) {
    SCOPED_TRACE(dh);
    events.clear();
    auto w = make(8);
    glgui_widget_set(*g, *w, Prop("dh"), dh);
    glgui_widget_set(*g, *w, Prop("list"), rows(9));
    EXPECT_TRUE(send(*w, core::EVENT_BUTTON1DOWN, 50, 60));
    EXPECT_TRUE(send(*w, core::EVENT_MOTION, 50, 100));
    EXPECT_TRUE(send(*w, core::EVENT_BUTTON1UP, 50, 100));
    EXPECT_EQ(w->integer(Prop("current")), -1);
    EXPECT_EQ(offset(*w), 0.0);
    EXPECT_FALSE(w->flag(Prop("old")));
    EXPECT_TRUE(events.empty());
    glgui_list_draw(*g, *w);
    glgui_widget_delete(*g, *w);
  }
}

TEST_F(ListWidget, NonProcedureElementLeavesItsRowEmpty) {
  auto w = glgui_list(*g, 0, 0, 50, 40, 20, Value::list({Value("text"), Value(3)}), Value(false));
  glgui_list_draw(*g, *w);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(gl.draws.size(), 3u);  // two backgrounds, the bar
}

}  // namespace

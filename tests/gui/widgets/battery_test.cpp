/*
 * Draws a battery gauge and a row of page dots into a recorder and checks the recorded boxes,
 * textures and colours, then taps both widgets. Each drawing case clears the recorder, builds a
 * fresh widget and calls its draw function directly, so widgets left in the gui by earlier cases
 * add no draws. The tap test goes through glgui_event instead, so there the gui itself has to
 * bring the event to the widget.
 */
#include "gui/widgets/battery.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "core/color_mix.h"
#include "gui/startup.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::GuiTest;

class Indicators : public GuiTest {
 protected:
  TablePtr g = make_glgui();
  // Matches red, green and blue; alpha plays no part.
  static bool same_rgba(const glcore::RecordedVertex& v, core::PackedColor c) {
    return v.r == core::color_red(c) && v.g == core::color_green(c) && v.b == core::color_blue(c);
  }
};

// The bar's right edge stays at 100 + 36.5 while its left edge moves. A full bar is 28 wide,
// partial widths round up and 120 counts as 100: a charge of 30 gives 28 * 0.3 = 8.4, so 9,
// starting at 8 + (28 - 9) + 0.5 = 27.5.
TEST_F(Indicators, BatteryBarFollowsTheCharge) {
  struct Case {
    double value;
    core::PackedColor body;
    bool bar;
    double bar_x, bar_w;
    core::PackedColor bar_color;
  } cases[] = {
      {100, core::White, true, 8.5, 28, core::LightGray},
      {120, core::White, true, 8.5, 28, core::LightGray},
      {50, core::White, true, 22.5, 14, core::color_shade(core::Yellow, 0.8)},
      {60, core::White, true, 8 + 11 + 0.5, 17, core::LightGray},
      {30, core::White, true, 8 + 19 + 0.5, 9, core::color_shade(core::Yellow, 0.8)},
      {8, core::Red, true, 8 + 25 + 0.5, 3, core::Red},
      {3, core::Red, false, 0, 0, 0},
      {-1, core::DarkGray, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    gl.clear();
    TablePtr b = glgui_battery(*g, 100, 200, 60, 30, c.value);
    glgui_battery_draw(*g, *b);
    ASSERT_EQ(gl.draws.size(), c.bar ? 2u : 1u);
    EXPECT_BOX(bounds(gl.draws[0]), 100, 206, 139, 224);  // centred in the height
    EXPECT_TRUE(same_rgba(gl.draws[0].vertices[0], c.body));
    if (!c.bar) continue;
    EXPECT_BOX(bounds(gl.draws[1]), 100 + c.bar_x, 203, 100 + c.bar_x + c.bar_w, 215);
    EXPECT_TRUE(same_rgba(gl.draws[1].vertices[0], c.bar_color));
  }
}

// A dot is 15 wide with a gap of 5 while the row fits. Five take 5 * 20 = 100, so the row starts
// at (320 - 100) / 2 = 110; twenty would need 400, so the gap drops to 0 and the 300 units start
// at 10. An idx of -1 or one equal to screens draws nothing.
TEST_F(Indicators, ScreenDotsAreCentredWithAGapThatFits) {
  struct Case {
    int screens, idx;
    std::size_t dots;
    double startx, step;
  } cases[] = {
      {5, 2, 5, 110, 20}, {20, 0, 20, 10, 15}, {0, 0, 0, 0, 0}, {3, 3, 0, 0, 0}, {3, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screens);
    gl.clear();
    TablePtr s = glgui_screenindicator(*g, 0, 10, 320, 35, core::Orange);
    glgui_widget_set(*g, *s, prop::screens(), c.screens);
    glgui_widget_set(*g, *s, prop::idx(), c.idx);
    glgui_screenindicator_draw(*g, *s);
    ASSERT_EQ(gl.draws.size(), c.dots);
    auto selected = glcore::glcore_texture_entry(glgui_screenindicator_selected_img.texture)->name;
    for (std::size_t i = 0; i < c.dots; ++i) {
      EXPECT_BOX(bounds(gl.draws[i]), c.startx + double(i) * c.step, 20,
                 c.startx + double(i) * c.step + 15, 35);
      EXPECT_EQ(gl.draws[i].texture == selected, int(i) == c.idx);
      EXPECT_TRUE(same_rgba(gl.draws[i].vertices[0], core::Orange));
    }
  }
}

// The widgets span y 10 to 40 and 100 to 120, so a tap at y + 5 lies in just one of them.
TEST_F(Indicators, TapInsideCallsTheCallbackAndIsConsumed) {
  TablePtr b = glgui_battery(*g, 10, 10, 50, 30, 50);
  TablePtr s = glgui_screenindicator(*g, 10, 100, 100, 20, core::White);
  for (const TablePtr& w : {b, s}) {
    int calls = 0;
    std::vector<double> at;
    glgui_widget_set(*g, *w, prop::callback,
                     input_handle([&](Gui&, Widget&, int, double x, double y) {
                       ++calls;
                       at = {x, y};
                       return true;
                     }));
    double cy = w->number(prop::y) + 5;
    EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 20, int(cy)), std::optional<bool>(true));
    EXPECT_EQ(calls, 0);
    glgui_event(*g, core::EVENT_BUTTON1UP, 20, int(cy));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(at, (std::vector<double>{20, cy}));
    glgui_event(*g, core::EVENT_BUTTON1UP, 10, int(cy));  // the edge is outside
    EXPECT_EQ(calls, 1);
  }
}

}  // namespace

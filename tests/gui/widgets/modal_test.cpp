/*
 * Checks a modal overlay and a menu bar by the rectangles they draw and the events they take. A
 * redraw event sent to the gui fills a recorder, whose entries are then compared in paint order.
 * The modal is drawn and offered events through the gui only while the state set by
 * glgui_modal_set is on, so that switch comes before any expected output.
 */
#include "gui/widgets/modal.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "basic_test_common.h"
#include "gui/values.h"
#include "gui/widgets/menubar.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::EVENT_MOTION;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

class Modal : public gui_testing::BasicWidgetTest {
 protected:
  void redraw() {
    // Old records are dropped first, so the counts below belong to a single redraw.
    gl.clear();
    glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  }
  std::vector<glcore::RecordedDraw> textured() {
    std::vector<glcore::RecordedDraw> out;
    // Records without vertices are skipped, so an index counts painted shapes.
    for (const auto& d : gl.draws)
      if (!d.vertices.empty()) out.push_back(d);
    return out;
  }

  TablePtr g = make_glgui();
  const ImageDescriptor pic{20, 10, 0, 0.0, 0.0, 1.0, 1.0};
};

TEST_F(Modal, DimsTheAreaAndCentresThePanelAndPicture) {
  glgui_modal(*g, pic, core::Red);
  glgui_modal_set(true);
  redraw();
  auto d = textured();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].texture, name_of(textures::glgui_box));
  EXPECT_BOX(bounds(d[0]), 0, 0, 320, 480);
  EXPECT_EQ(d[0].vertices[0].r, 0);
  EXPECT_EQ(d[0].vertices[0].a, 127);
  EXPECT_EQ(d[1].texture, name_of(glgui_modal_raw));
  EXPECT_BOX(bounds(d[1]), 51.5, 176, 268.5, 304);
  EXPECT_EQ(d[1].vertices[0].r, 105);
  // The 20 x 10 picture is centred on (160, 240): 160 - 10 = 150 and 240 - 5 = 235. The panel has
  // the same centre.
  EXPECT_BOX(bounds(d[2]), 150, 235, 170, 245);
  EXPECT_EQ(d[2].vertices[0].r, 255);
  EXPECT_EQ(d[2].vertices[0].g, 0);

  // without a picture: veil and panel only; with the modal state off: nothing
  g = make_glgui();
  glgui_modal(*g, std::nullopt, core::Red);
  redraw();
  EXPECT_EQ(textured().size(), 2u);
  glgui_modal_set(false);
  redraw();
  EXPECT_TRUE(textured().empty());
}

TEST_F(Modal, ReportsEveryPressAnywhereAndConsumesNothing) {
  TablePtr m = glgui_modal(*g, std::nullopt, core::White);
  int presses = 0;
  glgui_widget_set(*g, *m, prop::callback, input_handle([&](Gui&, Widget&, int, double, double) {
    ++presses;
    return true;
  }));
  // while the modal state is off the modal widget is not offered events
  glgui_event(*g, EVENT_BUTTON1DOWN, 5, 5);
  EXPECT_EQ(presses, 0);
  glgui_modal_set(true);
  struct Case {
    int type, x, y, presses;
  } cases[] = {{EVENT_BUTTON1DOWN, 5, 5, 1},
               {EVENT_BUTTON1DOWN, 160, 240, 2},
               {EVENT_BUTTON1UP, 160, 240, 2},
               {EVENT_MOTION, 160, 240, 2}};
  // The expected count is a running total: the two presses raise it to 2, and the release and the
  // motion leave it there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // False even though the callback returns true, so the modal does not consume the press.
    EXPECT_FALSE(glgui_modal_input(*g, *m, c.type, c.x, c.y));
    EXPECT_EQ(presses, c.presses);
  }
}

TEST_F(Modal, MenuBarIsAGreyStretchedStrip) {
  TablePtr bar = glgui_menubar(*g, 0, 440, 320, 40);
  EXPECT_EQ(bar->get(prop::color), color_value(core::Gray));
  EXPECT_EQ(as_image(bar->get(prop::image)), glgui_menubar_trim_img);
  redraw();
  auto d = textured();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].texture, name_of(glgui_menubar_raw));
  EXPECT_BOX(bounds(d[0]), 0, 440, 320, 480);
  EXPECT_EQ(d[0].vertices[0].r, 190);
  // consumes events inside without a callback, arming nothing
  EXPECT_TRUE(glgui_event(*g, EVENT_BUTTON1DOWN, 100, 460).value_or(false));
  // y 430 is under the bar, which starts at 440. Each value_or supplies the failing answer, so an
  // empty result fails both checks.
  EXPECT_FALSE(glgui_event(*g, EVENT_BUTTON1DOWN, 100, 430).value_or(true));
  EXPECT_EQ(bar->get(prop::armed), Value(false));
}

}  // namespace

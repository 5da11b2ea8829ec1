/*
 * Tests a drop-down box and the pop-up list it opens. A tap sent through the whole gui adds two
 * widgets above the drop-down: a transparent box over the full gui that catches taps elsewhere,
 * and the list itself. Both are held in globals together with their gui, so closing has to clear
 * the globals as well as the widget list. The tests check where the list lands, how it is
 * scrolled, and how a choice gets back to the drop-down.
 */
#include "gui/widgets/dropdownbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/values.h"
#include "gui/widgets/list.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::WidgetTest;

// A drop-down at (50, 300) of 100 x 20 in a 320 x 480 gui.
class DropDown : public WidgetTest {
 protected:
  // The globals outlive a test, so an open pop-up is removed first, while the fixture's gui still
  // stands.
  void TearDown() override {
    glgui_dropdown_box_remove_box();
    WidgetTest::TearDown();
  }

  TablePtr make(int count, double y = 300) {
    auto d = glgui_dropdownbox(*g, 50, y, 100, 20, rows(count), core::Red, core::Navy, core::Gray);
    d->put(prop::callback, input_handle([this](Gui&, Widget& w, int type, double, double) {
             events.push_back("chose " + std::to_string(w.integer(Prop("current"))) + " " +
                              std::to_string(type));
             return true;
           }));
    return d;
  }
  // Goes through the gui's event dispatch and not straight to one widget, so the stacking order
  // decides who gets the tap.
  void tap(double x, double y) {
    glgui_event(*g, core::EVENT_BUTTON1DOWN, static_cast<int>(x), static_cast<int>(y));
    glgui_event(*g, core::EVENT_BUTTON1UP, static_cast<int>(x), static_cast<int>(y));
  }
  // (ly, lh) of the open pop-up list.
  std::pair<double, double> popup() {
    // A fatal ASSERT can't be used in a function that returns a value. The check is therefore
    // repeated, and an impossible position is returned instead of following an empty pointer.
    EXPECT_TRUE(glgui_dropdownbox_list);
    if (!glgui_dropdownbox_list) return {-1, -1};
    return {glgui_dropdownbox_list->number(prop::y), glgui_dropdownbox_list->number(prop::h)};
  }
};

TEST_F(DropDown, DrawsBackgroundChoiceAndArrow) {
  auto d = make(3);
  glgui_dropdownbox_draw(*g, *d);
  EXPECT_TRUE(drawn.empty());
  // Nothing is chosen yet, so there are just two draws: the background, then the arrow centred in
  // a 16 wide strip that starts 20 before the right edge.
  ASSERT_EQ(gl.draws.size(), 2u);
  EXPECT_BOX(bounds(gl.draws[0]), 50, 300, 150, 320);
  const auto& arrow = glgui_dropdownbox_downarrow_img;
  EXPECT_BOX(bounds(gl.draws[1]), 130 + (16 - arrow.width) / 2, 300 + (20 - arrow.height) / 2,
             130 + (16 + arrow.width) / 2, 300 + (20 + arrow.height) / 2);
  EXPECT_EQ(gl.draws[1].vertices[0].g, 0);  // red arrow

  d->put(Prop("current"), 1);
  glgui_dropdownbox_draw(*g, *d);
  EXPECT_EQ(drawn, (std::vector<std::string>{"1 50 300 100 20"}));
  // A current past a shortened list draws no element.
  drawn.clear();
  // With three rows the valid indexes are 0 to 2, so 3 is the first one past the end.
  d->put(Prop("current"), 3);
  glgui_dropdownbox_draw(*g, *d);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(DropDown, TapOpensAListOverACatchingBox) {
  auto d = make(12);
  glgui_widget_set(*g, *d, Prop("bordercolor"), color_value(core::Gray));
  tap(100, 310);
  ASSERT_EQ(glgui_widgets(*g).size(), 3u);
  EXPECT_EQ(glgui_dropdownbox_box, glgui_widgets(*g)[1]);
  EXPECT_EQ(glgui_dropdownbox_list, glgui_widgets(*g)[2]);
  EXPECT_EQ(glgui_dropdownbox_gui, g);
  EXPECT_FALSE(d->flag(prop::armed));
  // Five rows of 20 directly below.
  EXPECT_EQ(popup(), (std::pair<double, double>{200, 100}));
  const auto& l = *glgui_dropdownbox_list;
  EXPECT_EQ(l.number(prop::x), 50);
  EXPECT_EQ(l.number(prop::w), 100);
  EXPECT_EQ(l.number(Prop("dh")), 20);
  EXPECT_TRUE(l.flag(Prop("autohidebar")));
  EXPECT_EQ(as_color(l.get(Prop("bgcol1"))), core::Navy);
  EXPECT_EQ(as_color(l.get(Prop("bgcol2"))), core::Navy);
  EXPECT_EQ(as_color(l.get(Prop("bordercolor"))), core::Gray);
  const auto& box = *glgui_dropdownbox_box;
  EXPECT_EQ(box.number(prop::w), 320);
  EXPECT_EQ(box.number(prop::h), 480);
  EXPECT_EQ(as_color(box.get(prop::color)).value() & 0xFF, 0u);  // alpha 0

  // Without a limit all twelve rows.
  glgui_dropdown_box_remove_box();
  EXPECT_EQ(glgui_widgets(*g).size(), 1u);
  EXPECT_FALSE(glgui_dropdownbox_gui);
  d->put(Prop("maxitems"), false);
  tap(100, 310);
  // Twelve rows of 20 make 240, and 300 - 240 puts the lower edge at 60.
  EXPECT_EQ(popup(), (std::pair<double, double>{60, 240}));
}

// Row limits are lifted here so that only miny and maxy cut the list. At y 90 with maxy 200 there
// are 90 units both below and above; the tie goes below, and four whole rows give 80 from 10. At y
// 70 there are 110 above, so five rows start at 90. With bidir the list may cover the drop-down
// itself: seven rows from 90 would end at 230, so they move down two rows to 50.
TEST_F(DropDown, PopUpStaysBetweenTheLimits) {
  struct Case {
    const char* name;
    double y;
    int count;
    double miny, maxy;
    bool bidir;
    double ly, lh;
  } cases[] = {
      {"below", 300, 3, 0, 480, false, 240, 60},
      {"no room below: above", 40, 5, 0, 480, false, 60, 100},
      {"neither: below is larger", 90, 10, 0, 200, false, 10, 80},
      {"neither: above is larger", 70, 10, 0, 200, false, 90, 100},
      {"bidir below, cut to whole rows", 90, 10, 0, 200, true, 10, 180},
      {"bidir above, from the lowest row", 70, 10, 0, 200, true, 10, 180},
      {"bidir above, moved down", 70, 7, 0, 200, true, 50, 140},
      {"bidir above, kept above miny", 60, 9, 40, 200, true, 40, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = make(c.count, c.y);
    d->put(Prop("maxitems"), false);
    d->put(Prop("miny"), c.miny);
    d->put(Prop("maxy"), c.maxy);
    d->put(Prop("bidir"), c.bidir);
    tap(100, c.y + 10);
    EXPECT_EQ(popup(), (std::pair<double, double>{c.ly, c.lh}));
    // Both the pop-up and the drop-down go before the next case, so that no leftover widget takes
    // its tap.
    glgui_dropdown_box_remove_box();
    glgui_widget_delete(*g, *d);
  }
}

TEST_F(DropDown, OpensScrolledToTheChosenRow) {
  auto d = make(12);
  d->put(Prop("current"), 9);
  tap(100, 310);
  // Five rows are visible, so row 9 comes last when the offset is 9 - 4 = 5.
  EXPECT_EQ(glgui_dropdownbox_list->number(Prop("offset")), 5);
  EXPECT_EQ(glgui_dropdownbox_list->integer(Prop("current")), 9);
  // The chosen row is the last one shown (the scroll bar takes 8 from the rows).
  drawn.clear();
  glgui_list_draw(*g, *glgui_dropdownbox_list);
  EXPECT_EQ(drawn.front(), "9 50 201 92 18 *");
}

TEST_F(DropDown, ChoosingARowClosesAndCallsBack) {
  auto d = make(4);
  tap(100, 310);
  ASSERT_EQ(popup(), (std::pair<double, double>{220, 80}));
  // The list spans 220 to 300 and row 0 is at the top, so y 255 falls in row 2.
  tap(100, 255);  // third row from the top (240..260)
  EXPECT_EQ(d->integer(Prop("current")), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"chose 2 4"}));
  EXPECT_EQ(glgui_widgets(*g).size(), 1u);
  EXPECT_FALSE(glgui_dropdownbox_box);
  EXPECT_FALSE(glgui_dropdownbox_list);
  EXPECT_FALSE(glgui_dropdownbox_gui);
}

TEST_F(DropDown, TapOutsideClosesWithoutAChoice) {
  auto d = make(4);
  tap(100, 310);
  // This point lies outside both the drop-down and the list, so the catching box takes the tap.
  // The choice stays at -1 and no callback runs.
  tap(300, 50);
  EXPECT_EQ(glgui_widgets(*g).size(), 1u);
  EXPECT_FALSE(glgui_dropdownbox_list);
  EXPECT_EQ(d->integer(Prop("current")), -1);
  EXPECT_TRUE(events.empty());
}

TEST_F(DropDown, TapOnTheBoxWhileOpenReopens) {
  auto d = make(4);
  tap(100, 310);
  const TablePtr first = glgui_dropdownbox_list;
  tap(100, 310);
  // Still three widgets: the old box and list were replaced, not covered by a second pair.
  ASSERT_EQ(glgui_widgets(*g).size(), 3u);
  EXPECT_NE(glgui_dropdownbox_list, first);
  EXPECT_EQ(glgui_dropdownbox_list, glgui_widgets(*g)[2]);
  EXPECT_TRUE(events.empty());
}

TEST_F(DropDown, RemoveBoxWithNothingOpenDoesNothing) {
  auto d = make(4);
  glgui_dropdown_box_remove_box();
  EXPECT_EQ(glgui_widgets(*g).size(), 1u);
  EXPECT_EQ(g->integer(prop::widget_count), 1);
}

TEST_F(DropDown, ModalIsPassedToThePopUp) {
  auto d = make(4);
  d->put(prop::modal, true);
  glgui_modal_set(true);  // a modal widget gets events only in the modal state
  tap(100, 310);
  ASSERT_TRUE(glgui_dropdownbox_box);
  // The flag has to reach both new widgets; without it they would get no events while the modal
  // state is on.
  EXPECT_TRUE(glgui_dropdownbox_box->flag(prop::modal));
  EXPECT_TRUE(glgui_dropdownbox_list->flag(prop::modal));
}

}  // namespace

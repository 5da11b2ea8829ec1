/*
 * Tests a composite date widget built from year, month and day wheels, and a sibling built from
 * pickers, against a fixed clock. Each test builds the composite and changes it in one of two
 * ways: by setting a property as a program would, or by turning a single part as a user would. It
 * then reads back the composite's value in seconds and the limits of the parts. The two ways must
 * stay apart, because only the user's way may run the composite's callback. Months count from 0 on
 * the wheels, while the date helper takes them from 1.
 */
#include "gui/widgets/datewheels.h"

#include <gtest/gtest.h>

#include <string>

#include "../fixture.h"
#include "core/app_state.h"
#include "core/seconds.h"
#include "gui/values.h"
#include "gui/widgets/datepicker.h"

namespace {

using namespace gui;

double date(int m, int d, int y) {
  return core::string_to_seconds(
      std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y) + " 00:00:00",
      "%m/%d/%Y %H:%M:%S");
}

class DateWheels : public gui_testing::GuiTest {
 protected:
  // The clock stands at 13:00:05, not at midnight, so a default value that kept the time of day
  // would fail the comparison with a bare date.
  void SetUp() override {
    GuiTest::SetUp();
    core::now = date(12, 16, 2026) + 13 * 3600 + 5;
  }
  // The callback is attached after construction, so the counter sees nothing that happens while
  // the parts are built. All four fonts start out the same, which lets a later change to one of
  // them show up on a single part.
  TablePtr make(std::optional<double> dmin = std::nullopt,
                std::optional<double> dmax = std::nullopt) {
    const core::Value f = font_value(assets::ascii_16_fnt);
    TablePtr c = glgui_datewheels(*g, 10, 20, 152, 144, dmin, dmax, core::White, false, f, f, f, f);
    glgui_widget_set(*g, *c, prop::callback, draw_handle([this](Gui& gui, Widget& w) {
      EXPECT_EQ(&gui, g.get());
      EXPECT_EQ(w.get(Prop("datewheel")).truthy(), true);
      ++callbacks;
    }));
    return c;
  }
  Widget& part(Widget& c, const char* name) { return *c.table(Prop(name)); }
  // The user turns a part to v: its value changes, then its callback runs.
  void turn(Widget& c, const char* name, double v) {
    // Both steps are needed. Setting the value changes only the part; the part's own callback is
    // what carries the change into the composite. The event type and position are passed as zeros.
    Widget& p = part(c, name);
    glgui_widget_set(*g, p, prop::value, v);
    call_input(p.get(prop::callback), *g, p, 0, 0, 0);
  }
  double value(Widget& c) { return c.number(prop::value); }
  double num(Widget& w, const char* name) { return w.number(Prop(name)); }

  TablePtr g = make_glgui();
  int callbacks = 0;
};

TEST_F(DateWheels, DefaultsOfferUpToNextYearAndStartToday) {
  TablePtr c = make();
  Widget& year = part(*c, "yearwheel");
  EXPECT_DOUBLE_EQ(num(year, "valmin"), glgui_datewheels_get_year(0));  // 1970 at UTC
  EXPECT_DOUBLE_EQ(num(year, "valmax"), 2027);
  EXPECT_DOUBLE_EQ(value(*c), date(12, 16, 2026));
  EXPECT_DOUBLE_EQ(num(*c, "datemax"), date(12, 31, 2027));
  EXPECT_DOUBLE_EQ(num(part(*c, "monthwheel"), "value"), 11);
  EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "value"), 16);
  EXPECT_TRUE(part(*c, "monthwheel").flag(Prop("cycle")));
  EXPECT_FALSE(year.flag(Prop("cycle")));
  EXPECT_TRUE(year.flag(Prop("topdown")));
  // The parts come first, the composite last, laid out in thirds with one-unit gaps.
  auto widgets = glgui_widgets(*g);
  ASSERT_EQ(widgets.size(), 4u);
  EXPECT_EQ(widgets[3], c);
  // The width of 152 less two gaps leaves 150, so each part is 50 wide and the next starts 51
  // further on: 10, 61, 112.
  EXPECT_DOUBLE_EQ(num(year, "x"), 10);
  EXPECT_DOUBLE_EQ(num(part(*c, "monthwheel"), "x"), 61);
  EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "x"), 112);
  EXPECT_DOUBLE_EQ(num(year, "h"), 144);
  EXPECT_EQ(callbacks, 0);
}

// Each case starts on January 31 and turns to February, so the day must fall back to the month's
// last one. 1900 divides by 100 but not by 400 and has 28 days; 2000 divides by 400 and has 29.
// The lower bound of 1890 keeps 1900 within the range.
TEST_F(DateWheels, FebruaryFollowsTheGregorianRule) {
  struct Case {
    int year, last_day;
  } cases[] = {{2024, 29}, {2023, 28}, {2000, 29}, {1900, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    callbacks = 0;
    TablePtr w = make(date(1, 1, 1890), date(12, 31, 2030));
    glgui_widget_set(*g, *w, prop::value, date(1, 31, c.year));
    turn(*w, "monthwheel", 1);
    EXPECT_DOUBLE_EQ(value(*w), date(2, c.last_day, c.year));
    EXPECT_DOUBLE_EQ(num(part(*w, "datewheel"), "valmax"), c.last_day);
    EXPECT_EQ(callbacks, 1);
  }
}

TEST_F(DateWheels, LatestYearPullsTheMonthBack) {
  TablePtr c = make(date(3, 10, 2020), date(6, 15, 2026));
  glgui_widget_set(*g, *c, prop::value, date(9, 20, 2025));
  // September 20 of 2026 would lie past the upper bound, so the month drops to June (5) and the
  // day from 20 to 15.
  turn(*c, "yearwheel", 2026);
  EXPECT_DOUBLE_EQ(value(*c), date(6, 15, 2026));
  EXPECT_DOUBLE_EQ(num(part(*c, "monthwheel"), "valmax"), 5);
  EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "valmax"), 15);
  turn(*c, "yearwheel", 2020);  // and the earliest year pushes it forward
  EXPECT_DOUBLE_EQ(value(*c), date(6, 15, 2020));
  EXPECT_DOUBLE_EQ(num(part(*c, "monthwheel"), "valmin"), 2);
  // March is the month of the lower bound, so its days start at 10. The 15th is already inside and
  // stays.
  turn(*c, "monthwheel", 2);
  EXPECT_DOUBLE_EQ(value(*c), date(3, 15, 2020));
  EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "valmin"), 10);
}

TEST_F(DateWheels, DayWheelSetsTheDay) {
  TablePtr c = make(date(3, 10, 2020), date(6, 15, 2026));
  glgui_widget_set(*g, *c, prop::value, date(4, 20, 2023));
  EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "valmax"), 30);
  turn(*c, "datewheel", 25);
  EXPECT_DOUBLE_EQ(value(*c), date(4, 25, 2023));
  EXPECT_EQ(callbacks, 1);
}

TEST_F(DateWheels, SettingTheBoundsMovesOrRelimits) {
  TablePtr c = make(date(1, 1, 2000), date(12, 31, 2030));
  glgui_widget_set(*g, *c, prop::value, date(5, 5, 2010));
  // A bound that passes the value drags the value along. Moving the same bound back again, as the
  // next step does, only widens the range and leaves the value at July 7, 2012.
  glgui_widget_set(*g, *c, Prop("datemin"), date(7, 7, 2012));
  EXPECT_DOUBLE_EQ(value(*c), date(7, 7, 2012));
  EXPECT_DOUBLE_EQ(num(part(*c, "yearwheel"), "valmin"), 2012);
  glgui_widget_set(*g, *c, Prop("datemin"), date(1, 1, 2001));
  EXPECT_DOUBLE_EQ(value(*c), date(7, 7, 2012));
  glgui_widget_set(*g, *c, Prop("datemax"), date(2, 2, 2011));
  EXPECT_DOUBLE_EQ(value(*c), date(2, 2, 2011));
  EXPECT_EQ(callbacks, 0);  // only the user's changes call back
}

TEST_F(DateWheels, DisplayOrderLaysOutTheParts) {
  struct Case {
    int order;
    double year_x, month_x, day_x;
  } cases[] = {{GUI_DAY_MONTH_YEAR, 112, 61, 10},
               {GUI_MONTH_DAY_YEAR, 112, 10, 61},
               {GUI_YEAR_MONTH_DAY, 10, 61, 112}};
  TablePtr c = make();
  // One widget goes through all the orders, so each change has to lay the parts out again from the
  // previous arrangement.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.order);
    glgui_widget_set(*g, *c, Prop("displayorder"), k.order);
    EXPECT_DOUBLE_EQ(num(part(*c, "yearwheel"), "x"), k.year_x);
    EXPECT_DOUBLE_EQ(num(part(*c, "monthwheel"), "x"), k.month_x);
    EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "x"), k.day_x);
  }
}

TEST_F(DateWheels, UnlimitedUntilAWheelTurns) {
  TablePtr c = make(date(1, 1, 2000), date(12, 31, 2030));
  glgui_datewheels_unlimited(*g, *c);
  glgui_widget_set(*g, *c, prop::value, date(2, 10, 2023));
  // Without limits the day wheel offers 31 days even in February. Turning the month to April (3)
  // brings the real length of 30 back.
  EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "valmax"), 31);
  turn(*c, "monthwheel", 3);
  EXPECT_DOUBLE_EQ(num(part(*c, "datewheel"), "valmax"), 30);
  glgui_datawheel_update_limits(*g, *c);
  EXPECT_FALSE(c->flag(Prop("unlimited")));
}

TEST_F(DateWheels, ForwardsLooksToAllParts) {
  TablePtr c = make();
  glgui_widget_set(*g, *c, prop::hidden, true);
  // The month font goes to the month wheel alone; the day wheel must keep the font it was built
  // with.
  glgui_widget_set(*g, *c, Prop("smlmonthfnt"), font_value(assets::ascii_12_fnt));
  for (const char* p : {"yearwheel", "monthwheel", "datewheel"})
    EXPECT_TRUE(part(*c, p).flag(prop::hidden));
  EXPECT_EQ(as_font(part(*c, "monthwheel").get(Prop("smlfnt"))), &assets::ascii_12_fnt);
  EXPECT_EQ(as_font(part(*c, "datewheel").get(Prop("smlfnt"))), &assets::ascii_16_fnt);
}

TEST_F(DateWheels, PickerTwinUsesShortLabelsAndSteps) {
  const core::Value f = font_value(assets::ascii_16_fnt);
  TablePtr c = glgui_datepicker(*g, 0, 0, 152, 100, date(1, 1, 2020), date(12, 31, 2030),
                                core::White, core::Red, core::White, false, f, f);
  Widget& month = *c->table(Prop("monthpicker"));
  EXPECT_EQ(month.get(Prop("vallist")).items()[5], core::Value("Jun"));
  EXPECT_FALSE(month.flag(Prop("topdown")));
  EXPECT_DOUBLE_EQ(month.number(Prop("h")), 100);
  glgui_widget_set(*g, *c, prop::value, date(1, 31, 2024));
  int called = 0;
  glgui_widget_set(*g, *c, prop::callback, draw_handle([&](Gui&, Widget&) { ++called; }));
  // A tap on the month picker's upper arrow: February, day pulled back to the 29th.
  core::now = 5;
  // The handler is called directly with a press and a release at the same point, near the top of
  // the 100 high picker. The pair must count as one step and one callback.
  call_input(month.get(prop::input_handle), *g, month, core::EVENT_BUTTON1DOWN, 75, 95);
  call_input(month.get(prop::input_handle), *g, month, core::EVENT_BUTTON1UP, 75, 95);
  EXPECT_DOUBLE_EQ(c->number(prop::value), date(2, 29, 2024));
  EXPECT_EQ(called, 1);
  glgui_widget_set(*g, *c, Prop("numfnt"), font_value(assets::ascii_12_fnt));
  EXPECT_EQ(as_font(c->table(Prop("yearpicker"))->get(Prop("fnt"))), &assets::ascii_12_fnt);
  EXPECT_EQ(as_font(month.get(Prop("fnt"))), &assets::ascii_16_fnt);
}

}  // namespace

/*
 * Exercises two composite time inputs, one made of wheels and one of up-and-down pickers, with the
 * clock held at a fixed time. A composite keeps its parts in named properties, and the tests reach
 * them there to read their state or send them input. A change in a part goes through that part's
 * callback, which stores a new time in the composite and then runs the composite's own callback.
 * Chosen times are stored as seconds on 01/01/1970, so the date of the clock does not enter into
 * them.
 */
#include "gui/widgets/timewheels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "../fixture.h"
#include "core/app_state.h"
#include "core/color_mix.h"
#include "core/seconds.h"
#include "gui/values.h"
#include "gui/widgets/timepicker.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;

// Turns a month-first date and a time into seconds. Expected values go through the same conversion
// as the clock, so they can be compared directly.
double at(const std::string& date, const std::string& time) {
  return core::string_to_seconds(date + " " + time, "%m/%d/%Y %H:%M:%S");
}

class TimeInputs : public gui_testing::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Must be set before a test creates its widgets, since they take their starting time from it.
    // The 20 seconds let a test see that they are dropped from a stored time.
    core::now = at("12/16/2026", "11:30:20");
  }
  // Counts the callbacks and checks that they are given the composite, not the part that was
  // touched. The composite is captured by reference and has to outlive its callback.
  void watch(Widget& composite) {
    glgui_widget_set(*g, composite, prop::callback,
                     draw_handle([this, &composite](Gui& gui, Widget& w) {
                       EXPECT_EQ(&gui, g.get());
                       EXPECT_EQ(&w, &composite);
                       ++callbacks;
                     }));
  }
  // The part must exist: a missing one would be dereferenced as null. For the AM/PM button, which
  // comes and goes, the tests take the pointer itself.
  Widget& part(Widget& c, const char* name) { return *c.table(Prop(name)); }
  double num(Widget& w, const char* name) { return w.number(Prop(name)); }
  // A tap on a widget at (x, y) through its own input handle.
  void tap(Widget& w, double x, double y) {
    call_input(w.get(prop::input_handle), *g, w, EVENT_BUTTON1DOWN, x, y);
    call_input(w.get(prop::input_handle), *g, w, EVENT_BUTTON1UP, x, y);
  }
  // A picker's value is an index into its list of strings, not the hour or minute itself. With a
  // list starting at 08, value 3 reads as 11.
  std::string shown(Widget& picker) {
    const auto& items = picker.get(Prop("vallist")).items();
    return items[static_cast<std::size_t>(picker.number(prop::value))].as_string();
  }

  TablePtr g = make_glgui();
  int callbacks = 0;
};

TEST_F(TimeInputs, WheelsStartAtTheCurrentTimeAndStoreTheChosenOne) {
  const core::Value f = font_value(assets::ascii_16_fnt);
  TablePtr c = glgui_timewheels(*g, 10, 20, 100, 144, core::White, false, f, f);
  watch(*c);
  Widget& hour = part(*c, "hourwheel");
  Widget& minute = part(*c, "minutewheel");
  EXPECT_DOUBLE_EQ(hour.number(prop::value), 11);
  EXPECT_DOUBLE_EQ(minute.number(prop::value), 30);
  EXPECT_TRUE(hour.flag(Prop("cycle")) && hour.flag(Prop("topdown")));
  // The wheels are 45 wide with 1 between them, so the minute wheel starts at 10 + 45 + 1 = 56.
  EXPECT_DOUBLE_EQ(minute.number(prop::x), 56);
  EXPECT_DOUBLE_EQ(hour.number(prop::w), 45);
  EXPECT_EQ(glgui_widgets(*g).back(), c);
  // The user turns to 07:05.
  glgui_widget_set(*g, hour, prop::value, 7);
  // Setting a wheel's value does not notify the composite, so the wheel's callback is run by hand,
  // as a turn by the user would do. The two calls account for the count of 2 below.
  call_input(hour.get(prop::callback), *g, hour, 0, 0, 0);
  glgui_widget_set(*g, minute, prop::value, 5);
  call_input(minute.get(prop::callback), *g, minute, 0, 0, 0);
  EXPECT_DOUBLE_EQ(c->number(prop::value), at("01/01/1970", "07:05:00"));
  EXPECT_EQ(callbacks, 2);
  glgui_widget_set(*g, *c, prop::x, 100);
  // Moving the composite carries the wheels along at the same offset, 100 + 46 = 146. A new width,
  // in contrast, leaves the wheels 45 wide.
  EXPECT_DOUBLE_EQ(minute.number(prop::x), 146);
  glgui_widget_set(*g, *c, prop::w, 300);
  EXPECT_DOUBLE_EQ(minute.number(prop::w), 45);
  // Takes the hour and minute as strings, which need no leading zero, and updates both the stored
  // time and the wheels.
  glgui_timewheels_set_time(*g, *c, "9", "5");
  EXPECT_DOUBLE_EQ(c->number(prop::value), at("01/01/1970", "09:05:00"));
  EXPECT_DOUBLE_EQ(hour.number(prop::value), 9);
  EXPECT_DOUBLE_EQ(minute.number(prop::value), 5);
}

// The background comes before the parts that lie on it, and the composite itself is last in the
// gui's list. Without the AM/PM button this makes five widgets.
TEST_F(TimeInputs, PickerPartsAndTheirOrder) {
  TablePtr c = glgui_timepicker(*g, 0, 0, 150, 200, core::White, core::Red, core::White, false,
                                assets::ascii_16_fnt);
  auto widgets = glgui_widgets(*g);
  ASSERT_EQ(widgets.size(), 5u);
  EXPECT_EQ(widgets[0], c->table(Prop("bg")));
  EXPECT_EQ(widgets[1], c->table(Prop("hourpicker")));
  EXPECT_EQ(widgets[2], c->table(Prop("minutepicker")));
  EXPECT_EQ(widgets[3], c->table(Prop("clabel")));
  EXPECT_EQ(widgets[4], c);
  EXPECT_EQ(shown(part(*c, "hourpicker")), "11");
  EXPECT_EQ(shown(part(*c, "minutepicker")), "30");
  EXPECT_DOUBLE_EQ(num(part(*c, "minutepicker"), "x"), 74);
  EXPECT_DOUBLE_EQ(num(part(*c, "clabel"), "x"), 69);
  EXPECT_EQ(c->get(Prop("button-normal-color")), color_value(core::color_fade(core::White, 0.0)));
}

// A tap near the top of a picker steps it up by one. From 11:59 the minutes go to 00 and the hour
// stays at 11, with no carry. Setting the starting time adds no callback, so the tap accounts for
// the single one.
TEST_F(TimeInputs, MinutesWrapOnTheirOwn) {
  TablePtr c = glgui_timepicker(*g, 0, 0, 150, 200, core::White, core::Red, core::White, false,
                                assets::ascii_16_fnt);
  watch(*c);
  glgui_widget_set(*g, *c, prop::value, at("01/01/1970", "11:59:00"));
  tap(part(*c, "minutepicker"), 100, 180);
  EXPECT_DOUBLE_EQ(c->number(prop::value), at("01/01/1970", "11:00:00"));
  EXPECT_EQ(shown(part(*c, "minutepicker")), "00");
  EXPECT_EQ(callbacks, 1);
}

// The stored time stays on the 24-hour clock while the display changes. Stepping from 11:30 to
// 12:30 turns the label to PM, and the button moves the time by twelve hours, from 13:30 to 01:30.
TEST_F(TimeInputs, TwelveHourModeFlipsAtNoonAndByTheButton) {
  TablePtr c = glgui_timepicker(*g, 0, 0, 150, 200, core::White, core::Red, core::White, false,
                                assets::ascii_16_fnt);
  watch(*c);
  glgui_widget_set(*g, *c, Prop("ampm"), true);
  // Held as a pointer because the button is created by switching the mode on and may be null.
  TablePtr button = c->table(Prop("ampmbutton"));
  ASSERT_TRUE(button);
  Widget& hour = part(*c, "hourpicker");
  EXPECT_EQ(shown(hour), "11");
  EXPECT_EQ(button->get(prop::image), core::Value::list({"AM"}));
  // The width of 150 is now shared by three columns 49 wide, so the button starts at 2 * 49 = 98.
  EXPECT_DOUBLE_EQ(hour.number(prop::w), 49);
  EXPECT_DOUBLE_EQ(button->number(prop::x), 98);
  tap(hour, 20, 180);
  EXPECT_DOUBLE_EQ(c->number(prop::value), at("01/01/1970", "12:30:00"));
  EXPECT_EQ(button->get(prop::image), core::Value::list({"PM"}));
  tap(hour, 20, 180);
  EXPECT_DOUBLE_EQ(c->number(prop::value), at("01/01/1970", "13:30:00"));
  tap(*button, 120, 100);
  EXPECT_DOUBLE_EQ(c->number(prop::value), at("01/01/1970", "01:30:00"));
  EXPECT_EQ(callbacks, 3);
  // Switching on again keeps a single button; switching off removes it.
  glgui_widget_set(*g, *c, Prop("ampm"), true);
  glgui_widget_set(*g, *c, Prop("ampm"), false);
  // Back to the five widgets of a plain picker: had the second switch-on added another button, one
  // would be left over.
  EXPECT_EQ(glgui_widgets(*g).size(), 5u);
  EXPECT_FALSE(c->get(Prop("ampmbutton")).truthy());
  EXPECT_EQ(shown(hour), "01");
}

// A minimum above the maximum means a range across midnight: 22 to 2 lists 22, 23, 00, 01, 02. The
// time is set to 20:00, outside both ranges, so the picker falls back to the first hour of its
// list.
TEST_F(TimeInputs, HourRangeNarrowsTheHourList) {
  struct Case {
    int min, max;
    std::vector<std::string> hours;
    const char* shown;
  } cases[] = {{22, 2, {"22", "23", "00", "01", "02"}, "22"},
               {8, 17, {"08", "09", "10", "11", "12", "13", "14", "15", "16", "17"}, "08"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.min);
    TablePtr c = glgui_timepicker(*g, 0, 0, 150, 200, core::White, core::Red, core::White, false,
                                  assets::ascii_16_fnt);
    glgui_widget_set(*g, *c, prop::value, at("01/01/1970", "20:00:00"));
    glgui_widget_set(*g, *c, Prop("hourmin"), k.min);
    glgui_widget_set(*g, *c, Prop("hourmax"), k.max);
    Widget& hour = part(*c, "hourpicker");
    std::vector<std::string> got;
    for (const auto& v : hour.get(Prop("vallist")).items()) got.push_back(v.as_string());
    EXPECT_EQ(got, k.hours);
    // The upper limit is the last index, so it must shrink with the list: five hours give 4.
    EXPECT_DOUBLE_EQ(hour.number(Prop("valmax")), static_cast<double>(k.hours.size() - 1));
    EXPECT_EQ(shown(hour), k.shown);
  }
}

// A refused bound must leave everything as it was: hourmin at 8, hourmax at its default of 23, and
// the same list of hours. The values cover both sides of the day, a fraction, NaN, which fails
// every ordered comparison, and a string.
TEST_F(TimeInputs, HourBoundOutsideTheDayIsRefused) {
  TablePtr c = glgui_timepicker(*g, 0, 0, 150, 200, core::White, core::Red, core::White, false,
                                assets::ascii_16_fnt);
  glgui_widget_set(*g, *c, Prop("hourmin"), 8);
  Widget& hour = part(*c, "hourpicker");
  const std::string before = hour.get(Prop("vallist")).display();
  for (const core::Value& bad : {core::Value(24), core::Value(30.5), core::Value(-1),
                                 core::Value(std::nan("")), core::Value("noon")}) {
    SCOPED_TRACE(bad.display());
    // Caught by hand because the message is checked too; it has to name the property and show the
    // value as given.
    try {
      glgui_widget_set(*g, *c, Prop("hourmin"), bad);
      ADD_FAILURE() << "accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()),
                "glgui-timepicker: hourmin must be an hour from 0 to 23, not " + bad.display());
    }
    EXPECT_THROW(glgui_widget_set(*g, *c, Prop("hourmax"), bad), std::out_of_range);
    EXPECT_EQ(c->integer(Prop("hourmin")), 8);
    EXPECT_EQ(c->integer(Prop("hourmax")), 23);
    EXPECT_EQ(hour.get(Prop("vallist")).display(), before);
  }
  // The picker still steps and stores a time.
  glgui_widget_set(*g, hour, prop::value, 3);
  call_input(hour.get(prop::callback), *g, hour, core::EVENT_BUTTON1UP, 0, 0);
  EXPECT_EQ(core::seconds_to_string(c->number(prop::value), "%H"), "11");
}

// Hiding, recolouring and moving are set on the composite alone and read back from the parts. The
// composite starts at y 0, so after the move its label and minute picker are at exactly 50.
TEST_F(TimeInputs, PickerForwardsToItsParts) {
  TablePtr c = glgui_timepicker(*g, 0, 0, 150, 200, core::White, core::Red, core::White, false,
                                assets::ascii_16_fnt);
  glgui_widget_set(*g, *c, prop::hidden, true);
  for (const auto& w : glgui_widgets(*g))
    if (w != c) {
      EXPECT_TRUE(w->flag(prop::hidden));
    }
  glgui_widget_set(*g, *c, Prop("colorbg"), core::Value(false));
  // A false background colour is not stored as such in the part: it becomes white faded to 0.
  EXPECT_EQ(part(*c, "bg").get(prop::color), color_value(core::color_fade(core::White, 0.0)));
  glgui_widget_set(*g, *c, prop::y, 50);
  EXPECT_DOUBLE_EQ(num(part(*c, "clabel"), "y"), 50);
  EXPECT_DOUBLE_EQ(num(part(*c, "minutepicker"), "y"), 50);
}

}  // namespace

/*
 * Joins two number wheels into one time-of-day control whose state is the composite's `value`.
 * Setting that value goes through the update handle, which splits it into an hour and a minute for
 * the wheels. A turn of either wheel goes the other way: the shared callback reads both wheels,
 * stores the combined seconds in the composite and then calls the composite's own callback. The
 * factory creates both wheels before the composite that refers to them, and can attach their
 * callback only once all three exist.
 */
#include "gui/widgets/timewheels.h"

#include <string>

#include "core/app_state.h"
#include "core/flofix.h"
#include "core/seconds.h"
#include "gui/widgets/numberwheel.h"
#include "gui/widgets/verticalnumberwheel.h"

namespace gui {

namespace {

const Prop p_colorvalue("colorvalue"), p_colorshade("colorshade"), p_bigfnt("bigfnt"),
    p_smlfnt("smlfnt"), p_topdown("topdown"), p_hourwheel("hourwheel"),
    p_minutewheel("minutewheel"), p_cycle("cycle");

// The wheels are 45 wide, so this leaves a gap of 1: with x = 10 the hours cover 10 to 55 and the
// minutes start at 56.
constexpr double kMinuteOffset = 46;

}  // namespace

const std::vector<std::string> glgui_timewheel_hours = wheel::two_digit_labels(0, 23);
const std::vector<std::string> glgui_timewheel_minutes = wheel::two_digit_labels(0, 59);

// The text is parsed as decimal, so a leading zero is harmless: "08" gives 8.
int glgui_timewheels_get_hour(double secs) {
  return std::stoi(core::seconds_to_string(secs, "%H"));
}
int glgui_timewheels_get_minute(double secs) {
  return std::stoi(core::seconds_to_string(secs, "%M"));
}

// Stores a time with zero seconds and, unlike a turned wheel, does not itself call the composite's
// callback.
void glgui_timewheels_set_time(Gui& gui, Widget& composite, std::string_view hours,
                               std::string_view minutes) {
  const double secs = core::string_to_seconds(
      "01/01/1970 " + std::string(hours) + ":" + std::string(minutes) + ":00", "%m/%d/%Y %H:%M:%S");
  glgui_widget_set(gui, composite, prop::value, secs);
}

void glgui_timewheel_update(Gui& gui, Widget& composite, Prop name, const core::Value& value) {
  TablePtr hour = composite.table(p_hourwheel), minute = composite.table(p_minutewheel);
  if (!hour || !minute) return;
  auto both = [&](Prop p, const core::Value& v) {
    glgui_widget_set(gui, *hour, p, v);
    glgui_widget_set(gui, *minute, p, v);
  };
  // w and h are not forwarded: the wheels keep their own 45 by 144 whatever the composite is
  // given.
  if (name == prop::y || name == prop::hidden || name == p_topdown || name == p_colorvalue ||
      name == p_colorshade || name == prop::modal || name == p_bigfnt || name == p_smlfnt) {
    both(name, value);
  } else if (name == prop::value) {
    // A value at 13:07:30 local time puts the wheels at 13 and 7; the 30 seconds stay in the
    // composite until a turn replaces its value.
    const double secs = wheel::num(value);
    glgui_widget_set(gui, *hour, prop::value, glgui_timewheels_get_hour(secs));
    glgui_widget_set(gui, *minute, prop::value, glgui_timewheels_get_minute(secs));
  } else if (name == prop::x) {
    glgui_widget_set(gui, *hour, prop::x, value);
    glgui_widget_set(gui, *minute, prop::x, wheel::num(value) + kMinuteOffset);
  }
}

core::Value glgui_timewheels_callback(Widget& composite, Widget& hourwheel, Widget& minutewheel) {
  // The parts and the composite live in the same gui; weak references avoid a cycle.
  std::weak_ptr<Widget> c = composite.shared_from_this(), h = hourwheel.shared_from_this(),
                        m = minutewheel.shared_from_this();
  return input_handle([c, h, m](Gui& gui, Widget&, int, double, double) {
    auto cs = c.lock();
    auto hs = h.lock(), ms = m.lock();
    // A callback that outlives one of the three widgets does nothing.
    if (!cs || !hs || !ms) return false;
    // Both wheels are read whichever one turned. The numbers go in unpadded: 9 and 5 give
    // "1/1/1970 9:5:00".
    const std::int64_t hour = core::fix(wheel::num(hs->get(prop::value)));
    const std::int64_t minute = core::fix(wheel::num(ms->get(prop::value)));
    const double secs = core::string_to_seconds(
        "1/1/1970 " + std::to_string(hour) + ":" + std::to_string(minute) + ":00",
        "%m/%d/%Y %H:%M:%S");
    // Stored before the call, so that the callback finds the new time in the composite.
    glgui_widget_set(gui, *cs, prop::value, secs);
    call_composite_callback(cs->get(prop::callback), gui, *cs);
    return false;
  });
}

TablePtr glgui_timewheels(Gui& gui, double x, double y, double w, double h, core::Value colorvalue,
                          core::Value colorshade, core::Value selfont, core::Value unselfont) {
  const double time = core::now;
  TablePtr hour = glgui_verticalnumberwheel(gui, x, y, 45, 144, false, false, false, false,
                                            colorvalue, colorshade, selfont, unselfont, false,
                                            {wheel::label_list(glgui_timewheel_hours)});
  TablePtr minute = glgui_verticalnumberwheel(
      gui, x + kMinuteOffset, y, 45, 144, false, false, false, false, colorvalue, colorshade,
      selfont, unselfont, false, {wheel::label_list(glgui_timewheel_minutes)});
  TablePtr composite =
      glgui_widget_add(gui, {{prop::x, x},
                             {prop::y, y},
                             {prop::w, w},
                             {prop::h, h},
                             {prop::callback, false},
                             {prop::update_handle, update_handle(glgui_timewheel_update)},
                             {prop::hidden, false},
                             {prop::value, time},
                             {p_colorvalue, colorvalue},
                             {p_colorshade, colorshade},
                             {p_bigfnt, selfont},
                             {p_smlfnt, unselfont},
                             {p_topdown, true},
                             {p_hourwheel, table_value(hour)},
                             {p_minutewheel, table_value(minute)}});
  const core::Value cb = glgui_timewheels_callback(*composite, *hour, *minute);
  for (const TablePtr& wheel : {hour, minute}) {
    glgui_widget_set(gui, *wheel, p_cycle, true);
    glgui_widget_set(gui, *wheel, prop::callback, cb);
  }
  // Repeats two values from the list above through the setter, so that the update handle passes
  // them on to the wheels.
  glgui_widget_set(gui, *composite, p_topdown, true);
  glgui_widget_set(gui, *composite, prop::value, time);
  return composite;
}

}  // namespace gui

#pragma once
// The time wheels: a composite widget (update handle only) holding a time of day in `value`
// (seconds) and two cycling vertical number wheels, hours and minutes, kept in step with it
// both ways.  A turn stores the seconds of 1 January 1970 at the chosen hour and minute and
// calls the composite's callback (gui composite).  Main thread only; nothing is reported.
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "gui/widget.h"

namespace gui {

extern const std::vector<std::string> glgui_timewheel_hours;    // "00" .. "23"
extern const std::vector<std::string> glgui_timewheel_minutes;  // "00" .. "59"

int glgui_timewheels_get_hour(double secs);  // 0 to 23, local time
int glgui_timewheels_get_minute(double secs);

// Fonts are font_values.
TablePtr glgui_timewheels(Gui& gui, double x, double y, double w, double h, core::Value colorvalue,
                          core::Value colorshade, core::Value selfont, core::Value unselfont);
// hours, minutes: digits ("9" or "09").
void glgui_timewheels_set_time(Gui& gui, Widget& composite, std::string_view hours,
                               std::string_view minutes);
void glgui_timewheel_update(Gui& gui, Widget& composite, Prop name, const core::Value& value);
// The wheels' callback (an input handle; the extra arguments ignored).
core::Value glgui_timewheels_callback(Widget& composite, Widget& hourwheel, Widget& minutewheel);

}  // namespace gui

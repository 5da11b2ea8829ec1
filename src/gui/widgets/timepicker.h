#pragma once
// The time picker: a composite widget (update handle only) holding a time of day in `value`
// (seconds), drawn as a background box, two cycling vertical value pickers (hours, minutes),
// a colon label and, in 12-hour mode (`ampm`), an AM/PM button.  A step stores the seconds of
// 1 January 1970 at the chosen time and calls the composite's callback (gui composite).
// `hourmin` / `hourmax` narrow the hours offered (wrapping past midnight when max < min).
// Main thread only.  Setting either to anything but an hour from 0 to under 24 throws
// std::out_of_range ("glgui-timepicker: hourmin must be an hour from 0 to 23, not 24") and
// leaves the bound and the hours offered as they were.
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/value.h"
#include "gui/widget.h"

namespace gui {

extern const std::vector<std::string> glgui_timepicker_hours;       // "00" .. "23"
extern const std::vector<std::string> glgui_timepicker_minutes;     // "00" .. "59"
extern const std::vector<std::string> glgui_timepicker_hours_ampm;  // "01" .. "12"

// The position of secs' hour ("%I" when ampm, else "%H") in list, or 0 when absent.
std::int64_t glgui_timepicker_get_hour(const core::Value& list, double secs, bool ampm);
std::int64_t glgui_timepicker_get_minute(const core::Value& list, double secs);
std::string glgui_timepicker_get_ampm(double secs);  // "AM" or "PM"

// colorbg may be false (no background) or a list of four corner colours.
TablePtr glgui_timepicker(Gui& gui, double x, double y, double w, double h, core::Value colorarrows,
                          core::Value colorhighlight, core::Value colorvalue, core::Value colorbg,
                          const assets::FontTable& font);
void glgui_timepicker_update(Gui& gui, Widget& composite, Prop name, const core::Value& value);
// The callback of both pickers and the AM/PM button (null in 24-hour mode): an input handle,
// the extra arguments ignored.
core::Value glgui_timepicker_callback(Widget& composite, Widget& hourpicker, Widget& minutepicker,
                                      Widget* ampmbutton);

}  // namespace gui

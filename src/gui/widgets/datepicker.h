#pragma once
// The date picker: the date input of datewheels.h built from three vertical value pickers
// (year, month label, day), h units high.  Main thread only; nothing is reported.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "gui/widget.h"

namespace gui {

extern std::vector<std::string> glgui_datepicker_months;
extern const std::array<int, 12> glgui_datepicker_month_lengths;

int glgui_datepicker_get_day(double secs);    // 1 to 31
int glgui_datepicker_get_month(double secs);  // 0 to 11
int glgui_datepicker_get_year(double secs);
double glgui_datepicker_get_end_of_next_year(double secs);

// datemin, datemax: seconds or none (0, and the end of next year).  Fonts are font_values.
TablePtr glgui_datepicker(Gui& gui, double x, double y, double w, double h,
                          std::optional<double> datemin, std::optional<double> datemax,
                          core::Value colorarrows, core::Value colorhighlight,
                          core::Value colorvalue, core::Value colorbg, core::Value numfont,
                          core::Value monthfont);
void glgui_datepicker_unlimited(Gui& gui, Widget& composite);
void glgui_datepicker_update_limits(Gui& gui, Widget& composite);
void glgui_datepicker_update_months(std::vector<std::string> months);
void glgui_datepicker_update(Gui& gui, Widget& composite, Prop name, const core::Value& value);
void glgui_datepicker_update_picker_limits(Gui& gui, Widget& composite, Widget& monthpicker,
                                           Widget& daypicker, Widget& yearpicker, bool limitday,
                                           bool limitmonth);
core::Value glgui_datepicker_callback(Widget& composite, Widget& monthpicker, Widget& daypicker,
                                      Widget& yearpicker);

}  // namespace gui

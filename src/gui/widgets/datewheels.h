#pragma once
// Date inputs: a composite widget (no draw or input handle, only an update handle) that holds
// a date as the seconds of local midnight in `value` and keeps three parts (year, month, day)
// in step with it, within `datemin`..`datemax` and the month's length (Gregorian leap years).
// The date wheels use three vertical number wheels; the date picker (datepicker.h) three
// vertical value pickers, by the same rules.  Main thread only; nothing is reported.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "gui/widget.h"

namespace gui {

// Month labels and lengths; the labels may be replaced for date inputs built later.
extern std::vector<std::string> glgui_datewheel_months;
extern const std::array<int, 12> glgui_datewheel_month_lengths;

namespace date_detail {
// What tells the two date inputs apart.
struct Kind {
  bool picker;
  const std::array<int, 12>* month_lengths;
  Prop yearpart, monthpart, daypart;
};
const Kind& wheels_kind();
const Kind& picker_kind();
void update(const Kind& kind, Gui& gui, Widget& composite, Prop name, const core::Value& value);
void update_limits(const Kind& kind, Gui& gui, Widget& composite, Widget& month, Widget& day,
                   Widget& year, bool limitday, bool limitmonth);
core::Value parts_callback(const Kind& kind, Widget& composite, Widget& month, Widget& day,
                           Widget& year);
void finish_construction(const Kind& kind, Gui& gui, Widget& composite, bool topdown);
void unlimited(const Kind& kind, Gui& gui, Widget& composite);
void relimit(const Kind& kind, Gui& gui, Widget& composite);
// The construction's time, earliest and latest date and start date.
struct Span {
  double dmin, dmax, start;
};
Span span(std::optional<double> datemin, std::optional<double> datemax);
int year_of(double secs);
}  // namespace date_detail

int glgui_datewheels_get_day(double secs);    // 1 to 31
int glgui_datewheels_get_month(double secs);  // 0 to 11
int glgui_datewheels_get_year(double secs);
// Local midnight of 31 December of the year after secs' year.
double glgui_datewheels_get_end_of_next_year(double secs);

// datemin, datemax: seconds or none (0, and the end of next year).  Fonts are font_values.
TablePtr glgui_datewheels(Gui& gui, double x, double y, double w, double h,
                          std::optional<double> datemin, std::optional<double> datemax,
                          core::Value colorvalue, core::Value colorshade, core::Value numfont1,
                          core::Value numfont2, core::Value monthfont1, core::Value monthfont2);
void glgui_datewheels_unlimited(Gui& gui, Widget& composite);
void glgui_datawheel_update_limits(Gui& gui, Widget& composite);
void glgui_datewheel_update_months(std::vector<std::string> months);
void glgui_datewheel_update(Gui& gui, Widget& composite, Prop name, const core::Value& value);
void glgui_datewheel_update_wheel_limits(Gui& gui, Widget& composite, Widget& monthwheel,
                                         Widget& daywheel, Widget& yearwheel, bool limitday,
                                         bool limitmonth);
// The callback installed on the three wheels (an input handle; the extra arguments ignored).
core::Value glgui_datewheels_callback(Widget& composite, Widget& monthwheel, Widget& daywheel,
                                      Widget& yearwheel);

}  // namespace gui

/*
 * Builds a date input from three vertical value pickers and binds the shared code of date_detail
 * to it. Each function here hands its work on together with picker_kind(), which tells that code
 * how to find the parts and which properties to forward. The constructor makes the three pickers
 * first, stores them in a composite widget and then lets finish_construction() connect them. From
 * then on the composite's value holds the date in seconds, and the pickers show its year, month
 * and day.
 */
#include "gui/widgets/datepicker.h"

#include "core/flofix.h"
#include "gui/startup.h"
#include "gui/widgets/datewheels.h"
#include "gui/widgets/numberwheel.h"
#include "gui/widgets/valuepicker.h"

namespace gui {

// Position is meaning: the month picker's value is an index from 0 to 11 into these labels, so
// January must come first and twelve entries are needed.
std::vector<std::string> glgui_datepicker_months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The February entry is not used for limits; month_length() works that month out from the year.
const std::array<int, 12> glgui_datepicker_month_lengths = {31, 28, 31, 30, 31, 30,
                                                            31, 31, 30, 31, 30, 31};

namespace date_detail {
// The callback made by parts_callback() keeps a reference to this object, so it must outlive the
// widgets; the function-local static ensures that.
const Kind& picker_kind() {
  static const Kind k{true, &glgui_datepicker_month_lengths, Prop("yearpicker"),
                      Prop("monthpicker"), Prop("datepicker")};
  return k;
}
}  // namespace date_detail

using namespace date_detail;

int glgui_datepicker_get_day(double secs) {
  return glgui_datewheels_get_day(secs);
}
int glgui_datepicker_get_month(double secs) {
  return glgui_datewheels_get_month(secs);
}
int glgui_datepicker_get_year(double secs) {
  return glgui_datewheels_get_year(secs);
}
// Midnight at the start of 31 December of the year after secs.
double glgui_datepicker_get_end_of_next_year(double secs) {
  return glgui_datewheels_get_end_of_next_year(secs);
}

TablePtr glgui_datepicker(Gui& gui, double x, double y, double w, double h,
                          std::optional<double> datemin, std::optional<double> datemax,
                          core::Value colorarrows, core::Value colorhighlight,
                          core::Value colorvalue, core::Value colorbg, core::Value numfont,
                          core::Value monthfont) {
  const Span s = span(datemin, datemax);
  // Three equal columns with one unit between them: w 302 gives columns 100 wide at x, x + 101 and
  // x + 202.
  const double dx = static_cast<double>(core::fix((w - 2) / 3));
  TablePtr year =
      glgui_verticalvaluepicker(gui, x, y, dx, h, year_of(s.dmin), year_of(s.dmax), colorarrows,
                                colorhighlight, colorvalue, colorbg, numfont, {1});
  // The range is left as false here; the limits of the month follow from the date and are set by
  // update_limits().
  TablePtr month = glgui_verticalvaluepicker(gui, x + dx + 1, y, dx, h, false, false, colorarrows,
                                             colorhighlight, colorvalue, colorbg, monthfont,
                                             {wheel::label_list(glgui_datepicker_months)});
  // 31 is only a starting value, lowered to fit the month once the parts are connected.
  TablePtr day = glgui_verticalvaluepicker(gui, x + 2 * dx + 2, y, dx, h, 1, 31, colorarrows,
                                           colorhighlight, colorvalue, colorbg, numfont, {1});
  // The part names used here must match those in picker_kind(), or the shared code will not find
  // the pickers.
  TablePtr composite =
      glgui_widget_add(gui, {{prop::x, x},
                             {prop::y, y},
                             {prop::w, w},
                             {prop::h, h},
                             {prop::callback, false},
                             {prop::update_handle, update_handle(glgui_datepicker_update)},
                             {prop::hidden, false},
                             {Prop("datemin"), s.dmin},
                             {prop::value, s.start},
                             {Prop("defaultvalue"), s.start},
                             {Prop("datemax"), s.dmax},
                             {Prop("colorarrows"), colorarrows},
                             {Prop("colorhighlight"), colorhighlight},
                             {Prop("colorvalue"), colorvalue},
                             {Prop("colorbg"), colorbg},
                             {Prop("numfnt"), numfont},
                             {Prop("monthfnt"), monthfont},
                             {Prop("topdown"), false},
                             {Prop("scalearrows"), false},
                             {Prop("displayorder"), GUI_YEAR_MONTH_DAY},
                             {Prop("unlimited"), false},
                             {Prop("datepicker"), table_value(day)},
                             {Prop("monthpicker"), table_value(month)},
                             {Prop("yearpicker"), table_value(year)}});
  // Must come after the composite holds all three parts, since it reads them from there without
  // checking.
  finish_construction(picker_kind(), gui, *composite, false);
  return composite;
}

// Opens the month and day ranges fully; the year picker keeps its bounds.
void glgui_datepicker_unlimited(Gui& gui, Widget& composite) {
  unlimited(picker_kind(), gui, composite);
}
// Ends the unlimited state and applies datemin and datemax to the current date at once.
void glgui_datepicker_update_limits(Gui& gui, Widget& composite) {
  relimit(picker_kind(), gui, composite);
}
// The labels are read when a picker is built, so call this before glgui_datepicker().
void glgui_datepicker_update_months(std::vector<std::string> months) {
  glgui_datepicker_months = std::move(months);
}
void glgui_datepicker_update(Gui& gui, Widget& composite, Prop name, const core::Value& value) {
  update(picker_kind(), gui, composite, name, value);
}
// limitday and limitmonth say which of the two may be corrected and have their upper and lower
// bounds narrowed.
void glgui_datepicker_update_picker_limits(Gui& gui, Widget& composite, Widget& monthpicker,
                                           Widget& daypicker, Widget& yearpicker, bool limitday,
                                           bool limitmonth) {
  update_limits(picker_kind(), gui, composite, monthpicker, daypicker, yearpicker, limitday,
                limitmonth);
}
core::Value glgui_datepicker_callback(Widget& composite, Widget& monthpicker, Widget& daypicker,
                                      Widget& yearpicker) {
  return parts_callback(picker_kind(), composite, monthpicker, daypicker, yearpicker);
}

}  // namespace gui

/*
 * Holds the date logic shared by two inputs, the wheels built here and the value pickers of
 * datepicker.h, with a Kind telling them apart. Turning a part runs the callback from
 * parts_callback(), which limits the parts, writes the combined date to the composite and then
 * calls the user's callback. In the other direction, update() takes a property set on the
 * composite and passes it to the parts. Both ways meet in update_limits(), which keeps the date
 * between datemin and datemax. Months are 0 to 11 in the parts and 1 to 12 in the calculations.
 */
#include "gui/widgets/datewheels.h"

#include <algorithm>
#include <string>

#include "core/app_state.h"
#include "core/flofix.h"
#include "core/seconds.h"
#include "gui/startup.h"
#include "gui/widgets/numberwheel.h"
#include "gui/widgets/verticalnumberwheel.h"

namespace gui {

// Indexed by the month wheel's value, 0 for the first entry, and read when the wheels are built;
// later changes need new wheels.
std::vector<std::string> glgui_datewheel_months = {"Jan",  "Feb", "Mar",  "Apr", "May", "June",
                                                   "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
const std::array<int, 12> glgui_datewheel_month_lengths = {31, 28, 31, 30, 31, 30,
                                                           31, 31, 30, 31, 30, 31};

namespace {

const Prop p_datemin("datemin"), p_datemax("datemax"), p_defaultvalue("defaultvalue"),
    p_colorvalue("colorvalue"), p_colorshade("colorshade"), p_bignumfnt("bignumfnt"),
    p_smlnumfnt("smlnumfnt"), p_bigmonthfnt("bigmonthfnt"), p_smlmonthfnt("smlmonthfnt"),
    p_topdown("topdown"), p_displayorder("displayorder"), p_unlimited("unlimited"),
    p_monthwheel("monthwheel"), p_datewheel("datewheel"), p_yearwheel("yearwheel"),
    p_datepicker("datepicker"), p_monthpicker("monthpicker"), p_yearpicker("yearpicker"),
    p_valmin("valmin"), p_valmax("valmax"), p_cycle("cycle"), p_bigfnt("bigfnt"),
    p_smlfnt("smlfnt"), p_fnt("fnt"), p_numfnt("numfnt"), p_monthfnt("monthfnt"),
    p_colorarrows("colorarrows"), p_colorhighlight("colorhighlight"), p_colorbg("colorbg"),
    p_scalearrows("scalearrows");

// Formats the time and reads the one requested field back as a decimal number, so a padded "08"
// gives 8.
int field(double secs, const char* pattern) {
  return std::stoi(core::seconds_to_string(secs, pattern));
}

// Midnight at the start of the given day; month counts from 1 here.
double date_value(int month, int day, int year) {
  return core::string_to_seconds(
      std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year) + " 00:00:00",
      "%m/%d/%Y %H:%M:%S");
}

// month counts from 1. February follows the Gregorian rule and ignores the table: 2024 and 2000
// give 29, while 1900 and 2023 give 28.
int month_length(const std::array<int, 12>& lengths, int month, int year) {
  if (month == 2) return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
  return lengths[static_cast<std::size_t>(month - 1)];
}

void set(Gui& gui, Widget& w, Prop p, core::Value v) {
  glgui_widget_set(gui, w, p, std::move(v));
}

}  // namespace

int glgui_datewheels_get_day(double secs) {
  return field(secs, "%d");
}
int glgui_datewheels_get_month(double secs) {
  return field(secs, "%m") - 1;
}
int glgui_datewheels_get_year(double secs) {
  return field(secs, "%Y");
}
// For any moment in 2024 this is 12/31/2025 at 00:00:00, the start of that last day and not its
// end.
double glgui_datewheels_get_end_of_next_year(double secs) {
  return core::string_to_seconds(
      "12/31/" + std::to_string(glgui_datewheels_get_year(secs) + 1) + " 00:00:00",
      "%m/%d/%Y %H:%M:%S");
}

namespace date_detail {

// Lists the picker flag, the month lengths and then the names of the year, month and day parts;
// the day part is the one called "datewheel". Static because callbacks keep a reference to it.
const Kind& wheels_kind() {
  static const Kind k{false, &glgui_datewheel_month_lengths, p_yearwheel, p_monthwheel,
                      p_datewheel};
  return k;
}

int year_of(double secs) {
  return glgui_datewheels_get_year(secs);
}

// Fills in missing limits and picks the first date shown. A clock value of 31000000 or less is
// replaced by a fixed date.
Span span(std::optional<double> datemin, std::optional<double> datemax) {
  const double now = core::now > 31000000 ? core::now : 1329515282.0;
  Span s;
  s.dmin = datemin.value_or(0.0);
  // Only a given datemax is capped; the default is the end of next year.
  s.dmax = datemax ? std::min(*datemax, 2147483600.0) : glgui_datewheels_get_end_of_next_year(now);
  // A present moment outside the range starts the input at dmax, even when it lies before dmin.
  s.start = (s.dmin <= now && now <= s.dmax) ? now : s.dmax;
  return s;
}

// Reads the three parts, corrects month and day, narrows the parts' ranges and stores the
// resulting date in the composite. With datemin 15 March 2020 and both flags set, 10 February 2020
// becomes 15 March: the month is raised to 3 first, and only then does the day meet the limit of
// that month. The order month before day therefore matters.
void update_limits(const Kind& kind, Gui& gui, Widget& composite, Widget& monthw, Widget& dayw,
                   Widget& yearw, bool limitday, bool limitmonth) {
  // The month part counts from 0, hence the + 1 here and the - 1 wherever a month bound is written
  // back.
  int month = static_cast<int>(core::fix(wheel::num(monthw.get(prop::value)))) + 1;
  int day = static_cast<int>(core::fix(wheel::num(dayw.get(prop::value))));
  const int year = static_cast<int>(core::fix(wheel::num(yearw.get(prop::value))));
  const double datemin = wheel::num(composite.get(p_datemin));
  const double datemax = wheel::num(composite.get(p_datemax));
  const int eyear = glgui_datewheels_get_year(datemin);
  const int emonth = glgui_datewheels_get_month(datemin) + 1;
  const int eday = glgui_datewheels_get_day(datemin);
  const int lyear = glgui_datewheels_get_year(datemax);
  const int lmonth = glgui_datewheels_get_month(datemax) + 1;
  const int lday = glgui_datewheels_get_day(datemax);
  const core::Value oldvalue = composite.get(prop::value);

  // Only in the first allowed year can datemin cut off months, and only in its first month can it
  // cut off days; elsewhere the lower bounds are 0 and 1.
  if (year == eyear) {
    if (limitmonth && month < emonth) month = emonth;
    if (limitmonth) set(gui, monthw, p_valmin, emonth - 1);
    if (month == emonth) {
      if (limitday && day < eday) day = eday;
      if (limitday) set(gui, dayw, p_valmin, eday);
    } else {
      set(gui, dayw, p_valmin, 1);
    }
  } else {
    set(gui, monthw, p_valmin, 0);
    set(gui, dayw, p_valmin, 1);
  }
  // Captures month and day by reference and so sees the corrected month; call it only after the
  // month has been settled. Going from 31 January to February 2023 lowers the day to 28 and the
  // day part's upper bound with it.
  auto limit_to_month_length = [&] {
    const int maxday = month_length(*kind.month_lengths, month, year);
    if (limitday && day > maxday) day = maxday;
    if (limitday) set(gui, dayw, p_valmax, maxday);
  };
  // The mirror image for datemax. It runs after the lower limits, so it works on a month and day
  // already raised by them.
  if (year == lyear) {
    if (limitmonth && month > lmonth) month = lmonth;
    if (limitmonth) set(gui, monthw, p_valmax, lmonth - 1);
    if (month == lmonth) {
      if (limitday && day > lday) day = lday;
      if (limitday) set(gui, dayw, p_valmax, lday);
    } else {
      // In the last year but before its last month, the length of the month is the only upper
      // limit for the day.
      limit_to_month_length();
    }
  } else {
    set(gui, monthw, p_valmax, 11);
    // Earlier years have all months up to index 11, and the day is bounded by the month alone.
    limit_to_month_length();
  }

  // The new value is always a midnight, so a start value taken from the clock loses its time of
  // day here.
  const double newvalue = date_value(month, day, year);
  // Writing only a changed date also ends the round trip: the value branch of update() leads back
  // here, and that second pass finds the same date and stops.
  if (!oldvalue.truthy() || wheel::num(oldvalue) != newvalue)
    set(gui, composite, prop::value, newvalue);
}

// Makes the one input handle that all three parts share; it recognises which part was turned by
// comparing addresses. kind is kept by reference and must outlive the widgets.
core::Value parts_callback(const Kind& kind, Widget& composite, Widget& month, Widget& day,
                           Widget& year) {
  // The parts and the composite live in the same gui; weak references avoid a cycle.
  std::weak_ptr<Widget> c = composite.shared_from_this(), m = month.shared_from_this(),
                        d = day.shared_from_this(), y = year.shared_from_this();
  return input_handle([&kind, c, m, d, y](Gui& gui, Widget& part, int, double, double) {
    auto cs = c.lock();
    auto ms = m.lock(), ds = d.lock(), ys = y.lock();
    // Nothing is done once the composite or one of its parts has been destroyed.
    if (!cs || !ms || !ds || !ys) return false;
    // The number of days depends on both month and year, so turning either may correct the day.
    const bool limitday = &part == ms.get() || &part == ys.get();
    // Which months are allowed depends on the year alone. Turning the day sets neither flag.
    const bool limitmonth = &part == ys.get();
    update_limits(kind, gui, *cs, *ms, *ds, *ys, limitday, limitmonth);
    // Comes after the limits so that the callback finds the new date in the composite.
    call_composite_callback(cs->get(prop::callback), gui, *cs);
    return false;
  });
}

namespace {

// Places the parts from left to right in the display order. x and w are read from the composite,
// so they must already be stored there when update() calls this. With x 10, w 302 and
// day-month-year order, the day goes to 10, the month to 111 and the year to 212.
void layout(const Kind& kind, Gui& gui, Widget& composite) {
  const double x = wheel::num(composite.get(prop::x));
  const double w = wheel::num(composite.get(prop::w));
  const std::int64_t dx = core::fix((w - 2) / 3);
  TablePtr year = composite.table(kind.yearpart), month = composite.table(kind.monthpart),
           day = composite.table(kind.daypart);
  // Year, month, day is the order for any code other than the two tested below.
  std::array<TablePtr, 3> order{year, month, day};
  const core::Value order_code = composite.get(p_displayorder);
  if (order_code == core::Value(GUI_DAY_MONTH_YEAR)) order = {day, month, year};
  if (order_code == core::Value(GUI_MONTH_DAY_YEAR)) order = {month, day, year};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!order[i]) continue;
    set(gui, *order[i], prop::w, dx);
    set(gui, *order[i], prop::x,
        x + static_cast<double>(i) * static_cast<double>(dx) + static_cast<double>(i));
  }
}

// Runs update_limits() with one flag for both month and day, and does nothing while a part is
// missing.
void limit_pass(const Kind& kind, Gui& gui, Widget& composite, bool flags) {
  TablePtr year = composite.table(kind.yearpart), month = composite.table(kind.monthpart),
           day = composite.table(kind.daypart);
  if (year && month && day) update_limits(kind, gui, composite, *month, *day, *year, flags, flags);
}

}  // namespace

// Spreads a changed composite property to the parts: shared properties go to all three, while
// value, limits, layout and fonts are treated one by one, and other names are ignored. The limit
// steps read the composite itself, so it must already hold the new value.
void update(const Kind& kind, Gui& gui, Widget& composite, Prop name, const core::Value& value) {
  TablePtr year = composite.table(kind.yearpart), month = composite.table(kind.monthpart),
           day = composite.table(kind.daypart);
  if (!year || !month || !day) return;
  const std::array<TablePtr, 3> parts{month, day, year};
  auto all = [&](Prop p, const core::Value& v) {
    for (const TablePtr& part : parts) set(gui, *part, p, v);
  };
  // After unlimited() the passes below run with false flags and so do not correct the month or
  // day.
  const bool limited = !composite.flag(p_unlimited);
  static const std::vector<Prop> wheel_forward{prop::y,      p_topdown,    prop::hidden,
                                               p_colorvalue, p_colorshade, prop::modal};
  // Pickers follow the composite's height, while wheels have a fixed one, so h appears only in
  // this list. x and w are in neither list because each part needs its own; layout() works them
  // out.
  static const std::vector<Prop> picker_forward{
      prop::y,          prop::h,      prop::hidden, p_topdown,   p_colorarrows,
      p_colorhighlight, p_colorvalue, p_colorbg,    prop::modal, p_scalearrows};
  const auto& forward = kind.picker ? picker_forward : wheel_forward;
  if (std::find(forward.begin(), forward.end(), name) != forward.end()) {
    all(name, value);
  } else if (name == prop::value) {
    // No date to show, so the parts keep their positions.
    if (!value.truthy()) return;
    const double secs = wheel::num(value);
    set(gui, *month, prop::value, glgui_datewheels_get_month(secs));
    set(gui, *day, prop::value, glgui_datewheels_get_day(secs));
    set(gui, *year, prop::value, glgui_datewheels_get_year(secs));
    // The three parts are set first because the limits are computed from what they hold.
    limit_pass(kind, gui, composite, limited);
  } else if (name == p_datemin || name == p_datemax) {
    // The year part's bound follows at once; bounds for month and day depend on the date shown and
    // come from the steps below.
    const bool is_min = name == p_datemin;
    set(gui, *year, is_min ? p_valmin : p_valmax, glgui_datewheels_get_year(wheel::num(value)));
    const core::Value current = composite.get(prop::value);
    const bool outside = current.truthy() && (is_min ? wheel::num(current) < wheel::num(value)
                                                     : wheel::num(current) > wheel::num(value));
    // A date now beyond the new limit moves onto it: raising datemin to 1 June while 10 May is
    // shown selects 1 June. Otherwise the date stays and only the ranges are worked out again.
    if (outside)
      set(gui, composite, prop::value, value);
    else
      limit_pass(kind, gui, composite, limited);
  } else if (name == prop::x || name == prop::w || name == p_displayorder) {
    layout(kind, gui, composite);
  } else if (!kind.picker && name == p_bignumfnt) {
    set(gui, *day, p_bigfnt, value);
    set(gui, *year, p_bigfnt, value);
  } else if (!kind.picker && name == p_smlnumfnt) {
    set(gui, *day, p_smlfnt, value);
    set(gui, *year, p_smlfnt, value);
  } else if (!kind.picker && name == p_bigmonthfnt) {
    set(gui, *month, p_bigfnt, value);
  } else if (!kind.picker && name == p_smlmonthfnt) {
    set(gui, *month, p_smlfnt, value);
  } else if (kind.picker && name == p_numfnt) {
    set(gui, *day, p_fnt, value);
    set(gui, *year, p_fnt, value);
  } else if (kind.picker && name == p_monthfnt) {
    set(gui, *month, p_fnt, value);
  }
}

// Last step of both constructors. The composite must already hold its three parts, which are used
// here without a check. Day and month are made cyclic, the year is not.
void finish_construction(const Kind& kind, Gui& gui, Widget& composite, bool topdown) {
  TablePtr year = composite.table(kind.yearpart), month = composite.table(kind.monthpart),
           day = composite.table(kind.daypart);
  set(gui, *day, p_cycle, true);
  set(gui, *month, p_cycle, true);
  set(gui, composite, p_topdown, topdown);
  set(gui, composite, prop::value, composite.get(prop::value));
  // One handle serves all parts, and it replaces whatever callback they were built with.
  const core::Value cb = parts_callback(kind, composite, *month, *day, *year);
  for (const TablePtr& part : {year, month, day}) set(gui, *part, prop::callback, cb);
  // As if the month had been turned: applies the day limits.
  call_input(cb, gui, *month, 0, 0, 0);
}

// Leaves the year part's bounds alone. The flag makes later passes from update() run without
// limiting month or day.
void unlimited(const Kind& kind, Gui& gui, Widget& composite) {
  TablePtr month = composite.table(kind.monthpart), day = composite.table(kind.daypart);
  set(gui, *month, p_valmin, 0);
  set(gui, *month, p_valmax, 11);
  set(gui, *day, p_valmin, 1);
  set(gui, *day, p_valmax, 31);
  set(gui, composite, p_unlimited, true);
}

void relimit(const Kind& kind, Gui& gui, Widget& composite) {
  set(gui, composite, p_unlimited, false);
  // Passes true directly, so month and day are both corrected now and not only at the next turn.
  limit_pass(kind, gui, composite, true);
}

}  // namespace date_detail

using namespace date_detail;

// Builds the wheels, then the composite that refers to them, then connects both. h is only stored
// in the composite; the wheels themselves are 144 high whatever it says.
TablePtr glgui_datewheels(Gui& gui, double x, double y, double w, double h,
                          std::optional<double> datemin, std::optional<double> datemax,
                          core::Value colorvalue, core::Value colorshade, core::Value numfont1,
                          core::Value numfont2, core::Value monthfont1, core::Value monthfont2) {
  const Span s = span(datemin, datemax);
  // The 2 units taken off are the one-unit gaps between the columns, so w 302 gives wheels 100
  // wide.
  const double dx = static_cast<double>(core::fix((w - 2) / 3));
  TablePtr year =
      glgui_verticalnumberwheel(gui, x, y, dx, 144, year_of(s.dmin), year_of(s.dmax), false, false,
                                colorvalue, colorshade, numfont1, numfont2, false, {1});
  // No range is given for the month; update_limits() sets it from the date.
  TablePtr month = glgui_verticalnumberwheel(gui, x + dx + 1, y, dx, 144, false, false, false,
                                             false, colorvalue, colorshade, monthfont1, monthfont2,
                                             false, {wheel::label_list(glgui_datewheel_months)});
  // The upper bound 31 holds only until finish_construction() fits it to the month shown.
  TablePtr day = glgui_verticalnumberwheel(gui, x + 2 * dx + 2, y, dx, 144, 1, 31, false, false,
                                           colorvalue, colorshade, numfont1, numfont2, false, {1});
  TablePtr composite =
      glgui_widget_add(gui, {{prop::x, x},
                             {prop::y, y},
                             {prop::w, w},
                             {prop::h, h},
                             {prop::callback, false},
                             {prop::update_handle, update_handle(glgui_datewheel_update)},
                             {prop::hidden, false},
                             {p_datemin, s.dmin},
                             {prop::value, s.start},
                             {p_defaultvalue, s.start},
                             {p_datemax, s.dmax},
                             {p_colorvalue, colorvalue},
                             {p_colorshade, colorshade},
                             {p_bignumfnt, numfont1},
                             {p_smlnumfnt, numfont2},
                             {p_bigmonthfnt, monthfont1},
                             {p_smlmonthfnt, monthfont2},
                             {p_topdown, true},
                             {p_displayorder, GUI_YEAR_MONTH_DAY},
                             {p_unlimited, false},
                             {p_monthwheel, table_value(month)},
                             {p_datewheel, table_value(day)},
                             {p_yearwheel, table_value(year)}});
  finish_construction(wheels_kind(), gui, *composite, true);
  return composite;
}

void glgui_datewheels_unlimited(Gui& gui, Widget& composite) {
  unlimited(wheels_kind(), gui, composite);
}
void glgui_datawheel_update_limits(Gui& gui, Widget& composite) {
  relimit(wheels_kind(), gui, composite);
}
// Affects only wheels built afterwards, as the labels are handed over during construction.
void glgui_datewheel_update_months(std::vector<std::string> months) {
  glgui_datewheel_months = std::move(months);
}
void glgui_datewheel_update(Gui& gui, Widget& composite, Prop name, const core::Value& value) {
  update(wheels_kind(), gui, composite, name, value);
}
void glgui_datewheel_update_wheel_limits(Gui& gui, Widget& composite, Widget& monthwheel,
                                         Widget& daywheel, Widget& yearwheel, bool limitday,
                                         bool limitmonth) {
  update_limits(wheels_kind(), gui, composite, monthwheel, daywheel, yearwheel, limitday,
                limitmonth);
}
// The widgets must be owned by shared pointers, because the handle takes weak references to them.
core::Value glgui_datewheels_callback(Widget& composite, Widget& monthwheel, Widget& daywheel,
                                      Widget& yearwheel) {
  return parts_callback(wheels_kind(), composite, monthwheel, daywheel, yearwheel);
}

}  // namespace gui

/*
 * Builds a time picker from an hour wheel, a minute wheel, a background box, a colon label and, in
 * 12-hour mode, an AM/PM button. The composite widget holds the time in seconds as its value and
 * keeps the parts in its own properties. Control runs both ways: setting a property on the
 * composite makes the update handle pass it on to the parts, while moving a wheel or pressing the
 * button runs a shared callback that reads the parts, works out new seconds and sets them on the
 * composite. That set comes back through the update handle and realigns the parts.
 */
#include "gui/widgets/timepicker.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "core/app_state.h"
#include "core/color_mix.h"
#include "core/flofix.h"
#include "core/seconds.h"
#include "gui/values.h"
#include "gui/widgets/box.h"
#include "gui/widgets/button.h"
#include "gui/widgets/label.h"
#include "gui/widgets/numberwheel.h"
#include "gui/widgets/valuepicker.h"

namespace gui {

namespace {

const Prop p_ampm("ampm"), p_hourmin("hourmin"), p_hourmax("hourmax"), p_colorarrows("colorarrows"),
    p_colorhighlight("colorhighlight"), p_colorvalue("colorvalue"), p_colorbg("colorbg"),
    p_button_normal_color("button-normal-color"), p_button_selected_color("button-selected-color"),
    p_solid_color("solid-color"), p_topdown("topdown"), p_scalearrows("scalearrows"),
    p_hourpicker("hourpicker"), p_minutepicker("minutepicker"), p_ampmbutton("ampmbutton"),
    p_bg("bg"), p_clabel("clabel"), p_cycle("cycle"), p_vallist("vallist"), p_valmax("valmax"),
    p_fnt("fnt"), p_hourrange("hourrange");

// Transparent white stands in for a missing colour.
core::Value clear_or(const core::Value& color) {
  return color.truthy() ? color : color_value(core::color_fade(core::White, 0.0));
}

void set(Gui& gui, Widget& w, Prop p, core::Value v) {
  glgui_widget_set(gui, w, p, std::move(v));
}

// Text that is not in the list gives 0, the same as a match on the first entry. With hours limited
// to 08 to 17, a time of 20:30 therefore puts the wheel on 08, while the composite's value stays
// 20:30 until a part is used.
std::int64_t position(const core::Value& list, const std::string& text) {
  if (!list.is_list()) return 0;
  const auto& items = list.items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].is_string() && items[i].as_string() == text) return static_cast<std::int64_t>(i);
  return 0;
}

// Width of one column, cut to a whole number: a width of 320 gives fix(318 / 2) = 159 for two
// columns, or fix(317 / 3) = 105 for three.
std::int64_t dx_of(double w, bool ampm) {
  return ampm ? core::fix((w - 3) / 3) : core::fix((w - 2) / 2);
}

// The callback holds on to the button it was made with, so this has to run again whenever the
// button is created or removed. Both pickers must already be stored in the composite.
void install_callbacks(Gui& gui, Widget& composite, Widget* button) {
  TablePtr hp = composite.table(p_hourpicker), mp = composite.table(p_minutepicker);
  const core::Value cb = glgui_timepicker_callback(composite, *hp, *mp, button);
  set(gui, *hp, prop::callback, cb);
  set(gui, *mp, prop::callback, cb);
  if (button) set(gui, *button, prop::callback, cb);
}

// Changes between 24-hour and 12-hour mode in place: the wheels are kept and get a new hour list
// and new widths, and only the button is created or deleted. The time itself is read first and set
// again at the end.
void switch_ampm(Gui& gui, Widget& composite, bool on) {
  const double w = wheel::num(composite.get(prop::w)), x = wheel::num(composite.get(prop::x));
  const double h = wheel::num(composite.get(prop::h)), y = wheel::num(composite.get(prop::y));
  const assets::FontTable* font = as_font(composite.get(prop::font));
  const core::Value value = composite.get(prop::value);
  const double dx = static_cast<double>(dx_of(w, on));
  const core::Value list =
      wheel::label_list(on ? glgui_timepicker_hours_ampm : glgui_timepicker_hours);
  TablePtr hp = composite.table(p_hourpicker), mp = composite.table(p_minutepicker);
  TablePtr label = composite.table(p_clabel);
  set(gui, *hp, p_vallist, list);
  set(gui, *hp, prop::value, glgui_timepicker_get_hour(list, wheel::num(value), on));
  set(gui, *hp, prop::w, dx);
  set(gui, *hp, p_valmax, static_cast<std::int64_t>(list.items().size()) - 1);
  set(gui, *label, prop::x, x + dx - 5);
  set(gui, *mp, prop::x, x + dx);
  set(gui, *mp, prop::w, dx);
  // A button left over from an earlier switch goes in either case: two would both fire.
  if (TablePtr old = composite.table(p_ampmbutton)) glgui_widget_delete(gui, *old);
  TablePtr button;
  // The button takes the third column and the middle third of the height. Its caption is a
  // placeholder until the value is set below.
  if (on && font) {
    button =
        glgui_button_string(gui, x + 2 * dx, y + h / 3, dx, h / 3, "AM", *font, core::Value(false));
    set(gui, *button, p_button_normal_color, composite.get(p_button_normal_color));
    set(gui, *button, prop::color, composite.get(p_colorvalue));
    set(gui, *button, p_button_selected_color, composite.get(p_colorhighlight));
    set(gui, *button, p_solid_color, true);
  }
  set(gui, composite, p_ampmbutton, button ? table_value(button) : core::Value(false));
  // The value set after this corrects the AM caption for an afternoon time. It relies on the new
  // button being stored already, because the update handle looks there to choose between 12 and 24
  // hours.
  install_callbacks(gui, composite, button.get());
  set(gui, composite, prop::value, value);
}

// An hour bound is a number from 0 to under 24, any fraction cut off; nothing else is one.
std::optional<std::size_t> hour_bound(const core::Value& v) {
  if (!v.is_number()) return std::nullopt;
  const double h = v.as_number();
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(h >= 0 && h < 24)) return std::nullopt;
  return static_cast<std::size_t>(h);
}

// Both bounds are valid here: the update handle refuses any other.  The pair in use is kept
// under `hourrange`, so that a refused bound can be put back.
void set_hour_range(Gui& gui, Widget& composite) {
  const std::size_t min = hour_bound(composite.get(p_hourmin)).value_or(0);
  const std::size_t max = hour_bound(composite.get(p_hourmax)).value_or(23);
  // Stored with put, which has no gui to run an update handle with.
  composite.put(p_hourrange, core::Value::list(
                                 {static_cast<std::int64_t>(min), static_cast<std::int64_t>(max)}));
  // A minimum above the maximum means a range across midnight. With 22 to 5, last is 23 - (22 - 5
  // - 1) = 7, matching the eight entries 22, 23, 00 to 05. With 8 to 17 it is 9, for ten entries.
  const bool wrapped = max < min;
  const std::size_t last = wrapped ? 23 - (min - max - 1) : max - min;
  std::vector<core::Value> hours;
  const auto& all = glgui_timepicker_hours;
  if (wrapped) {
    for (std::size_t i = min; i < all.size(); ++i) hours.emplace_back(all[i]);
    for (std::size_t i = 0; i <= max && i < all.size(); ++i) hours.emplace_back(all[i]);
  } else {
    for (std::size_t i = min; i <= max && i < all.size(); ++i) hours.emplace_back(all[i]);
  }
  // Wheel positions are indexes into the list, so a new list makes the old position meaningless;
  // setting the composite's value to itself looks the hour up again.
  TablePtr hp = composite.table(p_hourpicker);
  set(gui, *hp, p_vallist, core::Value::list(std::move(hours)));
  set(gui, *hp, p_valmax, static_cast<std::int64_t>(last));
  set(gui, composite, prop::value, composite.get(prop::value));
}

}  // namespace

const std::vector<std::string> glgui_timepicker_hours = wheel::two_digit_labels(0, 23);
const std::vector<std::string> glgui_timepicker_minutes = wheel::two_digit_labels(0, 59);
const std::vector<std::string> glgui_timepicker_hours_ampm = wheel::two_digit_labels(1, 12);

std::int64_t glgui_timepicker_get_hour(const core::Value& list, double secs, bool ampm) {
  return position(list, core::seconds_to_string(secs, ampm ? "%I" : "%H"));
}
std::int64_t glgui_timepicker_get_minute(const core::Value& list, double secs) {
  return position(list, core::seconds_to_string(secs, "%M"));
}
std::string glgui_timepicker_get_ampm(double secs) {
  return core::seconds_to_string(secs, "%p");
}

// Makes the one handler shared by both wheels and the button. It rebuilds the whole time from the
// positions of all the parts, whichever of them was used.
core::Value glgui_timepicker_callback(Widget& composite, Widget& hourpicker, Widget& minutepicker,
                                      Widget* ampmbutton) {
  // The parts and the composite live in the same gui; weak references avoid a cycle.
  std::weak_ptr<Widget> c = composite.shared_from_this(), hw = hourpicker.shared_from_this(),
                        mw = minutepicker.shared_from_this();
  std::weak_ptr<Widget> bw;
  if (ampmbutton) bw = ampmbutton->shared_from_this();
  const bool with_button = ampmbutton != nullptr;
  return input_handle([c, hw, mw, bw, with_button](Gui& gui, Widget& part, int, double, double) {
    auto cs = c.lock();
    auto hp = hw.lock(), mp = mw.lock();
    auto button = bw.lock();
    // A handler made for a button that has since been deleted does nothing, rather than reading
    // the wheels in the wrong mode.
    if (!cs || !hp || !mp || (with_button && !button)) return false;
    const double oldvalue = wheel::num(cs->get(prop::value));
    const core::Value hours = hp->get(p_vallist), minutes = mp->get(p_vallist);
    // An index outside the list reads as the first entry, so the list must hold at least one.
    auto entry = [](const core::Value& list, std::int64_t index) {
      const auto& items = list.items();
      const auto i = static_cast<std::size_t>(index);
      return (index >= 0 && i < items.size() ? items[i] : items[0]).display();
    };
    // The wheel has already moved, but the composite still holds the time before the move;
    // comparing the two shows which hour was left and which was reached.
    const std::int64_t oldhourindex = glgui_timepicker_get_hour(hours, oldvalue, with_button);
    const std::int64_t hourindex = core::fix(wheel::num(hp->get(prop::value)));
    const std::string hour = entry(hours, hourindex);
    const std::string minute = entry(minutes, core::fix(wheel::num(mp->get(prop::value))));
    const std::string oldampm = glgui_timepicker_get_ampm(oldvalue);
    // In the 12-hour list, index 10 is 11 o'clock and index 11 is 12 o'clock, and the half of the
    // day changes between them. Moving from 11:30 AM to 12 gives 12:30 PM, and moving back gives
    // AM again. A press of the button changes the half without moving the hour.
    const bool flip = (oldhourindex == 10 && hourindex == 11) ||
                      (oldhourindex == 11 && hourindex == 10) || (button && &part == button.get());
    const std::string suffix = flip ? (oldampm == "AM" ? " PM" : " AM") : " " + oldampm;
    // The date is fixed and the seconds are zero, so once a part has been used the value is a time
    // on 1 January 1970, even if it started as the current date.
    std::string text = "1/1/1970 " + hour + ":" + minute + ":00";
    if (with_button) text += suffix;
    const double secs =
        core::string_to_seconds(text, with_button ? "%m/%d/%Y %I:%M:%S %p" : "%m/%d/%Y %H:%M:%S");
    set(gui, *cs, prop::value, secs);
    // Called after the value is set, so the application reads the new time.
    call_composite_callback(cs->get(prop::callback), gui, *cs);
    return false;
  });
}

// Runs when the new value is already stored in the composite, which is why some branches read it
// from there. Properties not named here stay in the composite without reaching the parts.
void glgui_timepicker_update(Gui& gui, Widget& composite, Prop name, const core::Value& value) {
  TablePtr hp = composite.table(p_hourpicker), mp = composite.table(p_minutepicker);
  TablePtr box = composite.table(p_bg), label = composite.table(p_clabel);
  TablePtr button = composite.table(p_ampmbutton);
  if (!hp || !mp || !box || !label) return;
  auto pickers = [&](Prop p, const core::Value& v) {
    set(gui, *hp, p, v);
    set(gui, *mp, p, v);
  };
  if (name == prop::hidden || name == prop::modal) {
    pickers(name, value);
    if (button) set(gui, *button, name, value);
    set(gui, *box, name, value);
    set(gui, *label, name, value);
  } else if (name == prop::font) {
    // The pickers keep their font under `fnt`, the label and the button under `font`.
    pickers(p_fnt, value);
    if (button) set(gui, *button, prop::font, value);
    set(gui, *label, prop::font, value);
  } else if (name == prop::y) {
    pickers(prop::y, value);
    set(gui, *box, prop::y, value);
    set(gui, *label, prop::y, value);
    // The button sits a third of the height above y, so both y and h move it, and either branch
    // needs the other property from the composite.
    if (button)
      set(gui, *button, prop::y, wheel::num(value) + wheel::num(composite.get(prop::h)) / 3);
  } else if (name == prop::h) {
    pickers(prop::h, value);
    set(gui, *box, prop::h, value);
    set(gui, *label, prop::h, value);
    if (button) {
      set(gui, *button, prop::y, wheel::num(composite.get(prop::y)) + wheel::num(value) / 3);
      set(gui, *button, prop::h, wheel::num(value) / 3);
    }
  } else if (name == p_colorvalue) {
    pickers(p_colorvalue, value);
    if (button) set(gui, *button, prop::color, value);
    set(gui, *label, prop::color, value);
  } else if (name == p_colorbg) {
    pickers(p_colorbg, value);
    set(gui, *box, prop::color, clear_or(value));
    set(gui, *label, prop::bgcolor, value);
  } else if (name == p_topdown || name == p_colorarrows || name == p_colorhighlight ||
             name == p_scalearrows) {
    pickers(name, value);
  } else if (name == p_button_normal_color) {
    if (button) set(gui, *button, p_button_normal_color, clear_or(value));
  } else if (name == prop::value) {
    // The wheels are positioned by looking up their current lists, so a list must be replaced
    // before the value is set. The presence of the button decides the 12-hour reading.
    const double secs = wheel::num(value);
    set(gui, *hp, prop::value,
        glgui_timepicker_get_hour(hp->get(p_vallist), secs, button != nullptr));
    set(gui, *mp, prop::value, glgui_timepicker_get_minute(mp->get(p_vallist), secs));
    if (button) {
      const std::string ampm = glgui_timepicker_get_ampm(secs);
      set(gui, *button, prop::value, ampm == "AM" ? 0 : 1);
      set(gui, *button, prop::image, core::Value::list({ampm}));
    }
  } else if (name == prop::x || name == prop::w) {
    // Every column depends on both x and w, so a change of either lays out all of them again. With
    // w 320 and no button, the minutes start at x + 159 and the colon, 10 wide, is centred on that
    // boundary.
    const double x = wheel::num(composite.get(prop::x)), w = wheel::num(composite.get(prop::w));
    const double dx = static_cast<double>(dx_of(w, button != nullptr));
    set(gui, *hp, prop::x, x);
    set(gui, *hp, prop::w, dx);
    set(gui, *mp, prop::x, x + dx);
    set(gui, *mp, prop::w, dx);
    set(gui, *box, prop::x, x);
    set(gui, *box, prop::w, w);
    set(gui, *label, prop::x, x + dx - 5);
    if (button) {
      set(gui, *button, prop::x, x + 2 * dx);
      set(gui, *button, prop::w, dx);
    }
  } else if (name == p_hourmin || name == p_hourmax) {
    // Any two valid hours make a range, so the bounds can be set one at a time in either order.
    if (!hour_bound(value)) {
      const core::Value range = composite.get(p_hourrange);
      const std::size_t i = name == p_hourmin ? 0 : 1;
      // The refused bound is already stored, so the one in use is put back before throwing;
      // otherwise the next change of the other bound would read it.
      composite.put(name, range.is_list() && range.items().size() == 2
                              ? range.items()[i]
                              : core::Value(i == 0 ? 0 : 23));
      throw std::out_of_range("glgui-timepicker: " + name.name() +
                              " must be an hour from 0 to 23, not " + value.display());
    }
    set_hour_range(gui, composite);
  } else if (name == p_ampm) {
    switch_ampm(gui, composite, value.truthy());
  }
}

TablePtr glgui_timepicker(Gui& gui, double x, double y, double w, double h, core::Value colorarrows,
                          core::Value colorhighlight, core::Value colorvalue, core::Value colorbg,
                          const assets::FontTable& font) {
  const double time = core::now;
  const double dx = static_cast<double>(dx_of(w, false));
  // The box is made with a plain colour because colorbg may be false, which clear_or then turns
  // into transparent white.
  TablePtr box = glgui_box(gui, x, y, w, h, core::White);
  set(gui, *box, prop::color, clear_or(colorbg));
  const core::Value fnt = font_value(font);
  TablePtr hp = glgui_verticalvaluepicker(gui, x, y, dx, h, false, false, colorarrows,
                                          colorhighlight, colorvalue, colorbg, fnt,
                                          {wheel::label_list(glgui_timepicker_hours)});
  TablePtr mp = glgui_verticalvaluepicker(gui, x + dx, y, dx, h, false, false, colorarrows,
                                          colorhighlight, colorvalue, colorbg, fnt,
                                          {wheel::label_list(glgui_timepicker_minutes)});
  TablePtr label =
      glgui_label(gui, x + dx - 5, y, 10, h, core::Value(":"), font, colorvalue, colorbg);
  // Created after its parts, because it stores them. It has no draw or input handle of its own;
  // the parts take care of both.
  TablePtr composite =
      glgui_widget_add(gui, {{prop::x, x},
                             {prop::y, y},
                             {prop::w, w},
                             {prop::h, h},
                             {p_ampm, false},
                             {prop::callback, false},
                             {prop::update_handle, update_handle(glgui_timepicker_update)},
                             {prop::hidden, false},
                             {prop::value, time},
                             {p_hourmin, 0},
                             {p_hourmax, 23},
                             {p_hourrange, core::Value::list({0, 23})},
                             {p_colorarrows, colorarrows},
                             {p_colorhighlight, colorhighlight},
                             {p_colorvalue, colorvalue},
                             {p_colorbg, colorbg},
                             {p_button_normal_color, clear_or(colorbg)},
                             {prop::font, fnt},
                             {p_topdown, false},
                             {p_scalearrows, false},
                             {p_hourpicker, table_value(hp)},
                             {p_minutepicker, table_value(mp)},
                             {p_ampmbutton, false},
                             {p_bg, table_value(box)},
                             {p_clabel, table_value(label)}});
  set(gui, *hp, p_cycle, true);
  set(gui, *mp, p_cycle, true);
  // Only possible now that the composite exists. The two sets that follow go through the update
  // handle, and the second one turns the wheels to the current time.
  install_callbacks(gui, *composite, nullptr);
  set(gui, *composite, p_topdown, false);
  set(gui, *composite, prop::value, time);
  return composite;
}

}  // namespace gui

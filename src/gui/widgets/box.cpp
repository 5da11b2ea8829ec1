/*
 * Draws filled boxes and turns presses on them into callbacks, either as plain taps or with drag
 * tracking. Gesture state lives in the widget's own properties, so one handler function serves any
 * number of boxes. Both input handlers return whether the point is inside, whatever else they did.
 * A drag does not move the box here: it records offsets for the callback or a later reader to use.
 */
#include "gui/widgets/box.h"

#include <cmath>

#include "core/events.h"
#include "core/flofix.h"
#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"

namespace gui {

namespace {

const Prop p_oldx("oldx"), p_oldy("oldy"), p_drag("drag"), p_offsetx("offsetx"),
    p_offsety("offsety");

// A whole number stays exact, as the event positions it came from.
core::Value number_value(double d) {
  // The bound keeps the cast within std::int64_t and leaves infinities as doubles; NaN fails the
  // first test. So 12.0 becomes the integer 12 and 12.5 stays a double.
  if (d == std::trunc(d) && std::abs(d) < 1e15) return core::Value(static_cast<std::int64_t>(d));
  return core::Value(d);
}

}  // namespace

TablePtr glgui_box(Gui& gui, double x, double y, double w, double h, core::PackedColor color) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {prop::color, color_value(color)},
                                {prop::rounded, false},
                                {prop::callback, false},
                                {prop::hidden, false},
                                {prop::armed, false},
                                {prop::draw_handle, draw_handle(glgui_box_draw)},
                                {prop::input_handle, input_handle(glgui_box_input)}});
}

TablePtr glgui_box_dragable(Gui& gui, double x, double y, double w, double h,
                            core::PackedColor color, core::Value callback) {
  // oldx, oldy and drag are not stored here: absent names read as false, which means no press is
  // being tracked.
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {prop::color, color_value(color)},
                                {prop::callback, std::move(callback)},
                                {prop::rounded, false},
                                {p_offsetx, 0},
                                {p_offsety, 0},
                                {prop::hidden, false},
                                {prop::draw_handle, draw_handle(glgui_box_draw)},
                                {prop::input_handle, input_handle(glgui_box_input_drag)}});
}

void glgui_box_draw(Gui& gui, Widget& widget) {
  const WidgetRect r = dyn_rect(gui, widget);
  const bool rounded = widget.flag(prop::rounded);
  const core::Value c = widget.get(prop::color);
  // Only a list of exactly four is taken as corner colours; an entry that is not a colour becomes
  // 0.
  if (c.is_list() && c.items().size() == 4) {
    CornerColors cs{};
    for (std::size_t i = 0; i < 4; ++i) cs[i] = as_color(c.items()[i]).value_or(0);
    draw_box_rounded_if(rounded, r.x, r.y, r.w, r.h, cs);
    return;
  }
  const PackedColor color = as_color(c).value_or(0);
  draw_box_rounded_if(rounded, r.x, r.y, r.w, r.h, color);
}

bool glgui_box_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const bool inside = dyn_rect(gui, widget).inside(mx, my);
  const core::Value cb = widget.get(prop::callback);
  const bool has_cb = is_procedure(cb);
  if (has_cb && inside && type == core::EVENT_BUTTON1DOWN) {
    glgui_widget_set(gui, widget, prop::armed, true);
  } else if (widget.flag(prop::armed) && has_cb && inside && type == core::EVENT_BUTTON1UP) {
    // Disarms before the callback, so the callback finds the gesture finished and may arm the box
    // again.
    glgui_widget_set(gui, widget, prop::armed, false);
    call_input(cb, gui, widget, type, mx, my);
  }
  return inside;
}

bool glgui_box_input_drag(Gui& gui, Widget& widget, int type, double mx, double my) {
  const bool inside = dyn_rect(gui, widget).inside(mx, my);
  const core::Value oldx = widget.get(p_oldx);
  const core::Value oldy = widget.get(p_oldy);
  // Tracking needs both positions, so clearing either one ends it.
  const bool tracking = oldx.truthy() && oldy.truthy();
  if (type == core::EVENT_MOTION && tracking) {
    // More than 5 units on either axis makes a drag: from a press at 100, 105 is still a tap and
    // 106 is not. The mark stays if the pointer comes back, and tracked motion outside the box
    // does not cancel the gesture.
    if (std::abs(mx - oldx.as_number()) > 5 || std::abs(my - oldy.as_number()) > 5)
      glgui_widget_set(gui, widget, p_drag, true);
  } else if (inside && type == core::EVENT_BUTTON1DOWN) {
    glgui_widget_set(gui, widget, p_oldx, core::fix(mx));
    glgui_widget_set(gui, widget, p_oldy, core::fix(my));
    glgui_widget_set(gui, widget, p_drag, false);
  } else if (tracking && type == core::EVENT_BUTTON1UP) {
    if (inside && widget.flag(p_drag)) {
      // A drag from (100, 50) to (130, 45) stores 30 and -5. This comes before the callback so
      // that it can read them; a plain tap leaves the offsets of the last drag in place.
      glgui_widget_set(gui, widget, p_offsetx, number_value(mx - oldx.as_number()));
      glgui_widget_set(gui, widget, p_offsety, number_value(my - oldy.as_number()));
      glgui_widget_set(gui, widget, p_drag, false);
      glgui_widget_set(gui, widget, p_oldx, false);
    } else {
      glgui_widget_set(gui, widget, p_oldy, false);
    }
    const core::Value cb = widget.get(prop::callback);
    if (inside && is_procedure(cb)) call_input(cb, gui, widget, type, mx, my);
  } else if (!inside) {
    glgui_widget_set(gui, widget, p_oldx, false);
    glgui_widget_set(gui, widget, p_oldy, false);
  }
  return inside;
}

}  // namespace gui

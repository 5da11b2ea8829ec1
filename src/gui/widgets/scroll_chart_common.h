#pragma once
// Small pieces shared by the list, drop-down box, chat, slider and chart widgets: property
// numbers (anything not a number reads as the fallback), list items, the floored remainder,
// the drag-to-scroll gesture of the list and the chat, and the tap of the plot and bar chart.
// Main thread only, like every widget handle.  Only fixed_area can fail: a NaN or infinite
// side throws std::range_error (core::fix).
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/events.h"
#include "core/flofix.h"
#include "core/value.h"
#include "gui/widget.h"

namespace gui::scroll_chart {

inline double number(const core::Value& v, double fallback = 0.0) {
  return v.is_number() ? v.as_number() : fallback;
}

// A property through the dynamic read, as a number.
inline double dyn(Gui& g, Widget& w, Prop p) {
  return number(glgui_widget_get_dyn(g, w, p));
}

// One instance of a file's table of property names, made on first use (after the core's own
// names exist).
template <class Names>
const Names& interned() {
  static const Names names;
  return names;
}

// The rectangle through the dynamic read, each side truncated toward zero, as the input
// handles compare it with the truncated pointer.
struct FixedArea {
  std::int64_t x, y, w, h;
  bool contains(std::int64_t mx, std::int64_t my) const {
    return x < mx && mx < x + w && y < my && my < y + h;
  }
};
inline FixedArea fixed_area(Gui& g, Widget& wgt) {
  return {core::fix(dyn(g, wgt, prop::x)), core::fix(dyn(g, wgt, prop::y)),
          core::fix(dyn(g, wgt, prop::w)), core::fix(dyn(g, wgt, prop::h))};
}

// The drag-to-scroll gesture of the list and the chat, in their properties `oldy` (pointer y
// of the last step), `fsty` (of the press), `old` (a press is under way) and `drag` (it has
// scrolled).
struct GestureNames {
  Prop oldy{"oldy"}, fsty{"fsty"}, old{"old"}, drag{"drag"}, offset{"offset"};
};
// A press inside starts a gesture at my.
inline void gesture_press(Gui& g, Widget& wgt, std::int64_t my) {
  const auto& n = interned<GestureNames>();
  glgui_widget_set(g, wgt, n.oldy, my);
  glgui_widget_set(g, wgt, n.fsty, my);
  glgui_widget_set(g, wgt, n.old, true);
  glgui_widget_set(g, wgt, n.drag, false);
}
// A motion step that scrolled to offset, the pointer now at my.
inline void gesture_scroll(Gui& g, Widget& wgt, double offset, std::int64_t my) {
  const auto& n = interned<GestureNames>();
  glgui_widget_set(g, wgt, n.offset, offset);
  glgui_widget_set(g, wgt, n.oldy, my);
  glgui_widget_set(g, wgt, n.drag, true);
}
inline void gesture_end(Gui& g, Widget& wgt) {
  const auto& n = interned<GestureNames>();
  glgui_widget_set(g, wgt, n.old, false);
  glgui_widget_set(g, wgt, n.drag, false);
}

// The elements of a list value; anything else has none.
inline const std::vector<core::Value>& items_of(const core::Value& v) {
  static const std::vector<core::Value> none;
  return v.is_list() ? v.items() : none;
}

// Remainder with the sign of d (never negative for a positive d).
inline double modulo(double a, double d) {
  return a - d * std::floor(a / d);
}

// Press inside arms, a later release inside disarms and calls `callback` with (g wgt type mx my);
// both only while `callback` is a procedure.  A release outside leaves the widget armed.
// Answers whether the point lies inside (x, y, w, h), all sides strict.
inline bool tap_input(Gui& g, Widget& wgt, int type, double mx, double my) {
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const core::Value callback = wgt.get(prop::callback);
  const bool inside = x < mx && mx < x + w && y < my && my < y + h;
  if (is_procedure(callback) && inside && type == core::EVENT_BUTTON1DOWN) {
    glgui_widget_set(g, wgt, prop::armed, true);
  } else if (is_procedure(callback) && wgt.get(prop::armed).truthy() && inside &&
             type == core::EVENT_BUTTON1UP) {
    glgui_widget_set(g, wgt, prop::armed, false);
    call_input(callback, g, wgt, type, mx, my);
  }
  return inside;
}

}  // namespace gui::scroll_chart

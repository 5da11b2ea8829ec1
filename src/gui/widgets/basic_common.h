#pragma once
// Small pieces the basic widgets (buttons, boxes, pictures, labels, keypad, indicators) share:
// reading a number or a colour through glgui_widget_get_dyn, the widget's rectangle with its
// strict hit test, the buttons' press-and-release gesture, and a box that is rounded or not.
// Main thread only, like every widget; a property that is not a number reads as 0.
#include "core/events.h"
#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/widget.h"

namespace gui {

inline double dyn_number(Gui& gui, Widget& widget, Prop p) {
  const core::Value v = glgui_widget_get_dyn(gui, widget, p);
  return v.is_number() ? v.as_number() : 0.0;
}

// A colour property read through glgui_widget_get_dyn; anything but a colour reads as White.
inline core::PackedColor dyn_color(Gui& gui, Widget& widget, Prop p) {
  return as_color(glgui_widget_get_dyn(gui, widget, p)).value_or(core::White);
}

struct WidgetRect {
  double x, y, w, h;
  // Strictly inside: a point on the border is outside.
  bool inside(double mx, double my) const { return x < mx && mx < x + w && y < my && my < y + h; }
};

// The widget's x, y, w and h, read through glgui_widget_get_dyn.
inline WidgetRect dyn_rect(Gui& gui, Widget& widget) {
  return {dyn_number(gui, widget, prop::x), dyn_number(gui, widget, prop::y),
          dyn_number(gui, widget, prop::w), dyn_number(gui, widget, prop::h)};
}

// The push-button gesture of the buttons: a press inside arms the widget; a release inside an
// armed widget first runs on_release(rect) (to store a value from where it landed), then calls
// `callback` with (gui widget type mx my); every release disarms.  Returns the inside flag.
template <class OnRelease>
bool push_button_input(Gui& gui, Widget& widget, int type, double mx, double my,
                       OnRelease&& on_release) {
  const WidgetRect r = dyn_rect(gui, widget);
  const bool inside = r.inside(mx, my);
  if (type == core::EVENT_BUTTON1DOWN && inside) {
    glgui_widget_set(gui, widget, prop::armed, true);
  } else if (type == core::EVENT_BUTTON1UP) {
    if (widget.flag(prop::armed) && inside) {
      on_release(r);
      call_input(widget.get(prop::callback), gui, widget, type, mx, my);
    }
    glgui_widget_set(gui, widget, prop::armed, false);
  }
  return inside;
}

// A filled box, with rounded corners when asked; colour is a PackedColor or CornerColors.
template <class Colour>
void draw_box_rounded_if(bool rounded, double x, double y, double w, double h,
                         const Colour& colour) {
  if (rounded)
    glgui_draw_rounded_box(x, y, w, h, colour);
  else
    glgui_draw_box(x, y, w, h, colour);
}

}  // namespace gui

/*
 * Builds a widget that holds other widgets and can be dragged by the pointer on request. Its place
 * is kept in xofs / yofs, which the render and input loops apply to the children, so a drag only
 * has to rewrite these two. Turning on a draggable property brings in the drag handler through the
 * update handle. That handler keeps its state between events in drag_oldx, drag_oldy and
 * dragged_p, then either answers the event itself or passes it to the children through a nested
 * input loop.
 */
#include "gui/container.h"

#include <cmath>

#include "core/events.h"
#include "core/flofix.h"
#include "gui/render.h"

namespace gui {

namespace {

// A property read through glgui_widget_get_dyn, as a number (0 when it is none).
double dyn_number(Gui& gui, Widget& w, Prop p) {
  const core::Value v = glgui_widget_get_dyn(gui, w, p);
  return v.is_number() ? v.as_number() : 0.0;
}

bool is_set(const core::Value& v) {
  return v.truthy();
}

}  // namespace

// x and y stay 0 because the position goes into xofs / yofs, the offsets glgui_renderloop and
// glgui_inputloop work with. With the draw and input handles off, those loops walk the child list
// themselves.
TablePtr glgui_container(Gui& gui, double x, double y, double w, double h) {
  return glgui_widget_add(gui, {
                                   {prop::x, 0},
                                   {prop::y, 0},
                                   {prop::w, w},
                                   {prop::h, h},
                                   {prop::xofs, x},
                                   {prop::yofs, y},
                                   {prop::widget_list, core::Value()},
                                   {prop::widget_count, 0},
                                   {prop::container, true},
                                   {prop::hidden, false},
                                   {prop::draw_handle, false},
                                   {prop::input_handle, false},
                                   {prop::draggable_x_p, false},
                                   {prop::draggable_y_p, false},
                                   {prop::drag_keep, 10},
                                   {prop::update_handle, update_handle(glgui_container_update)},
                               });
}

void glgui_container_update(Gui& gui, Widget& widget, Prop name, const core::Value& value) {
  // Other property names end here, input_handle included, so the set below cannot start another
  // round.
  if (!(name == prop::draggable_x_p) && !(name == prop::draggable_y_p)) return;
  const bool on =
      value.truthy() || widget.flag(prop::draggable_x_p) || widget.flag(prop::draggable_y_p);
  glgui_widget_set(gui, widget, prop::input_handle,
                   on ? input_handle(glgui_container_input_drag) : core::Value(false));
}

bool glgui_container_input_drag(Gui& gui, Widget& widget, int type, double mx, double my) {
  const double xofs = dyn_number(gui, widget, prop::xofs);
  const double yofs = dyn_number(gui, widget, prop::yofs);
  const double w = dyn_number(gui, widget, prop::w);
  const double h = dyn_number(gui, widget, prop::h);
  const core::Value oldx = widget.get(prop::drag_oldx);
  const core::Value oldy = widget.get(prop::drag_oldy);
  // Read before the branches below change it: the motion that starts a drag still reaches the
  // children, while the release that ends one does not.
  const bool dragged = widget.flag(prop::dragged_p);
  const bool drag_x = widget.flag(prop::draggable_x_p);
  const bool drag_y = widget.flag(prop::draggable_y_p);
  const double keep = widget.number(prop::drag_keep);
  const bool inside = mx > xofs && mx < xofs + w && my > yofs && my < yofs + h;
  const bool both = is_set(oldx) && is_set(oldy);

  // There is no test of inside here, so a drag goes on when the pointer outruns the box.
  if (type == core::EVENT_MOTION && both) {
    const double ox = oldx.as_number(), oy = oldy.as_number();
    // After a press at 100, motion up to 105 is ignored; at 106 the container moves by 6 and 106
    // becomes the new anchor, even if a limit refused the step. Slow motion is not lost, since the
    // anchor stays put below the threshold.
    if (std::abs(mx - ox) > 5 || std::abs(my - oy) > 5) {
      glgui_widget_set(gui, widget, prop::dragged_p, true);
      if (drag_x) {
        const double nx = xofs + (mx - ox);
        // With a gui area 320 wide, w 100 and keep 10, nx must lie strictly between -90 and 310,
        // which leaves more than 10 units in view at either side.
        if (nx < glgui_width_get() - keep && nx + w > keep)
          glgui_widget_set(gui, widget, prop::xofs, nx);
      }
      if (drag_y) {
        const double ny = yofs + (my - oy);
        if (ny < glgui_height_get() - keep && ny + h > keep)
          glgui_widget_set(gui, widget, prop::yofs, ny);
      }
      glgui_widget_set(gui, widget, prop::drag_oldx, core::fix(mx));
      glgui_widget_set(gui, widget, prop::drag_oldy, core::fix(my));
    }
  } else if (inside && type == core::EVENT_BUTTON1DOWN) {
    glgui_widget_set(gui, widget, prop::drag_oldx, core::fix(mx));
    glgui_widget_set(gui, widget, prop::drag_oldy, core::fix(my));
    glgui_widget_set(gui, widget, prop::dragged_p, false);
  } else if (type == core::EVENT_BUTTON1UP && both) {
    // Clearing one anchor coordinate is enough to stop later motion from moving the container,
    // since `both` needs the two.
    if (inside && dragged) {
      glgui_widget_set(gui, widget, prop::dragged_p, false);
      glgui_widget_set(gui, widget, prop::drag_oldx, false);
    } else {
      glgui_widget_set(gui, widget, prop::drag_oldy, false);
    }
  } else if (!inside) {
    glgui_widget_set(gui, widget, prop::drag_oldx, false);
    glgui_widget_set(gui, widget, prop::drag_oldy, false);
  }

  if (dragged) return inside;
  // As the input loop does for containers: the nested loop undoes the rotation again.
  double sx = mx, sy = my;
  if (type != core::EVENT_KEYPRESS && type != core::EVENT_KEYRELEASE)
    glgui_screen_position(mx, my, sx, sy);
  Gui* inner[] = {&widget};
  return glgui_inputloop(type, sx, sy, inner);
}

}  // namespace gui

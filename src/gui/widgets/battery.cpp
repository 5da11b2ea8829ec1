/*
 * Draws two small status displays, a battery with a charge bar and a row of screen dots, and
 * reports taps on them. The constructors only store properties and handles; the draw functions
 * work out the layout from those properties each time, so setting value, idx or screens is enough
 * to update the picture. Both input handles share one tap test and keep no state between events.
 */
#include "gui/widgets/battery.h"

#include <algorithm>
#include <cmath>

#include "core/color_mix.h"
#include "core/events.h"
#include "glcore/glcore.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"

namespace gui {

namespace prop {
// The name is interned on the first call, so it can be asked for even during static
// initialisation, when a namespace-level Prop might not be built yet.
Prop warning_level() {
  static const Prop p("warning-level");
  return p;
}
Prop red_level() {
  static const Prop p("red-level");
  return p;
}
Prop yellow_level() {
  static const Prop p("yellow-level");
  return p;
}
Prop idx() {
  static const Prop p("idx");
  return p;
}
Prop screens() {
  static const Prop p("screens");
  return p;
}
}  // namespace prop

namespace {

// Shared by both indicators: a tap inside calls the callback; anything inside is consumed.
bool tap_input(Gui& gui, Widget& widget, int type, double ex, double ey) {
  bool inside = dyn_rect(gui, widget).inside(ex, ey);
  core::Value cb = widget.get(prop::callback);
  // The release alone decides; there is no armed state as the buttons have.
  if (is_procedure(cb) && inside && type == core::EVENT_BUTTON1UP)
    call_input(cb, gui, widget, type, ex, ey);
  return inside;
}

}  // namespace

TablePtr glgui_battery(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                       const core::Value& h, const core::Value& value) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {prop::callback, false},
                                {prop::value, value},
                                {prop::hidden, false},
                                {prop::warning_level(), 10},
                                {prop::red_level(), 25},
                                {prop::yellow_level(), 50},
                                {prop::draw_handle, draw_handle(glgui_battery_draw)},
                                {prop::input_handle, input_handle(glgui_battery_input)}});
}

TablePtr glgui_screenindicator(Gui& gui, const core::Value& x, const core::Value& y,
                               const core::Value& w, const core::Value& h,
                               const core::Value& color) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {prop::callback, false},
                                {prop::color, color},
                                {prop::hidden, false},
                                {prop::idx(), 0},
                                {prop::screens(), 0},
                                {prop::draw_handle, draw_handle(glgui_screenindicator_draw)},
                                {prop::input_handle, input_handle(glgui_screenindicator_input)}});
}

void glgui_battery_draw(Gui& gui, Widget& widget) {
  const auto [x, y, w, h] = dyn_rect(gui, widget);
  double value = widget.number(prop::value);
  // The fallbacks repeat the levels stored by glgui_battery and apply when a property was cleared
  // or is not a number; change both together.
  double warning = widget.number(prop::warning_level(), 10);
  double red = widget.number(prop::red_level(), 25);
  double yellow = widget.number(prop::yellow_level(), 50);
  const auto& [bx, by, bw, bh] = glgui_battery_inner_box;
  double v = std::clamp(value, 0.0, 100.0);
  // The bar is anchored at its right edge and shrinks from the left: at value 50, lw is 28 * 50 /
  // 100 = 14 and lx is x + 8 + 14 + 0.5, so it spans x + 22.5 to x + 36.5. Rounding up turns the
  // 1.4 units of value 5 into 2.
  double lw = std::ceil(bw * v / 100);
  double lx = x + bx + (bw - lw) + 0.5, ly = y + by;
  // Uses the unclamped value, since a negative one selects the dark grey body. A value equal to a
  // level falls in the lower band: with the defaults, 10 still gives a red body and 25 a red bar.
  core::PackedColor body = value < 0 ? core::DarkGray : value > warning ? core::White : core::Red;
  glgui_draw_pixmap_left(x, y, w, h, glgui_battery_img, body);
  if (value >= 5) {
    core::PackedColor bar = value > yellow ? core::LightGray
                            : value > red  ? core::color_shade(core::Yellow, 0.8)
                                           : core::Red;
    glgui_draw_box(lx, ly, lw, bh, bar);
  }
}

void glgui_screenindicator_draw(Gui& gui, Widget& widget) {
  double y = dyn_number(gui, widget, prop::y), w = dyn_number(gui, widget, prop::w);
  double h = dyn_number(gui, widget, prop::h);
  core::PackedColor color = dyn_color(gui, widget, prop::color);
  double idx = dyn_number(gui, widget, prop::idx());
  double screens = dyn_number(gui, widget, prop::screens());
  double x = widget.number(prop::x);
  // The negated form also rejects NaN. A new indicator has screens 0 and so stays blank until that
  // is set.
  if (!(idx >= 0 && idx < screens)) return;
  const ImageDescriptor& sel = glgui_screenindicator_selected_img;
  const ImageDescriptor& empty = glgui_screenindicator_empty_img;
  double dotw = sel.width, doth = sel.height;
  double dy = (h - doth) / 2;
  // Takes the widest gap that still leaves room at the sides. For a dot 8 wide and w 100, five
  // screens need 65 < 70 and get 5, six need 60 < 75 and get 2, eight get 0.
  double gap = screens * (dotw + 5) < 0.7 * w ? 5 : screens * (dotw + 2) < 0.75 * w ? 2 : 0;
  double dx = dotw + gap;
  double startx = x + (w - screens * dx) / 2;
  for (int i = 0; i < screens; ++i) {
    const ImageDescriptor& img = i == idx ? sel : empty;
    glcore::glCoreColor(color);
    glcore::glCoreTextureDraw(startx + i * dx, y + dy, img.width, img.height, img.texture, img.u1,
                              img.v1, img.u2, img.v2, 0.0);
  }
}

bool glgui_battery_input(Gui& gui, Widget& widget, int type, double x, double y) {
  return tap_input(gui, widget, type, x, y);
}

bool glgui_screenindicator_input(Gui& gui, Widget& widget, int type, double x, double y) {
  return tap_input(gui, widget, type, x, y);
}

}  // namespace gui

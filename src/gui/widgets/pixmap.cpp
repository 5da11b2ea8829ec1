/*
 * Puts one picture on screen at a position and reports a press and release inside it. The
 * constructors differ only in the sw and sh they hand to add_pixmap, which stores them with the
 * picture as widget properties. The draw and input handlers read those properties afresh on each
 * call, so a changed position, size or picture takes effect at the next one. Drawing and hit
 * testing get their size through the same helper, and the armed property carries a press over to
 * its release.
 */
#include "gui/widgets/pixmap.h"

#include "core/events.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"

namespace gui {

namespace {

const Prop p_sw("sw"), p_sh("sh"), p_angle("angle");

// A stored size, or the picture's when it is not a number.
double size_or(Gui& gui, Widget& w, Prop p, double own) {
  // The plain constructor stores false here, so the size follows the current picture even after
  // the image property is replaced.
  const core::Value v = glgui_widget_get_dyn(gui, w, p);
  return v.is_number() ? v.as_number() : own;
}

// The callback starts as false, so input arms nothing until a procedure is set.
TablePtr add_pixmap(Gui& gui, double x, double y, const glcore::ImageDescriptor& img,
                    core::Value sw, core::Value sh) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::image, image_value(img)},
                                {p_angle, 0.0},
                                {prop::callback, false},
                                {prop::color, color_value(core::White)},
                                {prop::hidden, false},
                                {prop::armed, false},
                                {prop::align, GUI_ALIGNLEFT},
                                {p_sw, std::move(sw)},
                                {p_sh, std::move(sh)},
                                {prop::draw_handle, draw_handle(glgui_pixmap_draw)},
                                {prop::input_handle, input_handle(glgui_pixmap_input)}});
}

}  // namespace

TablePtr glgui_pixmap(Gui& gui, double x, double y, const glcore::ImageDescriptor& img) {
  return add_pixmap(gui, x, y, img, false, false);
}

TablePtr glgui_pixmap(Gui& gui, double x, double y, const glcore::ImageDescriptor& img, double sw,
                      double sh) {
  return add_pixmap(gui, x, y, img, sw, sh);
}

TablePtr glgui_pixmap(Gui& gui, double x, double y, const glcore::ImageDescriptor& img,
                      double stretch) {
  // The factor is applied once and the result stored: a 64 x 32 picture at 1.5 gets 96 x 48, and
  // keeps that size if its image is replaced later.
  return add_pixmap(gui, x, y, img, img.width * stretch, img.height * stretch);
}

void glgui_pixmap_draw(Gui& gui, Widget& widget) {
  const auto img = widget_image(widget, prop::image);
  if (!img) return;
  double w = size_or(gui, widget, p_sw, img->width);
  double h = size_or(gui, widget, p_sh, img->height);
  // A stored 0 is a number and so passes through size_or unchanged, which is why it needs its own
  // test.
  if (w == 0) w = img->width;
  if (h == 0) h = img->height;
  glcore::glCoreColor(widget_color(widget, prop::color, core::White));
  glcore::glCoreTextureDraw(dyn_number(gui, widget, prop::x), dyn_number(gui, widget, prop::y), w,
                            h, img->texture, img->u1, img->v1, img->u2, img->v2,
                            dyn_number(gui, widget, p_angle));
}

bool glgui_pixmap_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const auto img = widget_image(widget, prop::image);
  // With neither a picture nor stored sizes the box is 0 x 0, and no point is strictly inside it.
  // The angle is not read, so the box stays upright when the picture is turned.
  const WidgetRect hit{dyn_number(gui, widget, prop::x), dyn_number(gui, widget, prop::y),
                       size_or(gui, widget, p_sw, img ? img->width : 0.0),
                       size_or(gui, widget, p_sh, img ? img->height : 0.0)};
  const bool inside = hit.inside(mx, my);
  const core::Value cb = widget.get(prop::callback);
  if (is_procedure(cb) && inside && type == core::EVENT_BUTTON1DOWN) {
    glgui_widget_set(gui, widget, prop::armed, true);
  } else if (widget.flag(prop::armed) && is_procedure(cb) && inside &&
             type == core::EVENT_BUTTON1UP) {
    // Disarmed before the call, so the callback already finds the widget at rest.
    glgui_widget_set(gui, widget, prop::armed, false);
    call_draw(cb, gui, widget);
  }
  return inside;
}

}  // namespace gui

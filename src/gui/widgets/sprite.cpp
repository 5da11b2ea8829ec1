/*
 * Draws an image at a position, size and angle taken from the widget's properties, and reports
 * presses and releases on it to callbacks. Drawing and input both get their rectangle from the
 * same helper, so the picture and its sensitive area follow the same position and size. Without an
 * image neither does anything, and no callback is called.
 */
#include "gui/widgets/sprite.h"

#include "core/events.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"

namespace gui {

namespace {

const Prop p_angle("angle"), p_presscallback("presscallback"), p_releasecallback("releasecallback"),
    p_rendercallback("rendercallback");

// A `w` or `h` that is not a number falls back to the image's own size, each separately: a 64 by
// 32 image with only `w` set to 128 is drawn 128 by 32.
WidgetRect place(Gui& gui, Widget& widget, const glcore::ImageDescriptor& img) {
  return {dyn_number(gui, widget, prop::x), dyn_number(gui, widget, prop::y),
          widget.number_opt(prop::w).value_or(img.width),
          widget.number_opt(prop::h).value_or(img.height)};
}

}  // namespace

TablePtr glgui_sprite(Gui& gui, PropertyList props) {
  // `w` and `h` are left out of the defaults on purpose: a number here would override the image's
  // own size.
  TablePtr widget = glgui_widget_add(gui, {{prop::image, false},
                                           {prop::x, 0},
                                           {prop::y, 0},
                                           {p_angle, 0.0},
                                           {p_presscallback, false},
                                           {p_releasecallback, false},
                                           {p_rendercallback, false},
                                           {prop::color, color_value(core::White)},
                                           {prop::hidden, false},
                                           {prop::draw_handle, draw_handle(glgui_sprite_draw)},
                                           {prop::input_handle, input_handle(glgui_sprite_input)}});
  for (const auto& [name, value] : props) glgui_widget_set(gui, *widget, name, value);
  return widget;
}

void glgui_sprite_draw(Gui& gui, Widget& widget) {
  const auto img = widget_image(widget, prop::image);
  if (!img) return;
  const WidgetRect p = place(gui, widget, *img);
  glcore::glCoreColor(widget_color(widget, prop::color, core::White));
  glcore::glCoreTextureDraw(p.x, p.y, p.w, p.h, img->texture, img->u1, img->v1, img->u2, img->v2,
                            widget.number(p_angle));
  call_draw(widget.get(p_rendercallback), gui, widget);
}

bool glgui_sprite_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const auto img = widget_image(widget, prop::image);
  if (!img) return false;
  // This is the rectangle before rotation; the angle plays no part in the test.
  const WidgetRect p = place(gui, widget, *img);
  const bool inside = p.inside(mx, my);
  if (inside && type == core::EVENT_BUTTON1DOWN)
    call_draw(widget.get(p_presscallback), gui, widget);
  else if (inside && type == core::EVENT_BUTTON1UP)
    call_draw(widget.get(p_releasecallback), gui, widget);
  return inside;
}

}  // namespace gui

/*
 * Builds a picture widget and supplies its draw and input handles. An absent picture or background
 * is stored as false, which drawing reads back as none. The rectangle and colours are looked up at
 * each draw, so changed properties show the next time the widget is drawn.
 */
#include "gui/widgets/image.h"

#include "core/events.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"

namespace gui {

TablePtr glgui_image(Gui& gui, double x, double y, double w, double h,
                     std::optional<glcore::ImageDescriptor> img, core::PackedColor color,
                     std::optional<core::PackedColor> bgcolor) {
  return glgui_widget_add(gui,
                          {{prop::x, x},
                           {prop::y, y},
                           {prop::w, w},
                           {prop::h, h},
                           {prop::image, img ? image_value(*img) : core::Value(false)},
                           {prop::callback, false},
                           {prop::color, color_value(color)},
                           {prop::hidden, false},
                           {prop::bgcolor, bgcolor ? color_value(*bgcolor) : core::Value(false)},
                           {prop::align, GUI_ALIGNCENTER},
                           {prop::draw_handle, draw_handle(glgui_image_draw)},
                           {prop::input_handle, input_handle(glgui_image_input)}});
}

void glgui_image_draw(Gui& gui, Widget& widget) {
  const auto [x, y, w, h] = dyn_rect(gui, widget);
  const auto color = dyn_color(gui, widget, prop::color);
  // Painted before the picture, which goes on top, and also when there is no picture.
  if (auto bg = as_color(glgui_widget_get_dyn(gui, widget, prop::bgcolor)))
    glgui_draw_box(x, y, w, h, *bg);
  const auto img = widget_image(widget, prop::image);
  if (!img) return;
  // Any value other than left or right centres the picture.
  const double align = widget.number(prop::align);
  if (align == GUI_ALIGNLEFT)
    glgui_draw_pixmap_left(x, y, w, h, *img, color);
  else if (align == GUI_ALIGNRIGHT)
    glgui_draw_pixmap_right(x, y, w, h, *img, color);
  else
    glgui_draw_pixmap_center(x, y, w, h, *img, color);
}

bool glgui_image_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const bool inside = dyn_rect(gui, widget).inside(mx, my);
  // No press is remembered, so a release inside counts wherever the press began. call_draw fits
  // because the callback takes the same arguments as a draw handle.
  if (inside && type == core::EVENT_BUTTON1UP) call_draw(widget.get(prop::callback), gui, widget);
  return inside;
}

}  // namespace gui

/*
 * Supplies a backdrop widget that reads the size of the gui area at each draw and so stores no
 * rectangle of its own. The callback starts as false, so a press has no effect until the
 * application sets one.
 */
#include "gui/widgets/modal.h"

#include "core/color_mix.h"
#include "core/events.h"
#include "gui/primitives.h"
#include "gui/render.h"
#include "gui/startup.h"
#include "gui/values.h"

namespace gui {

TablePtr glgui_modal(Gui& gui, std::optional<glcore::ImageDescriptor> image,
                     core::PackedColor color) {
  return glgui_widget_add(gui, {{prop::callback, false},
                                {prop::draw_handle, draw_handle(glgui_modal_draw)},
                                {prop::input_handle, input_handle(glgui_modal_input)},
                                {prop::hidden, false},
                                {prop::modal, true},
                                {prop::image, image ? image_value(*image) : core::Value(false)},
                                {prop::color, color_value(color)}});
}

void glgui_modal_draw(Gui&, Widget& widget) {
  const double w = glgui_width_get();
  const double h = glgui_height_get();
  // The order is back to front: the half-faded black, the panel, then the picture, which is
  // skipped when `image` holds false.
  glgui_draw_box(0, 0, w, h, core::color_fade(core::Black, 0.5));
  glgui_draw_pixmap_center(0, 0, w, h, glgui_modal_img, core::DimGray);
  if (auto img = widget_image(widget, prop::image))
    glgui_draw_pixmap_center(0, 0, w, h, *img, widget_color(widget, prop::color, core::White));
}

bool glgui_modal_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  // Motions and releases are not reported, and the callback's answer is dropped.
  if (type == core::EVENT_BUTTON1DOWN)
    call_input(widget.get(prop::callback), gui, widget, type, mx, my);
  return false;
}

}  // namespace gui

/*
 * Draws an icon together with a text value, either side by side or with the text above the icon.
 * Both factories start with `label` set to false, and the draw handles treat only a string there
 * as a value. Until one is set no text appears and the icon is drawn faded, so an application
 * updates the widget by storing a string in that property.
 */
#include "gui/widgets/valuelabel.h"

#include "core/color_mix.h"
#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"
#include "gui/widgets/label.h"

namespace gui {

namespace prop {
// Built on first call, so it is ready even when another file's static initialiser asks for it.
Prop titlecolor() {
  static const Prop p("titlecolor");
  return p;
}
}  // namespace prop

namespace {

// Half strength marks an icon whose value is not there yet.
core::PackedColor icon_color(Gui& gui, Widget& widget, bool has_value) {
  core::PackedColor c = dyn_color(gui, widget, prop::titlecolor());
  return has_value ? c : core::color_fade(c, 0.5);
}

}  // namespace

// titlecolor tints the icon, while color applies to the text. It starts White and is changed
// through the property, as no argument sets it.
TablePtr glgui_valuelabel(Gui& gui, const core::Value& x, const core::Value& y,
                          const std::optional<ImageDescriptor>& img, const FontTable& fnt,
                          const core::Value& color, const core::Value& bgcolor) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::font, font_value(fnt)},
                                {prop::label(), false},
                                {prop::image, img ? image_value(*img) : core::Value(false)},
                                {prop::callback, false},
                                {prop::color, color},
                                {prop::bgcolor, bgcolor},
                                {prop::titlecolor(), color_value(core::White)},
                                {prop::hidden, false},
                                {prop::draw_handle, draw_handle(glgui_valuelabel_draw)},
                                {prop::input_handle, false}});
}

// The image is required here, and there is no bgcolor because this layout draws no box behind its
// text.
TablePtr glgui_verticalvaluelabel(Gui& gui, const core::Value& x, const core::Value& y,
                                  const ImageDescriptor& img, const FontTable& fnt,
                                  const core::Value& color) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::font, font_value(fnt)},
                                {prop::label(), false},
                                {prop::image, image_value(img)},
                                {prop::callback, false},
                                {prop::color, color},
                                {prop::titlecolor(), color_value(core::White)},
                                {prop::hidden, false},
                                {prop::draw_handle, draw_handle(glgui_verticalvaluelabel_draw)},
                                {prop::input_handle, false}});
}

// x is the seam between the two halves: text ends 2 to its left and the icon starts 2 to its
// right. With x = 300 the text area is 73 to 298 and the icon begins at 302.
void glgui_valuelabel_draw(Gui& gui, Widget& widget) {
  double x = dyn_number(gui, widget, prop::x), y = dyn_number(gui, widget, prop::y);
  core::PackedColor color = dyn_color(gui, widget, prop::color);
  // Empty when bgcolor holds something other than a colour, which leaves the box out.
  std::optional<core::PackedColor> bgcolor =
      as_color(glgui_widget_get_dyn(gui, widget, prop::bgcolor));
  core::Value label = widget.get(prop::label());
  const FontTable* fnt = widget_font(widget, prop::font);
  std::optional<ImageDescriptor> img = widget_image(widget, prop::image);
  // Without a font the icon is skipped too, unlike in the vertical layout.
  if (!fnt) return;
  bool has_value = label.is_string();
  double h = 0.0;
  // The row takes the icon's height, or that of the font's first glyph when there is no icon. The
  // emptiness test matters because front() needs an element.
  if (img) {
    h = glgui_image_h(*img);
  } else if (!fnt->empty()) {
    h = glgui_image_h(fnt->front().image);
  }
  if (has_value && bgcolor) {
    // Leaves a margin of 2 on both sides of the text: at x = 300 a text 40 wide gets a box from
    // 256 to 300.
    double sw = static_cast<double>(glgui_stringwidth(label.as_string(), *fnt));
    glgui_draw_box(x - 4 - sw, y, sw + 4, h, *bgcolor);
  }
  if (has_value) glgui_draw_text_right(x - 2 - 225, y, 225, h, label.as_string(), *fnt, color);
  if (img) {
    glgui_draw_pixmap_left(x + 2, y + (h - glgui_image_h(*img)) / 2, glgui_image_w(*img),
                           glgui_image_h(*img), *img, icon_color(gui, widget, has_value));
  }
}

void glgui_verticalvaluelabel_draw(Gui& gui, Widget& widget) {
  double x = dyn_number(gui, widget, prop::x), y = dyn_number(gui, widget, prop::y);
  core::PackedColor color = dyn_color(gui, widget, prop::color);
  core::Value label = widget.get(prop::label());
  const FontTable* fnt = widget_font(widget, prop::font);
  std::optional<ImageDescriptor> img = widget_image(widget, prop::image);
  bool has_value = label.is_string();
  // Here x is the right edge of text and icon alike, and y is the line between them.
  if (has_value && fnt) glgui_draw_text_right(x - 200, y, 200, 0, label.as_string(), *fnt, color);
  if (img) {
    double ih = glgui_image_h(*img);
    // The icon hangs below y: with y = 100 and a height of 32 it covers 68 to 100.
    glgui_draw_pixmap_right(x - 200, y - ih, 200, ih, *img, icon_color(gui, widget, has_value));
  }
}

}  // namespace gui

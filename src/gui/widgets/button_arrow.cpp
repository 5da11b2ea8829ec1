/*
 * Draws a push button shaped as a box with a pointed left or right side, carrying a label or a
 * picture, and reports taps through the shared push button logic. The constructors differ only in
 * the image and font they pass to one common function. Drawing picks colour and texture by the
 * armed state, paints the five-cornered shape, then centres the content in the part beside the
 * tip. Given a list of labels, input stores the index of the tapped part in value.
 */
#include "gui/widgets/button_arrow.h"

#include <array>
#include <cmath>

#include "core/events.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"

namespace gui {

namespace {

// The solid flag exists once per state, so a button can be textured at rest and plain while
// pressed, or the reverse.
const Prop p_left("left"), p_button_normal_color("button-normal-color"),
    p_button_selected_color("button-selected-color"), p_solid_color_normal("solid-color-normal"),
    p_solid_color_selected("solid-color-selected");

// A false font marks picture content. No value property is set up here; it first appears when
// input stores an index.
TablePtr add_arrow(Gui& gui, double x, double y, double w, double h, bool left, core::Value image,
                   core::Value font, core::Value callback) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {p_left, left},
                                {prop::image, std::move(image)},
                                {prop::callback, std::move(callback)},
                                {prop::color, color_value(core::White)},
                                {p_button_selected_color, color_value(core::DarkGrey)},
                                {p_button_normal_color, color_value(core::LightGrey)},
                                {p_solid_color_selected, false},
                                {p_solid_color_normal, false},
                                {prop::armed, false},
                                {prop::hidden, false},
                                {prop::font, std::move(font)},
                                {prop::draw_handle, draw_handle(glgui_button_arrow_draw)},
                                {prop::input_handle, input_handle(glgui_button_arrow_input)}});
}

}  // namespace

TablePtr glgui_button_arrow(Gui& gui, double x, double y, double w, double h, bool left,
                            const glcore::ImageDescriptor& image, core::Value callback) {
  return add_arrow(gui, x, y, w, h, left, image_value(image), false, std::move(callback));
}

TablePtr glgui_button_arrow_string(Gui& gui, double x, double y, double w, double h, bool left,
                                   std::string_view str, const FontTable& fnt,
                                   core::Value callback) {
  // The flat list makes the string itself the first element, which draw shows as the label and
  // input takes as having no parts to choose from.
  return add_arrow(gui, x, y, w, h, left, core::Value::list({core::Value(str)}), font_value(fnt),
                   std::move(callback));
}

TablePtr glgui_button_arrow_string(Gui& gui, double x, double y, double w, double h, bool left,
                                   const std::vector<std::string>& strs, const FontTable& fnt,
                                   core::Value callback) {
  // Each string is wrapped in its own list, and that nesting is what makes input work out an
  // index.
  std::vector<core::Value> items;
  for (const auto& s : strs) items.push_back(core::Value::list({core::Value(s)}));
  // No strings give a flat list with one empty text, so the button then behaves as a single blank
  // label and its value is left alone.
  core::Value image =
      items.empty() ? core::Value::list({core::Value("")}) : core::Value::list(std::move(items));
  return add_arrow(gui, x, y, w, h, left, std::move(image), font_value(fnt), std::move(callback));
}

TablePtr glgui_button_arrow_string(Gui& gui, double x, double y, double w, double h, bool left,
                                   std::initializer_list<std::string_view> strs,
                                   const FontTable& fnt, core::Value callback) {
  return glgui_button_arrow_string(gui, x, y, w, h, left,
                                   std::vector<std::string>(strs.begin(), strs.end()), fnt,
                                   std::move(callback));
}

void glgui_button_arrow_draw(Gui& gui, Widget& widget) {
  const auto [X, Y, W, H] = dyn_rect(gui, widget);
  const bool left = glgui_widget_get_dyn(gui, widget, p_left).truthy();
  // One reading of the armed state selects both the colour and the solid flag, so the two always
  // match within a draw.
  const bool armed = glgui_widget_get_dyn(gui, widget, prop::armed).truthy();
  glcore::glCoreColor(widget_color(widget, armed ? p_button_selected_color : p_button_normal_color,
                                   core::LightGrey));
  const bool solid = widget.flag(armed ? p_solid_color_selected : p_solid_color_normal);
  // The solid look draws the same polygon with the box texture, so only the texture differs
  // between the two looks.
  const glcore::TextureIndex t = solid ? textures::glgui_box : glgui_button_arrow_img.texture;
  std::array<glcore::PolygonPoint, 5> points;
  // Each point holds a position and a texture coordinate. The order is not that of the outline:
  // read as a strip, each three consecutive points form a triangle, and the three triangles fill
  // the shape. The tip lies at half height, 10 beyond the shoulders, and the right-hand form
  // mirrors the left.
  if (left)
    points = {{{X + 10, Y + H, 0, 1},
               {X + W, Y + H, 1, 1},
               {X, Y + H / 2, 0, 0.5},
               {X + W, Y, 1, 0},
               {X + 10, Y, 0, 0}}};
  else
    points = {{{X + W - 10, Y + H, 1, 1},
               {X, Y + H, 0, 1},
               {X + W, Y + H / 2, 1, 0.5},
               {X, Y, 0, 0},
               {X + W - 10, Y, 1, 0}}};
  glcore::glCoreTexturePolygonDraw(X + W / 2.0, Y + H / 2.0, points, t, 0.0);

  const PackedColor c = widget_color(widget, prop::color, core::White);
  const core::Value image = widget.get(prop::image);
  // The font is tested first, so a button with a font never looks for a picture, even when it has
  // no text to show.
  if (const FontTable* font = widget_font(widget, prop::font)) {
    // The label is the first element; a list of labels has no text to draw here.
    const core::Value first = image.is_pair() ? image.car() : core::Value();
    const std::string label = first.is_string() ? first.as_string() : std::string();
    // The box leaves out the 10 taken by the tip, so the text is centred on the body. With X = 0
    // and W = 100, its centre is 55 on a left arrow and 45 on a right one.
    glgui_draw_text_center(left ? X + 10 : X, Y, W - 10, H, label, *font, c);
  } else if (auto img = as_image(image)) {
    // Half the tip's depth: shifting the picture by 5 gives it the same centre as a label in the
    // narrowed box.
    const double d = left ? 5 : -5;
    // The polygon was drawn in the background colour, so the content colour has to be set again
    // before the picture.
    glcore::glCoreColor(c);
    glcore::glCoreTextureDraw(static_cast<double>(core::fix(X + (W - img->width) / 2.0 + d)),
                              static_cast<double>(core::fix(Y + (H - img->height) / 2.0)),
                              img->width, img->height, img->texture, img->u1, img->v1, img->u2,
                              img->v2, 0.0);
  }
}

bool glgui_button_arrow_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  return push_button_input(gui, widget, type, mx, my, [&](const WidgetRect& r) {
    const core::Value image = widget.get(prop::image);
    // Only a list of lists has parts to tell apart; a single label or a picture leaves value
    // untouched.
    if (!image.is_pair() || !image.car().is_list()) return;
    const auto n = static_cast<double>(image.items().size());
    // The width is split evenly among the labels: with four of them, r.x = 0, r.w = 200 and mx =
    // 130, the quotient 2.6 is floored to index 2.
    glgui_widget_set(gui, widget, prop::value, core::fix(std::floor(n * (mx - r.x) / r.w)));
  });
}

}  // namespace gui

/*
 * Builds, draws and handles push buttons and segmented toggles from one widget type. The shape of
 * the image property decides which of the two a widget is, and drawing and input apply the same
 * test to it, so they agree. A font switches the content from pictures to text. The constructors
 * all end in one function that fills the property table; draw reads that table afresh each time,
 * and input changes value when a toggle segment is chosen.
 */
#include "gui/widgets/button.h"

#include <algorithm>
#include <optional>

#include "core/events.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"
#include "gui/wrap.h"

namespace gui {

namespace {

// The colours come in pairs: the button pair follows the armed state of a plain button, the toggle
// pair follows whether a segment is selected.
const Prop p_button_normal_color("button-normal-color"),
    p_button_selected_color("button-selected-color"), p_toggle_normal_color("toggle-normal-color"),
    p_toggle_selected_color("toggle-selected-color"), p_solid_color("solid-color"),
    p_multiline("multiline"), p_direction("direction"), p_icon("icon"), p_icon_space("icon-space"),
    p_icon_align("icon-align");

// An alignment or direction code; anything but a whole number reads as 0 (no code).
int code_of(const core::Value& v) {
  // Properties may hold a code as an integer or as a real, so both are accepted: 2.0 reads as 2,
  // while 2.5 falls through to 0.
  if (v.is_integer()) return static_cast<int>(v.as_integer());
  if (v.is_real() && v.as_real() == static_cast<int>(v.as_real()))
    return static_cast<int>(v.as_real());
  return 0;
}

// The label of a content entry: its first element, when that is text.
std::string label_of(const core::Value& entry) {
  // Serves both forms: a plain text button passes its whole image, a toggle passes the entry of
  // one segment. Anything without text gives an empty label, which also switches wrapping off in
  // the callers.
  if (entry.is_pair() && entry.car().is_string()) return entry.car().as_string();
  return {};
}

// The toggle form: `image` is a list whose first element is itself a list (a label entry)
// or a picture (a segment picture).
bool is_toggle(const core::Value& image) {
  // The nesting tells the forms apart: a list holding the string OK is a plain label, while a list
  // holding two one-string lists is a toggle of two segments. The pair test must come first
  // because car is taken next.
  if (!image.is_pair()) return false;
  const core::Value& first = image.car();
  return first.is_list() || as_image(first).has_value();
}

// Draws at the picture's own size and sets no colour, so the caller must call glCoreColor first.
void draw_picture(double x, double y, const ImageDescriptor& img) {
  glcore::glCoreTextureDraw(x, y, img.width, img.height, img.texture, img.u1, img.v1, img.u2,
                            img.v2, 0.0);
}

// Used for button backgrounds, which have to fill whatever size the widget has; the colour is
// again the caller's job.
void draw_stretched(double x, double y, double w, double h, const ImageDescriptor& img) {
  glcore::glCoreTextureDraw(x, y, w, h, img.texture, img.u1, img.v1, img.u2, img.v2, 0.0);
}

// Holds the font by reference, so a style must not outlive its font table. Both users build it on
// the stack for a single draw.
struct TextStyle {
  const FontTable& font;
  PackedColor color;
  int align;
  bool rtl;
};

std::vector<std::string> split(const std::string& label, double w, const TextStyle& st) {
  return st.rtl ? string_split_width_rtl(label, w, st.font) : string_split_width(label, w, st.font);
}

// A label with its icon in the box (bx, by, bw, bh).  The plain button insets wrapped text
// under or over the icon when rounded; a toggle segment never does, and gives such text one
// line only.
void draw_label_with_icon(double bx, double by, double bw, double bh, const std::string& label,
                          bool multi, const ImageDescriptor& icon, double sp, int al,
                          const TextStyle& st, bool rounded, bool segment) {
  const double iw = icon.width, ih = icon.height;
  // Icon beside the label. The two are centred as one group: with bw = 200, iw = 30, sp = 5 and sw
  // = 65, the group starts at bx + 50. A left icon then puts the label at bx + 85, a right icon
  // stands at bx + 120.
  if (al == GUI_ALIGNLEFT || al == GUI_ALIGNRIGHT) {
    std::vector<std::string> lines;
    double sw;
    if (multi) {
      // The wrap width leaves out the icon and its spacing, so that the lines and the icon fit
      // side by side.
      lines = string_split_width(label, bw - iw - sp, st.font);
      // The widest line stands for the whole block; using the full wrap width instead would push
      // the icon away from short lines.
      sw = 0;
      for (const auto& l : lines)
        sw = std::max(sw, static_cast<double>(glgui_stringwidth(l, st.font)));
    } else {
      sw = static_cast<double>(glgui_stringwidth(label, st.font));
    }
    const double gx = static_cast<double>(core::fix(bx + (bw - iw - sw - sp) / 2.0));
    const double iy = static_cast<double>(core::fix(by + (bh - ih) / 2.0));
    const double tx = al == GUI_ALIGNLEFT ? gx + iw + sp : gx;
    draw_picture(al == GUI_ALIGNLEFT ? gx : gx + sw + sp, iy, icon);
    if (multi)
      glgui_button_draw_multiline_label(tx, by, sw, bh, lines, st.font, st.color, st.align);
    else
      glgui_button_aligned_label_draw(tx, by, sw, bh, label, st.font, st.color, st.align);
    return;
  }
  // Icon below or above the label, again centred as one group. The coordinate y grows upwards:
  // with bh = 100, ih = 40, th = 20 and sp = 4, the group starts at by + 18. GUI_ALIGNBOTTOM puts
  // the icon there and the label at by + 62; any other code puts the label there and the icon at
  // by + 42.
  const double hline = glgui_fontheight(st.font);
  const bool inset = rounded && !segment;
  std::vector<std::string> lines;
  // Height of the text block. A segment keeps this single line height even when wrapped, which is
  // what makes the multiline drawing below stop after one line.
  double th = hline;
  if (multi) {
    // The inset of 10 must match the bw - 10 and bx + 5 used for drawing below, or the lines would
    // be wrapped for another width than they are drawn in.
    lines = string_split_width(label, inset ? bw - 10 : bw, st.font);
    if (!segment) th = hline * static_cast<double>(lines.size());
  }
  const double ix = static_cast<double>(core::fix(bx + (bw - iw) / 2.0));
  const double gy = static_cast<double>(core::fix(by + (bh - ih - th - sp) / 2.0));
  const double ty = al == GUI_ALIGNBOTTOM ? gy + ih + sp : gy;
  draw_picture(ix, al == GUI_ALIGNBOTTOM ? gy : gy + th + sp, icon);
  if (multi && inset)
    glgui_button_draw_multiline_label(bx + 5, ty, bw - 10, th, lines, st.font, st.color, st.align);
  else if (multi)
    glgui_button_draw_multiline_label(bx, ty, bw, th, lines, st.font, st.color, st.align);
  else
    glgui_button_aligned_label_draw(bx, ty, bw, th, label, st.font, st.color, st.align);
}

// Paints the background first and the content over it. The armed state changes only the background
// colour.
void draw_plain(Widget& widget, double x, double y, double w, double h, bool armed) {
  const core::Value image = widget.get(prop::image);
  const bool rounded = widget.flag(prop::rounded);
  const PackedColor color = widget_color(widget, prop::color, core::White);
  const PackedColor bg =
      widget_color(widget, armed ? p_button_selected_color : p_button_normal_color, core::DimGrey);
  if (widget.flag(p_solid_color)) {
    draw_box_rounded_if(rounded, x, y, w, h, bg);
  } else {
    // The stretched background picture is tinted by the current colour, so one image serves both
    // states.
    glcore::glCoreColor(bg);
    draw_stretched(x, y, w, h, glgui_button_img);
  }
  const FontTable* font = widget_font(widget, prop::font);
  // Without a font the content can only be a picture; if it is not one either, the background
  // alone remains.
  if (!font) {
    if (auto img = as_image(image)) {
      glcore::glCoreColor(color);
      // The picture is centred and its corner taken to whole coordinates by core::fix.
      draw_picture(static_cast<double>(core::fix(x + (w - img->width) / 2.0)),
                   static_cast<double>(core::fix(y + (h - img->height) / 2.0)), *img);
    }
    return;
  }
  const std::string label = label_of(image);
  // An empty label is never wrapped and takes the single-line path.
  const bool multi = !label.empty() && widget.flag(p_multiline);
  const TextStyle st{*font, color, code_of(widget.get(prop::align)),
                     code_of(widget.get(p_direction)) == GUI_RIGHTTOLEFT};
  // The icon comes before the wrap test because the icon path handles both wrapped and single-line
  // labels itself.
  if (auto icon = widget_image(widget, p_icon)) {
    glcore::glCoreColor(color);
    draw_label_with_icon(x, y, w, h, label, multi, *icon, widget.number(p_icon_space),
                         code_of(widget.get(p_icon_align)), st, rounded, false);
  } else if (multi) {
    // A rounded button keeps 5 free on each side. The same width goes to the split and to the
    // drawing, so the lines fit the box they were wrapped for.
    const double tw = rounded ? w - 10 : w;
    glgui_button_draw_multiline_label(rounded ? x + 5 : x, y, tw, h, split(label, tw, st), *font,
                                      color, st.align);
  } else {
    glgui_button_aligned_label_draw(x, y, w, h, label, *font, color, st.align);
  }
}

// The selected segments: the value itself when it is a number, else its elements.
bool is_selected(const core::Value& value, std::int64_t idx) {
  // Compares as doubles, so a value of 1.0 selects segment 1 just as the integer does. A value
  // that is neither a number nor a list selects nothing.
  if (value.is_number()) return value.as_number() == static_cast<double>(idx);
  if (!value.is_list()) return false;
  for (const auto& v : value.items())
    if (v.is_number() && v.as_number() == static_cast<double>(idx)) return true;
  return false;
}

// Relies on is_toggle having passed, which guarantees a first entry, so the division by n below is
// never by zero.
void draw_toggle(Widget& widget, double x, double y, double w, double h) {
  const std::vector<core::Value>& entries = widget.get(prop::image).items();
  const auto n = static_cast<std::int64_t>(entries.size());
  // Segments get a whole-number width, and the remainder stays unpainted at the right: w = 100
  // with three segments gives 33 each and leaves 1.
  const double bw = static_cast<double>(core::fix(w / static_cast<double>(n)));
  const core::Value value = widget.get(prop::value);
  const bool solid = widget.flag(p_solid_color);
  const PackedColor sel = widget_color(widget, p_toggle_selected_color, core::Grey);
  const PackedColor norm = widget_color(widget, p_toggle_normal_color, core::DimGrey);
  const FontTable* font = widget_font(widget, prop::font);
  const int align = code_of(widget.get(prop::align));
  const bool rtl = code_of(widget.get(p_direction)) == GUI_RIGHTTOLEFT;
  const bool multiline = widget.flag(p_multiline);
  const double sp = widget.number(p_icon_space);
  const int al = code_of(widget.get(p_icon_align));
  // Colours and icons are walked in step with the segments. A single colour applies to every
  // segment, while a list gives one each and falls back to white when it runs out. Icons are taken
  // from a list only, and a segment past its end has none.
  core::Value colors = widget.get(prop::color);
  core::Value icons = widget.get(p_icon);
  for (std::int64_t idx = 0; idx < n; ++idx) {
    const double sx = x + static_cast<double>(idx) * bw;
    // Text and icons start at a whole coordinate, while the backgrounds use the unrounded sx.
    const double sxf = static_cast<double>(core::fix(sx));
    const core::Value& entry = entries[static_cast<std::size_t>(idx)];
    const core::Value head_color = colors.is_pair() ? colors.car() : colors;
    const PackedColor color = as_color(head_color).value_or(core::White);
    std::optional<ImageDescriptor> icon;
    if (icons.is_pair()) icon = as_image(icons.car());

    const PackedColor bg = is_selected(value, idx) ? sel : norm;
    // Each background is 1 narrower than its segment, which leaves a thin line between neighbours.
    if (solid) {
      glgui_draw_box(sx, y, bw - 1, h, bg);
    } else {
      glcore::glCoreColor(bg);
      // The end pieces go to the first and last segment. The first test wins, so a toggle with a
      // single segment gets the left piece.
      const ImageDescriptor& piece = idx == 0       ? glgui_button_l_img
                                     : idx == n - 1 ? glgui_button_r_img
                                                    : glgui_button_m_img;
      draw_stretched(sx, y, bw - 1, h, piece);
    }

    // The font decides for the whole toggle: without one, entries that are not pictures show only
    // their background.
    if (!font) {
      if (auto img = as_image(entry)) {
        glcore::glCoreColor(color);
        draw_picture(static_cast<double>(
                         core::fix(x + static_cast<double>(idx) * bw + (bw - img->width) / 2.0)),
                     static_cast<double>(core::fix(y + (h - img->height) / 2.0)), *img);
      }
    } else {
      // Same order of choices as in the plain button, but a segment is never inset, hence the
      // false for rounded.
      const std::string label = label_of(entry);
      const bool multi = !label.empty() && multiline;
      const TextStyle st{*font, color, align, rtl};
      if (icon) {
        glcore::glCoreColor(color);
        draw_label_with_icon(sxf, y, bw, h, label, multi, *icon, sp, al, st, false, true);
      } else if (multi) {
        glgui_button_draw_multiline_label(sxf, y, bw, h, split(label, bw, st), *font, color, align);
      } else {
        glgui_button_aligned_label_draw(sxf, y, bw, h, label, *font, color, align);
      }
    }

    // Has to run on every pass, whatever was drawn, or later segments would take the wrong colour
    // or icon.
    if (colors.is_pair()) colors = colors.cdr();
    if (icons.is_pair()) icons = icons.cdr();
  }
}

// Each string gets a list of its own, which is the nesting is_toggle looks for. No strings still
// give one empty segment, so the toggle has a segment to draw and divide by.
core::Value labels_value(const std::vector<std::string>& strs) {
  if (strs.empty()) return core::Value::list({core::Value::list({core::Value("")})});
  std::vector<core::Value> items;
  for (const auto& s : strs) items.push_back(core::Value::list({core::Value(s)}));
  return core::Value::list(std::move(items));
}

// Common to pictures and text. The initial value 0 selects the first segment of a toggle, and a
// plain button draws the same whatever it is. The false font makes the content a picture until a
// font is put in.
TablePtr add_button(Gui& gui, double x, double y, double w, double h, core::Value image,
                    core::Value callback) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {prop::image, std::move(image)},
                                {prop::callback, std::move(callback)},
                                {prop::color, color_value(core::White)},
                                {p_toggle_selected_color, color_value(core::Grey)},
                                {p_toggle_normal_color, color_value(core::DimGrey)},
                                {p_button_selected_color, color_value(core::Grey)},
                                {p_button_normal_color, color_value(core::DimGrey)},
                                {p_solid_color, false},
                                {prop::value, 0},
                                {prop::armed, false},
                                {prop::hidden, false},
                                {prop::font, false},
                                {prop::draw_handle, draw_handle(glgui_button_draw)},
                                {prop::input_handle, input_handle(glgui_button_input)}});
}

TablePtr add_button_string(Gui& gui, double x, double y, double w, double h, core::Value image,
                           const FontTable& fnt, core::Value callback, core::Value icon) {
  // The text properties are added to the returned table, so picture buttons do not get them. They
  // are defaults that the caller may overwrite on the same table, and an icon of false means none.
  TablePtr b = add_button(gui, x, y, w, h, std::move(image), std::move(callback));
  b->put(prop::rounded, true);
  b->put(prop::font, font_value(fnt));
  b->put(p_multiline, false);
  b->put(prop::align, GUI_ALIGNCENTER);
  b->put(p_direction, GUI_LEFTTORIGHT);
  b->put(p_icon, std::move(icon));
  b->put(p_icon_space, 5);
  b->put(p_icon_align, GUI_ALIGNLEFT);
  return b;
}

}  // namespace

TablePtr glgui_button(Gui& gui, double x, double y, double w, double h,
                      const ImageDescriptor& image, core::Value callback) {
  return add_button(gui, x, y, w, h, image_value(image), std::move(callback));
}

TablePtr glgui_button(Gui& gui, double x, double y, double w, double h,
                      const std::vector<ImageDescriptor>& images, core::Value callback) {
  // A list headed by a picture passes is_toggle, so each image becomes a segment.
  std::vector<core::Value> items;
  for (const auto& img : images) items.push_back(image_value(img));
  return add_button(gui, x, y, w, h, core::Value::list(std::move(items)), std::move(callback));
}

TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h, std::string_view str,
                             const FontTable& fnt, core::Value callback) {
  return glgui_button_string(gui, x, y, w, h, str, fnt, std::move(callback), core::Value(false));
}

TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h, std::string_view str,
                             const FontTable& fnt, core::Value callback, core::Value icon) {
  // One flat list around the string keeps this a plain button; a second level of list would turn
  // it into a toggle.
  return add_button_string(gui, x, y, w, h, core::Value::list({core::Value(str)}), fnt,
                           std::move(callback), std::move(icon));
}

TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h,
                             const std::vector<std::string>& strs, const FontTable& fnt,
                             core::Value callback) {
  return glgui_button_string(gui, x, y, w, h, strs, fnt, std::move(callback), core::Value(false));
}

TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h,
                             const std::vector<std::string>& strs, const FontTable& fnt,
                             core::Value callback, core::Value icon) {
  return add_button_string(gui, x, y, w, h, labels_value(strs), fnt, std::move(callback),
                           std::move(icon));
}

TablePtr glgui_button_string(Gui& gui, double x, double y, double w, double h,
                             std::initializer_list<std::string_view> strs, const FontTable& fnt,
                             core::Value callback, core::Value icon) {
  return glgui_button_string(gui, x, y, w, h, std::vector<std::string>(strs.begin(), strs.end()),
                             fnt, std::move(callback), std::move(icon));
}

// The image is tested on every draw, so replacing that property can turn a button into a toggle.
// The toggle branch takes no armed state, because its colours follow value alone.
void glgui_button_draw(Gui& gui, Widget& widget) {
  const auto [x, y, w, h] = dyn_rect(gui, widget);
  const bool armed = glgui_widget_get_dyn(gui, widget, prop::armed).truthy();
  if (is_toggle(widget.get(prop::image)))
    draw_toggle(widget, x, y, w, h);
  else
    draw_plain(widget, x, y, w, h, armed);
}

bool glgui_button_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  // The shared push button logic receives the toggle's selection as a step to run with the
  // widget's rectangle.
  return push_button_input(gui, widget, type, mx, my, [&](const WidgetRect& r) {
    const core::Value image = widget.get(prop::image);
    // Leaves only this step, not the handler; a plain button has no selection to change.
    if (!is_toggle(image)) return;
    const auto n = static_cast<double>(image.items().size());
    // Maps the position to a segment index: with three segments, r.x = 10, r.w = 300 and mx = 130,
    // the result is 1.2, which becomes 1.
    const std::int64_t newval = core::fix(n * (mx - r.x) / r.w);
    const core::Value value = widget.get(prop::value);
    // The type of the current value chooses the mode: a list means several segments may be
    // selected, anything else is replaced by the new index.
    if (!value.is_list()) {
      glgui_widget_set(gui, widget, prop::value, newval);
      return;
    }
    // Works on a copy and stores a new list, so the change goes through glgui_widget_set like any
    // other.
    std::vector<core::Value> items = value.items();
    const auto same = [newval](const core::Value& v) {
      return v.is_number() && v.as_number() == static_cast<double>(newval);
    };
    // A second tap deselects. From 0 and 2, tapping 2 leaves 0, while tapping 1 appends it and
    // gives 0, 2, 1, so the list keeps tap order and is not sorted. Removal takes out duplicates
    // of the index as well.
    if (std::any_of(items.begin(), items.end(), same))
      items.erase(std::remove_if(items.begin(), items.end(), same), items.end());
    else
      items.emplace_back(newval);
    glgui_widget_set(gui, widget, prop::value, core::Value::list(std::move(items)));
  });
}

void glgui_button_aligned_label_draw(double x, double y, double w, double h, std::string_view label,
                                     const FontTable& font, PackedColor color, int align) {
  // A missing or fractional align property reaches this point as code 0 and is therefore drawn to
  // the right.
  if (align == GUI_ALIGNCENTER)
    glgui_draw_text_center(x, y, w, h, label, font, color);
  else if (align == GUI_ALIGNLEFT)
    glgui_draw_text_left(x, y, w, h, label, font, color);
  else
    glgui_draw_text_right(x, y, w, h, label, font, color);
}

void glgui_button_draw_multiline_label(double x, double y, double w, double h,
                                       const std::vector<std::string>& strlist,
                                       const FontTable& font, PackedColor color, int align) {
  const double hline = glgui_fontheight(font);
  if (!(hline > 0)) return;  // a font without a line height has no lines to place
  // The outer max keeps a negative height from giving a negative count.
  const std::int64_t maxlines = std::max<std::int64_t>(0, core::fix(h / hline));
  const auto k = std::min<std::int64_t>(maxlines, static_cast<std::int64_t>(strlist.size()));
  // Position of the first and highest line; later ones step down by hline. With h = 50, hline = 16
  // and two lines, they stand at y + 25 and y + 9, which leaves 9 free above and below.
  const double yline = y + h - hline - (h - static_cast<double>(k) * hline) / 2.0;
  for (std::int64_t i = 0; i < k; ++i)
    glgui_button_aligned_label_draw(x, yline - static_cast<double>(i) * hline, w, hline,
                                    strlist[static_cast<std::size_t>(i)], font, color, align);
}

}  // namespace gui

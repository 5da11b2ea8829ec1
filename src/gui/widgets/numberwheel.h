#pragma once
// The horizontal number wheel: one value from a numeric range in fixed steps, or an entry of
// a list of labels or pictures, turned by dragging sideways and stepped by a tap on either
// neighbour; the callback follows every release that ends a press on it.  Also the rules the
// vertical wheel and the value pickers share (steps from the trailing arguments, slot
// contents, snapping).  Main thread only; nothing is checked (a unit of 0 or a list index out
// of range is the caller's fault).
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/color.h"
#include "core/value.h"
#include "gui/widget.h"

namespace gui {

// A widget callback holds an input handle (called with gui, widget, 0, 0, 0) or a core
// procedure (given those five values); anything else is no callback.
void call_widget_callback(const core::Value& callback, Gui& gui, Widget& widget);
// A composite's callback holds a draw handle (called with gui, composite) or a core procedure
// (given those two values).
void call_composite_callback(const core::Value& callback, Gui& gui, Widget& composite);

namespace wheel {

// What the trailing arguments of a wheel or picker constructor decide.
struct Steps {
  bool list_mode = false;
  core::Value unit;
  core::Value vallist{false};
  core::Value valmin, valmax, value;
};
Steps construction_rule(const core::Value& vmin, const core::Value& vmax,
                        const std::vector<core::Value>& steps);

// round(v / unit) * unit, a half going to the even neighbour; not clamped.
double snap(double v, double unit);

// The content shown for v: the list entry at fix(v) (false outside the list), or v rounded
// half up to one decimal.
core::Value slot_content(const core::Value& vallist, double v);
// A text centred in the box in the font; a picture at its size, centred, tinted.
void draw_content(const core::Value& content, double x, double y, double w, double h,
                  const assets::FontTable* font, core::PackedColor color);

// A colour value (packed colour, or a list of four: top-left, top-right, bottom-left,
// bottom-right) filled into the box; false or anything else draws nothing.
void fill(double x, double y, double w, double h, const core::Value& color);
// The picture at its own size with its lower-left corner at (x, y), tinted.
void draw_image(double x, double y, const glcore::ImageDescriptor& image, core::PackedColor color);

// Adds a wheel or picker holding, in this order: the rectangle, `callback` false, the pairs
// of after_callback, the two handles, `hidden` false and the range of s (`value`, `valmin`,
// `valmax`, `vallist`).  The constructors put their further properties after these.
TablePtr add_stepped(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                     PropertyList after_callback, core::Value draw, core::Value input,
                     const Steps& s);
// Puts the pairs on the widget in order (directly: no update handle runs).
void put_all(Widget& widget, PropertyList props);
// The looks both wheels keep after their motion state: `sprite`, `sprite2`, `coloricon`,
// `colorvalue`, `colorshade`, `bigfnt`, `smlfnt`, `unit` and `armcenter` (false).
void put_wheel_looks(Widget& widget, core::Value icon, core::Value icon2, core::Value coloricon,
                     core::Value colorvalue, core::Value colorshade, core::Value font1,
                     core::Value font2, core::Value unit);

// The strings from..to written with at least two digits ("00", "07", "12").
std::vector<std::string> two_digit_labels(int from, int to);
// A label list value of the strings.
core::Value label_list(const std::vector<std::string>& strs);

// The rectangle as the input handles read it: x, y, w, h (dynamic) made whole with fix.
struct WholeRect {
  std::int64_t x, y, w, h;
  // Strictly inside on all four sides (by the whole parts of mx, my): the border is outside.
  bool contains(double mx, double my) const;
};
WholeRect whole_rect(Gui& gui, Widget& widget);

// Property readers of the kinds the wheels use.
double num(const core::Value& v, double fallback = 0.0);
double dyn_num(Gui& gui, Widget& widget, Prop p);
std::int64_t dyn_fix(Gui& gui, Widget& widget, Prop p);
core::PackedColor color_of(const core::Value& v, core::PackedColor fallback = core::White);
const assets::FontTable* font_of(const core::Value& v);

}  // namespace wheel

void glgui_numberwheel_draw(Gui& gui, Widget& widget);
bool glgui_numberwheel_input(Gui& gui, Widget& widget, int type, double mx, double my);

// x, y, w, h may be numbers or dynamic properties; icon and icon2 pictures (image_value) or
// false; colorshade a colour, a list of four or false.  steps: one list (list mode, unit 1),
// one step, or anything else (unit from the range).
TablePtr glgui_numberwheel(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                           core::Value vmin, core::Value vmax, core::Value icon,
                           core::Value coloricon, core::Value colorvalue, core::Value colorshade,
                           core::Value font1, core::Value font2, core::Value icon2,
                           std::vector<core::Value> steps = {});

}  // namespace gui

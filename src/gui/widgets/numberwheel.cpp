/*
 * Implements a wheel that shows the current value between its two neighbours, along with the
 * helpers in `wheel` for stepping, drawing and reading properties. Construction turns the limits
 * and steps into a start value, limits and a unit stored on the widget. Input records the press
 * and the drag speed; the next draw turns that speed into a change of the value, so dragging needs
 * draws between the motions. A release snaps the value to the unit, or steps it by one unit after
 * a tap at the side, and then calls the callback.
 */
#include "gui/widgets/numberwheel.h"

#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/events.h"
#include "core/floatstring.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/text.h"
#include "gui/values.h"

namespace gui {

namespace {

// `down` holds the value at the moment of the press, or false when nothing is pressed. `drag`
// holds the time of the last motion, `dragx` its position, and `dragv` a speed waiting for the
// next draw.
const Prop p_armcb("armcb"), p_valmin("valmin"), p_valmax("valmax"), p_vallist("vallist"),
    p_down("down"), p_drag("drag"), p_dragx("dragx"), p_dragv("dragv"), p_sprite("sprite"),
    p_sprite2("sprite2"), p_coloricon("coloricon"), p_colorvalue("colorvalue"),
    p_colorshade("colorshade"), p_bigfnt("bigfnt"), p_smlfnt("smlfnt"), p_unit("unit"),
    p_armcenter("armcenter"), p_armleft("armleft"), p_armright("armright");

// Half the wheel picture's width: the reach of the side bands.
constexpr double kBandReach = 89;
// Half the width of the centre band. With the middle at 160, the centre runs from 125 to 195, the
// left band from 71 to 125 and the right one from 195 to 249.
constexpr double kCentreBand = 35;

}  // namespace

// An input handle expects an event, but this call reports a finished change, so type and position
// are passed as zeros. The callback has to read the new value from the widget.
void call_widget_callback(const core::Value& callback, Gui& gui, Widget& widget) {
  call_input(callback, gui, widget, 0, 0, 0);
}

void call_composite_callback(const core::Value& callback, Gui& gui, Widget& composite) {
  call_draw(callback, gui, composite);
}

namespace wheel {

// A single list makes its items the values: the wheel's value is then an index from 0 to size - 1,
// and vmin and vmax are ignored. A single number is the unit and must not be 0, because snap
// divides by it. With no step, or with several, the unit comes from the range.
Steps construction_rule(const core::Value& vmin, const core::Value& vmax,
                        const std::vector<core::Value>& steps) {
  Steps s;
  if (steps.size() == 1 && steps[0].is_list()) {
    s.list_mode = true;
    s.unit = 1;
    s.vallist = steps[0];
    s.value = 0;
    s.valmin = 0;
    s.valmax = static_cast<std::int64_t>(steps[0].items().size()) - 1;
    return s;
  }
  if (steps.size() == 1) {
    s.unit = steps[0];
  } else {
    const double range = num(vmax) - num(vmin);
    // A range of 0 to 100 gives 1, 0 to 10 gives 0.5 and 0 to 1 gives 0.1.
    s.unit = range > 10.0 ? 1.0 : range > 1.0 ? 0.5 : 0.1;
  }
  s.value = vmin;
  s.valmin = vmin;
  s.valmax = vmax;
  return s;
}

// The grid is the multiples of unit counted from zero, not from the lower limit. With unit 0.5,
// 2.3 is 4.6 units, rounds to 5 and gives 2.5; with unit 1, 2.5 goes to 2 and 3.5 to 4.
double snap(double v, double unit) {
  return std::nearbyint(v / unit) * unit;  // the default rounding mode ties to even
}

core::Value slot_content(const core::Value& vallist, double v) {
  if (vallist.is_list()) {
    // A position outside the list shows nothing (rather than reading past its end).
    const auto& items = vallist.items();
    const std::int64_t i = core::fix(v);
    if (i < 0 || static_cast<std::size_t>(i) >= items.size()) return core::Value(false);
    return items[static_cast<std::size_t>(i)];
  }
  // Without a list the number itself is shown, as text.
  return core::Value(core::float_to_string(v, 1));
}

// Text without a font draws nothing, and neither does content that is not text or an image, such
// as the false that slot_content returns.
void draw_content(const core::Value& content, double x, double y, double w, double h,
                  const assets::FontTable* font, core::PackedColor color) {
  if (content.is_string()) {
    if (font) glgui_draw_text_center(x, y, w, h, content.as_string(), *font, color);
  } else if (auto img = as_image(content)) {
    glgui_draw_pixmap_center(x, y, w, h, *img, color);
  }
}

void fill(double x, double y, double w, double h, const core::Value& color) {
  if (auto c = as_color(color)) {
    glgui_draw_box(x, y, w, h, *c);
  } else if (color.is_list() && color.items().size() == 4) {
    // Exactly four entries are taken as one colour per corner, with white for an entry that is not
    // a colour. Any other value fills nothing.
    CornerColors cs{};
    for (std::size_t i = 0; i < 4; ++i) cs[i] = color_of(color.items()[i], core::White);
    glgui_draw_box(x, y, w, h, cs);
  }
}

// The colour has to be set first, since the texture call takes none.
void draw_image(double x, double y, const glcore::ImageDescriptor& image, core::PackedColor color) {
  glcore::glCoreColor(color);
  glcore::glCoreTextureDraw(x, y, image.width, image.height, image.texture, image.u1, image.v1,
                            image.u2, image.v2, 0.0);
}

// The widget joins g in the first step and gets its handles, limits and value afterwards, so g
// must not be drawn or fed events in between. s.unit is not stored here; the caller has to add it.
TablePtr add_stepped(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                     PropertyList after_callback, core::Value draw, core::Value input,
                     const Steps& s) {
  TablePtr widget = glgui_widget_add(g, {{prop::x, std::move(x)},
                                         {prop::y, std::move(y)},
                                         {prop::w, std::move(w)},
                                         {prop::h, std::move(h)},
                                         {prop::callback, false}});
  put_all(*widget, after_callback);
  put_all(*widget, {{prop::draw_handle, std::move(draw)},
                    {prop::input_handle, std::move(input)},
                    {prop::hidden, false},
                    {prop::value, s.value},
                    {p_valmin, s.valmin},
                    {p_valmax, s.valmax},
                    {p_vallist, s.vallist}});
  return widget;
}

void put_all(Widget& widget, PropertyList props) {
  for (const auto& [p, v] : props) widget.put(p, v);
}

// font1 is for the value in the middle and font2 for its neighbours.
void put_wheel_looks(Widget& widget, core::Value icon, core::Value icon2, core::Value coloricon,
                     core::Value colorvalue, core::Value colorshade, core::Value font1,
                     core::Value font2, core::Value unit) {
  put_all(widget, {{p_sprite, std::move(icon)},
                   {p_sprite2, std::move(icon2)},
                   {p_coloricon, std::move(coloricon)},
                   {p_colorvalue, std::move(colorvalue)},
                   {p_colorshade, std::move(colorshade)},
                   {p_bigfnt, std::move(font1)},
                   {p_smlfnt, std::move(font2)},
                   {p_unit, std::move(unit)},
                   {p_armcenter, false}});
}

// Both ends are included: 8 to 11 gives 08, 09, 10, 11, and from above to gives an empty vector.
// from should not be negative, since the zero goes in front of any number below 10.
std::vector<std::string> two_digit_labels(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back((i < 10 ? "0" : "") + std::to_string(i));
  return out;
}

core::Value label_list(const std::vector<std::string>& strs) {
  return core::Value::list(std::vector<core::Value>(strs.begin(), strs.end()));
}

// The edges do not count: with x 0 and w 10, whole positions 1 to 9 are inside. An empty rectangle
// contains nothing.
bool WholeRect::contains(double mx, double my) const {
  const std::int64_t fx = core::fix(mx), fy = core::fix(my);
  return fx > x && fx < x + w && fy > y && fy < y + h;
}

WholeRect whole_rect(Gui& gui, Widget& widget) {
  return {dyn_fix(gui, widget, prop::x), dyn_fix(gui, widget, prop::y),
          dyn_fix(gui, widget, prop::w), dyn_fix(gui, widget, prop::h)};
}

// Properties often hold false in place of a number; such values give the fallback.
double num(const core::Value& v, double fallback) {
  return v.is_number() ? v.as_number() : fallback;
}

double dyn_num(Gui& gui, Widget& widget, Prop p) {
  return num(glgui_widget_get_dyn(gui, widget, p));
}

std::int64_t dyn_fix(Gui& gui, Widget& widget, Prop p) {
  return core::fix(dyn_num(gui, widget, p));
}

core::PackedColor color_of(const core::Value& v, core::PackedColor fallback) {
  return as_color(v).value_or(fallback);
}

const assets::FontTable* font_of(const core::Value& v) {
  return as_font(v);
}

}  // namespace wheel

using namespace wheel;

// Draws the slots around the snapped value, shifted by how far the real value is from it, then
// applies a pending drag. That change shows at the next draw, as the slots are painted by then.
void glgui_numberwheel_draw(Gui& gui, Widget& widget) {
  const double x = dyn_num(gui, widget, prop::x), y = dyn_num(gui, widget, prop::y);
  const double w = dyn_num(gui, widget, prop::w), h = dyn_num(gui, widget, prop::h);
  const core::Value colorshade = glgui_widget_get_dyn(gui, widget, p_colorshade);
  const core::PackedColor colorvalue = color_of(glgui_widget_get_dyn(gui, widget, p_colorvalue));
  const core::PackedColor coloricon = color_of(glgui_widget_get_dyn(gui, widget, p_coloricon));
  const auto sprite = as_image(glgui_widget_get_dyn(gui, widget, p_sprite));
  const auto sprite2 = as_image(glgui_widget_get_dyn(gui, widget, p_sprite2));
  const auto* bigfnt = font_of(glgui_widget_get_dyn(gui, widget, p_bigfnt));
  const auto* smlfnt = font_of(glgui_widget_get_dyn(gui, widget, p_smlfnt));
  const core::Value vallist = widget.get(p_vallist);
  const double unit = num(widget.get(p_unit), 1.0);
  const double valmin = num(widget.get(p_valmin)), valmax = num(widget.get(p_valmax));
  const double val0 = num(widget.get(prop::value));
  const bool down = widget.flag(p_down);

  const double val = snap(val0, unit);
  const double valoffset = val - val0;
  // At a limit the neighbour is clamped to the value itself, and the tests below then leave its
  // slot empty.
  const double valprv = std::max(valmin, val - unit);
  const double valnxt = std::min(valmax, val + unit);

  fill(x, y, w, h, colorshade);
  if (sprite) draw_image(x + 10, y + (h - sprite->height) / 2, *sprite, coloricon);
  if (sprite2)
    draw_image(x + w - 10 - sprite2->width, y + (h - sprite2->height) / 2, *sprite2, core::White);

  const glcore::ImageDescriptor& wheelimg = glgui_numberwheel_img;
  const double wheelw = wheelimg.width, wheelh = wheelimg.height;
  const double wheelwthird = wheelw / 3.0;
  const double wheelx = x + (w - wheelw) / 2, wheely = y + (h - wheelh) / 2;
  // One unit is a third of the wheel. With a value of 4.7, unit 1 and a wheel 180 wide, val is 5
  // and the contents move 0.3 * 60 = 18 to the right.
  const double offsetx = (valoffset / unit) * wheelwthird;
  draw_image(wheelx, wheely, wheelimg, down ? core::White : core::LightGray);

  // Shifted slots reach past the wheel picture, so they are clipped to its face.
  glcore::glCoreClipPush(wheelx + 3, wheely, wheelx + wheelw - 5, wheely + wheelh);
  draw_content(slot_content(vallist, val), wheelx + offsetx, wheely, wheelw, wheelh, bigfnt,
               colorvalue);
  if (valprv != val) {
    draw_content(slot_content(vallist, valprv), wheelx + offsetx, wheely, wheelwthird, wheelh,
                 smlfnt, core::DimGrey);
    // A shift to the right uncovers the left edge, where the value two units down comes into view.
    // The shift to the left below mirrors this.
    if (offsetx > 0) {
      const double valprvprv = std::max(valmin, valprv - unit);
      if (valprvprv != valprv)
        draw_content(slot_content(vallist, valprvprv), wheelx - wheelwthird + offsetx, wheely,
                     wheelwthird, wheelh, smlfnt, core::DimGrey);
    }
  }
  if (valnxt != val) {
    draw_content(slot_content(vallist, valnxt), wheelx + 2 * wheelwthird + offsetx, wheely,
                 wheelwthird, wheelh, smlfnt, core::DimGrey);
    if (offsetx < 0) {
      const double valnxtnxt = std::min(valmax, valnxt + unit);
      if (valnxtnxt != valnxt)
        draw_content(slot_content(vallist, valnxtnxt), wheelx + wheelw + offsetx, wheely,
                     wheelwthird, wheelh, smlfnt, core::DimGrey);
    }
  }
  glcore::glCoreClipPop();

  // Each drag motion turns the wheel once, here, against the motion.
  const double value = num(widget.get(prop::value));
  // With a speed of 200 and unit 0.5 the value falls by 1. The speed is then zeroed, or each
  // further draw would turn the wheel again without a new motion.
  const double dragv = num(widget.get(p_dragv));
  if (widget.flag(p_drag) && std::fabs(dragv) > 1.0) {
    const double delta = -0.01 * dragv * unit;
    glgui_widget_set(gui, widget, prop::value, std::max(valmin, std::min(valmax, value + delta)));
    glgui_widget_set(gui, widget, p_dragv, 0.0);
  }
}

// The properties are read once at the top, so the tests and the result below use the state from
// before this event, even after it has been changed.
bool glgui_numberwheel_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const WholeRect rect = whole_rect(gui, widget);
  const double m = static_cast<double>(rect.x) + static_cast<double>(rect.w) / 2.0;
  const core::Value callback = widget.get(prop::callback);
  const core::Value value = widget.get(prop::value);
  const double valmin = num(widget.get(p_valmin)), valmax = num(widget.get(p_valmax));
  const double unit = num(widget.get(p_unit), 1.0);
  const core::Value down = widget.get(p_down);
  const core::Value drag = widget.get(p_drag);
  const bool armleft = widget.flag(p_armleft), armright = widget.flag(p_armright);

  const bool inside = rect.contains(mx, my);
  const bool centre = inside && std::fabs(mx - m) < kCentreBand;
  const bool left = inside && !centre && m - kBandReach < mx && mx < m;
  const bool right = inside && !centre && m < mx && mx < m + kBandReach;
  const bool pressed = down.truthy();

  auto set = [&](Prop p, core::Value v) { glgui_widget_set(gui, widget, p, std::move(v)); };
  auto clear_state = [&] {
    set(p_down, false);
    set(p_drag, false);
    set(p_armcenter, false);
    set(p_armleft, false);
    set(p_armright, false);
  };

  if (inside && type == core::EVENT_BUTTON1DOWN) {
    set(p_down, value);
    set(p_drag, false);
    set(p_armcenter, centre);
    set(p_armleft, left);
    set(p_armright, right);
  } else if (pressed && type == core::EVENT_MOTION) {
    // Two motions stamped with the same time give no measurable speed (not an infinite one).
    double dragv = 0.0;
    // The first motion after a press has no earlier one to measure from, so it only records its
    // time and position.
    if (drag.truthy()) {
      const double dt = core::now - num(drag);
      if (dt > 0) dragv = (mx - num(widget.get(p_dragx))) / dt;
    }
    set(p_dragv, dragv);
    set(p_dragx, mx);
    set(p_drag, core::now);
    set(p_armcb, false);
  } else if (pressed && type == core::EVENT_BUTTON1UP) {
    const double v = num(value);
    set(prop::value, snap(v, unit));
    // A side tap counts only if the press began in the same band and no drag has changed the value
    // since. With value 5 and unit 1, a tap on the left gives 4 and one on the right 6, within the
    // limits.
    const bool unchanged = num(down) == v;
    if (left && armleft && unchanged)
      set(prop::value, std::max(valmin, v - unit));
    else if (right && armright && unchanged)
      set(prop::value, std::min(valmax, v + unit));
    // Cleared before the callback runs, so the callback finds the wheel released. It is called
    // wherever the release happens, even if the value is the same.
    clear_state();
    call_widget_callback(callback, gui, widget);
  } else {
    // Any other event, such as a motion without a press or a press outside, drops the gesture.
    clear_state();
  }
  // A drag under way claims the event even outside the rectangle, including the release that ends
  // it.
  return inside || drag.truthy();
}

TablePtr glgui_numberwheel(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                           core::Value vmin, core::Value vmax, core::Value icon,
                           core::Value coloricon, core::Value colorvalue, core::Value colorshade,
                           core::Value font1, core::Value font2, core::Value icon2,
                           std::vector<core::Value> steps) {
  const Steps s = construction_rule(vmin, vmax, steps);
  TablePtr widget =
      add_stepped(g, std::move(x), std::move(y), std::move(w), std::move(h), {{p_armcb, false}},
                  draw_handle(glgui_numberwheel_draw), input_handle(glgui_numberwheel_input), s);
  put_all(*widget, {{p_down, false}, {p_drag, false}, {p_dragx, 0}, {p_dragv, 0}});
  // The unit goes in here because add_stepped leaves it out. Drawing and input take 1 when it is
  // missing, so a wheel with unit 0.5 would step by whole numbers.
  put_wheel_looks(*widget, std::move(icon), std::move(icon2), std::move(coloricon),
                  std::move(colorvalue), std::move(colorshade), std::move(font1), std::move(font2),
                  s.unit);
  put_all(*widget, {{p_armleft, false}, {p_armright, false}});
  return widget;
}

}  // namespace gui

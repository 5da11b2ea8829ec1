#include "gui/widgets/valuepicker.h"

#include <algorithm>
#include <array>

#include "core/app_state.h"
#include "core/events.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/numberwheel.h"

namespace gui {

namespace {

using namespace wheel;

const Prop p_valmin("valmin"), p_valmax("valmax"), p_vallist("vallist"), p_cycle("cycle"),
    p_colorarrows("colorarrows"), p_colorhighlight("colorhighlight"), p_colorvalue("colorvalue"),
    p_colorbg("colorbg"), p_fnt("fnt"), p_unit("unit"), p_armtop("armtop"),
    p_armbottom("armbottom"), p_armright("armright"), p_armleft("armleft"),
    p_activitytime("activitytime"), p_initialwait("initialwait"), p_topdown("topdown"),
    p_rightleft("rightleft"), p_scalearrows("scalearrows"), p_arrowhperc("arrowhperc"),
    p_arrowwspace("arrowwspace");

// The zone depth (and reach) of the arrows when they do not scale.
constexpr double kZone = 60;

// Which properties make a picker vertical or horizontal.
struct Axis {
  Prop inc, dec, reverse;
  double waittime, incrementtime;
};
const Axis& vertical() {
  static const Axis a{p_armtop, p_armbottom, p_topdown, glgui_verticalnumberwheel_waittime,
                      glgui_verticalnumberwheel_incrementtime};
  return a;
}
const Axis& horizontal() {
  static const Axis a{p_armright, p_armleft, p_rightleft, glgui_horizontalnumberwheel_waittime,
                      glgui_horizontalnumberwheel_incrementtime};
  return a;
}

struct Range {
  double value, valmin, valmax, s;
};
Range range_of(const Widget& widget, const Axis& axis) {
  const double unit = num(widget.get(p_unit), 1.0);
  return {num(widget.get(prop::value)), num(widget.get(p_valmin)), num(widget.get(p_valmax)),
          widget.flag(axis.reverse) ? -unit : unit};
}

// One step up (increment) or down, wrapping at the ends with cycle; stores the value.
void step(Gui& gui, Widget& widget, const Axis& axis, bool increment) {
  const Range r = range_of(widget, axis);
  const double next = increment ? std::min(r.valmax, std::max(r.valmin, r.value + r.s))
                                : std::max(r.valmin, std::min(r.valmax, r.value - r.s));
  double v = next;
  if (widget.flag(p_cycle) && next == r.value) v = r.value == r.valmin ? r.valmax : r.valmin;
  glgui_widget_set(gui, widget, prop::value, v);
}

void triangle(double cx, double cy, const std::array<glcore::PolygonPoint, 3>& pts,
              core::PackedColor color) {
  glcore::glCoreColor(color);
  glcore::glCoreTexturePolygonDraw(cx, cy, pts, textures::glgui_arrow, 0.0);
}

// The label and the auto-repeat, common to both pickers.
void draw_label_and_repeat(Gui& gui, Widget& widget, const Axis& axis, double x, double y, double w,
                           double h) {
  const Range r = range_of(widget, axis);
  const core::Value label = slot_content(widget.get(p_vallist), r.value);
  const core::PackedColor colorvalue = color_of(glgui_widget_get_dyn(gui, widget, p_colorvalue));
  draw_content(label, x, y, w, h, font_of(glgui_widget_get_dyn(gui, widget, p_fnt)), colorvalue);

  const core::Value activity = widget.get(p_activitytime);
  if (!activity.truthy()) return;
  const double elapsed = core::now - num(activity);
  const bool initialwait = widget.flag(p_initialwait);
  bool stepping = false;
  if (initialwait && elapsed > axis.waittime) {
    glgui_widget_set(gui, widget, p_initialwait, false);
    glgui_widget_set(gui, widget, p_activitytime, core::now);
    stepping = true;
  } else if (!initialwait && elapsed > axis.incrementtime) {
    glgui_widget_set(gui, widget, p_activitytime, core::now);
    stepping = true;
  }
  if (!stepping) return;
  if (widget.flag(axis.inc))
    step(gui, widget, axis, true);
  else if (widget.flag(axis.dec))
    step(gui, widget, axis, false);
}

bool picker_input(Gui& gui, Widget& widget, const Axis& axis, int type, bool loc_inc, bool loc_dec,
                  bool inside) {
  auto set = [&](Prop p, core::Value v) { glgui_widget_set(gui, widget, p, std::move(v)); };
  if (inside && type == core::EVENT_BUTTON1DOWN) {
    set(axis.inc, loc_inc);
    set(axis.dec, loc_dec);
    set(p_activitytime, core::now);
    set(p_initialwait, true);
    return inside;
  }
  if (inside && type == core::EVENT_MOTION) return inside;
  const bool armed_inc = widget.flag(axis.inc), armed_dec = widget.flag(axis.dec);
  const bool waiting = widget.flag(p_initialwait);
  const bool release = type == core::EVENT_BUTTON1UP;
  if (inside && armed_inc && release && waiting) {
    step(gui, widget, axis, true);
    call_widget_callback(widget.get(prop::callback), gui, widget);
  } else if (inside && armed_dec && release && waiting) {
    step(gui, widget, axis, false);
    call_widget_callback(widget.get(prop::callback), gui, widget);
  } else if ((armed_inc || armed_dec) && widget.flag(p_activitytime) && !waiting) {
    call_widget_callback(widget.get(prop::callback), gui, widget);
  }
  set(axis.inc, false);
  set(axis.dec, false);
  set(p_activitytime, false);
  set(p_initialwait, false);
  return inside;
}

// The constructor arguments both pickers take.
struct PickerArgs {
  core::Value x, y, w, h, vmin, vmax, colorarrows, colorhighlight, colorvalue, colorbg, font;
  std::vector<core::Value> steps;
};

// Adds a picker with its properties in order; arrow_shape comes after `colorarrows`.  The
// vertical picker puts `scalearrows` after the rest.
TablePtr add_picker(Gui& g, const Axis& axis, PickerArgs a, core::Value draw, core::Value input,
                    PropertyList arrow_shape) {
  const Steps s = construction_rule(a.vmin, a.vmax, a.steps);
  TablePtr picker = add_stepped(g, std::move(a.x), std::move(a.y), std::move(a.w), std::move(a.h),
                                {}, std::move(draw), std::move(input), s);
  put_all(*picker, {{p_cycle, false}, {p_colorarrows, std::move(a.colorarrows)}});
  put_all(*picker, arrow_shape);
  put_all(*picker, {{p_colorhighlight, std::move(a.colorhighlight)},
                    {p_colorvalue, std::move(a.colorvalue)},
                    {p_colorbg, std::move(a.colorbg)},
                    {p_fnt, std::move(a.font)},
                    {p_unit, s.unit},
                    {axis.inc, false},
                    {axis.dec, false},
                    {p_activitytime, false},
                    {p_initialwait, false},
                    {axis.reverse, false}});
  return picker;
}

// What both draw handles read first; the background is filled when it is read.  An arrow is
// hidden where its step would leave the value as it is, unless the picker wraps.
struct Frame {
  double x, y, w, h;
  core::Value colorhighlight;
  core::PackedColor colorarrows;
  bool show_decrement, show_increment;
};
Frame draw_frame(Gui& gui, Widget& widget, const Axis& axis) {
  Frame f{};
  f.x = dyn_num(gui, widget, prop::x);
  f.y = dyn_num(gui, widget, prop::y);
  f.w = dyn_num(gui, widget, prop::w);
  f.h = dyn_num(gui, widget, prop::h);
  const core::Value colorbg = glgui_widget_get_dyn(gui, widget, p_colorbg);
  f.colorhighlight = glgui_widget_get_dyn(gui, widget, p_colorhighlight);
  f.colorarrows = color_of(glgui_widget_get_dyn(gui, widget, p_colorarrows));
  const bool cycle = glgui_widget_get_dyn(gui, widget, p_cycle).truthy();
  const Range r = range_of(widget, axis);
  const double valprv = std::min(r.valmax, std::max(r.valmin, r.value - r.s));
  const double valnxt = std::max(r.valmin, std::min(r.valmax, r.value + r.s));
  f.show_decrement = !(r.value == valprv && !cycle);
  f.show_increment = !(r.value == valnxt && !cycle);
  fill(f.x, f.y, f.w, f.h, colorbg);
  return f;
}

}  // namespace

void glgui_verticalvaluepicker_draw(Gui& gui, Widget& widget) {
  const Axis& axis = vertical();
  const Frame f = draw_frame(gui, widget, axis);
  const double x = f.x, y = f.y, w = f.w, h = f.h;
  const bool scale = widget.flag(p_scalearrows);
  const double aw = scale ? w / 2 : w / 3, aw2 = aw / 2;
  const double ah = scale ? h / 5 : 20.0, ah2 = ah / 2;
  const double ax1 = x + (scale ? aw2 : aw), cx = ax1 + aw2, ax2 = ax1 + aw;
  const double e = scale ? ah / 3 : 15.0;
  const double a1y1 = y + e, c1y = a1y1 + ah2, a1y2 = a1y1 + ah;
  const double a2y1 = (y + h) - e - ah, c2y = a2y1 + ah2, a2y2 = a2y1 + ah;
  if (f.show_decrement) {
    if (widget.flag(p_armbottom)) fill(x, y, w, scale ? h / 3 : ah + 25.0, f.colorhighlight);
    triangle(cx, c1y, {{{ax1, a1y2, 0, 1}, {ax2, a1y2, 1, 1}, {cx, a1y1, 0.5, 0}}}, f.colorarrows);
  }
  if (f.show_increment) {
    if (widget.flag(p_armtop)) {
      if (scale)
        fill(x, y + 2 * (h / 3), w, h / 3, f.colorhighlight);
      else
        fill(x, a2y1 - 10.0, w, ah + 25.0, f.colorhighlight);
    }
    triangle(cx, c2y, {{{ax1, a2y1, 0, 0}, {cx, a2y2, 0.5, 1}, {ax2, a2y1, 1, 0}}}, f.colorarrows);
  }
  draw_label_and_repeat(gui, widget, axis, x, y, w, h);
}

bool glgui_verticalvaluepicker_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const WholeRect rect = whole_rect(gui, widget);
  const bool inside = rect.contains(mx, my);
  const double zone = widget.flag(p_scalearrows) ? static_cast<double>(rect.h) / 3.0 : kZone;
  const bool loc_top = inside && my > static_cast<double>(rect.y + rect.h) - zone;
  const bool loc_bottom = inside && my < static_cast<double>(rect.y) + zone;
  return picker_input(gui, widget, vertical(), type, loc_top, loc_bottom, inside);
}

void glgui_horizontalvaluepicker_draw(Gui& gui, Widget& widget) {
  const Axis& axis = horizontal();
  const Frame f = draw_frame(gui, widget, axis);
  const double x = f.x, y = f.y, w = f.w, h = f.h;
  const double arrowhperc = num(widget.get(p_arrowhperc), 0.33);
  const double arrowwspace = num(widget.get(p_arrowwspace), 15.0);
  const double ah = h * arrowhperc, ah2 = ah / 2;
  const double aw = 35.0 - arrowwspace, aw2 = aw / 2;
  const double ay1 = y + (h - ah) / 2.0, cy = ay1 + ah2, ay2 = ay1 + ah;
  const double a1x1 = x + arrowwspace, c1x = a1x1 + aw2, a1x2 = a1x1 + aw;
  const double a2x1 = (x + w) - arrowwspace - aw, c2x = a2x1 + aw2, a2x2 = a2x1 + aw;
  if (f.show_decrement) {
    if (widget.flag(p_armleft)) fill(x, y, 45.0, h, f.colorhighlight);
    triangle(c1x, cy, {{{a1x2, ay1, 0, 1}, {a1x2, ay2, 1, 1}, {a1x1, cy, 0.5, 0}}}, f.colorarrows);
  }
  if (f.show_increment) {
    if (widget.flag(p_armright)) fill(a2x1 - 10.0, y, 45.0, h, f.colorhighlight);
    triangle(c2x, cy, {{{a2x1, ay1, 0, 0}, {a2x2, cy, 0.5, 1}, {a2x1, ay2, 1, 0}}}, f.colorarrows);
  }
  draw_label_and_repeat(gui, widget, axis, x, y, w, h);
}

bool glgui_horizontalvaluepicker_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const WholeRect rect = whole_rect(gui, widget);
  const bool inside = rect.contains(mx, my);
  const bool loc_right = inside && mx > static_cast<double>(rect.x + rect.w) - kZone;
  const bool loc_left = inside && mx < static_cast<double>(rect.x) + kZone;
  return picker_input(gui, widget, horizontal(), type, loc_right, loc_left, inside);
}

TablePtr glgui_verticalvaluepicker(Gui& g, core::Value x, core::Value y, core::Value w,
                                   core::Value h, core::Value vmin, core::Value vmax,
                                   core::Value colorarrows, core::Value colorhighlight,
                                   core::Value colorvalue, core::Value colorbg, core::Value font,
                                   std::vector<core::Value> steps) {
  TablePtr picker =
      add_picker(g, vertical(),
                 {std::move(x), std::move(y), std::move(w), std::move(h), std::move(vmin),
                  std::move(vmax), std::move(colorarrows), std::move(colorhighlight),
                  std::move(colorvalue), std::move(colorbg), std::move(font), std::move(steps)},
                 draw_handle(glgui_verticalvaluepicker_draw),
                 input_handle(glgui_verticalvaluepicker_input), {});
  picker->put(p_scalearrows, false);
  return picker;
}

TablePtr glgui_horizontalvaluepicker(Gui& g, core::Value x, core::Value y, core::Value w,
                                     core::Value h, core::Value vmin, core::Value vmax,
                                     core::Value colorarrows, core::Value colorhighlight,
                                     core::Value colorvalue, core::Value colorbg, core::Value font,
                                     std::vector<core::Value> steps) {
  return add_picker(g, horizontal(),
                    {std::move(x), std::move(y), std::move(w), std::move(h), std::move(vmin),
                     std::move(vmax), std::move(colorarrows), std::move(colorhighlight),
                     std::move(colorvalue), std::move(colorbg), std::move(font), std::move(steps)},
                    draw_handle(glgui_horizontalvaluepicker_draw),
                    input_handle(glgui_horizontalvaluepicker_input),
                    {{p_arrowhperc, 0.33}, {p_arrowwspace, 15.0}});
}

}  // namespace gui

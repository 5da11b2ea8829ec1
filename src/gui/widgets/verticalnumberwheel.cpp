#include "gui/widgets/verticalnumberwheel.h"

#include <algorithm>
#include <cmath>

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

const Prop p_armcb("armcb"), p_valmin("valmin"), p_valmax("valmax"), p_vallist("vallist"),
    p_down("down"), p_drag("drag"), p_dragy("dragy"), p_dragv("dragv"), p_oldys("oldys"),
    p_fsty("fsty"), p_cycle("cycle"), p_sprite("sprite"), p_sprite2("sprite2"),
    p_coloricon("coloricon"), p_colorvalue("colorvalue"), p_colorshade("colorshade"),
    p_bigfnt("bigfnt"), p_smlfnt("smlfnt"), p_unit("unit"), p_armcenter("armcenter"),
    p_armtop("armtop"), p_armbottom("armbottom"), p_topdown("topdown");

constexpr double kWheelH = glgui_verticalnumberwheel_height;
constexpr double kHalfWheel = 70;
constexpr double kCentreBand = 27;
constexpr double kDeadZone = 5;

double clamp(double v, double lo, double hi) {
  return std::max(lo, std::min(hi, v));
}

// Wrap-around of a raw new value in cycle mode; unit is the stored step, u the effective one.
double wrap(double n, double valmin, double valmax, double unit, double u, bool cycle) {
  if (!cycle) return n;
  const double hunit = std::fabs(u / 2.0);
  if (n < valmin - hunit) return (valmax - (valmin - n)) + unit;
  if (n > valmax + hunit) return (valmin + (n - valmax - 1)) - unit;
  return n;
}

}  // namespace

double glgui_verticalnumberwheel_calc_texture_width(double width) {
  if (width <= 1) return width;
  double p = 1;
  while (p < width) p *= 2;
  return width / p;
}

void glgui_verticalnumberwheel_draw(Gui& gui, Widget& widget) {
  const double x = dyn_num(gui, widget, prop::x), y = dyn_num(gui, widget, prop::y);
  const double w = dyn_num(gui, widget, prop::w), h = dyn_num(gui, widget, prop::h);
  const core::Value colorshade = glgui_widget_get_dyn(gui, widget, p_colorshade);
  const core::PackedColor colorvalue = color_of(glgui_widget_get_dyn(gui, widget, p_colorvalue));
  const core::PackedColor coloricon = color_of(glgui_widget_get_dyn(gui, widget, p_coloricon));
  const auto sprite = as_image(glgui_widget_get_dyn(gui, widget, p_sprite));
  const auto sprite2 = as_image(glgui_widget_get_dyn(gui, widget, p_sprite2));
  const auto* bigfnt = font_of(glgui_widget_get_dyn(gui, widget, p_bigfnt));
  const auto* smlfnt = font_of(glgui_widget_get_dyn(gui, widget, p_smlfnt));
  const bool cycle = glgui_widget_get_dyn(gui, widget, p_cycle).truthy();
  const core::Value vallist = widget.get(p_vallist);
  const double unit = num(widget.get(p_unit), 1.0);
  const bool topdown = widget.flag(p_topdown);
  const double u = topdown ? -unit : unit;
  const double valmin = num(widget.get(p_valmin)), valmax = num(widget.get(p_valmax));
  const double val0 = num(widget.get(prop::value));
  const bool down = widget.flag(p_down);

  const double val = clamp(snap(val0, u), valmin, valmax);
  const double valoffset = val - val0;
  double valprv = clamp(val - u, valmin, valmax);
  double valnxt = clamp(val + u, valmin, valmax);

  fill(x, y, w, h, colorshade);
  if (sprite) draw_image(x + (w - sprite->width) / 2, y + 10, *sprite, coloricon);
  if (sprite2)
    draw_image(x + (w - sprite2->width) / 2, y + h - 10 - sprite2->height, *sprite2, core::White);

  const double third = kWheelH / 3.0;
  const double wheelw = w - 4, wheelx = x + 2, wheely = y + (h - kWheelH) / 2;
  const double offsety = (valoffset / u) * third;
  const double wheeltleft = glgui_verticalnumberwheel_calc_texture_width(wheelw);
  glcore::glCoreColor(down ? core::White : core::LightGray);
  glcore::glCoreTextureDraw(wheelx, wheely, wheelw, kWheelH, glgui_verticalnumberwheel_raw, 0.0,
                            1.0, wheeltleft, glgui_verticalnumberwheel_ttop, 0.0);

  glcore::glCoreClipPush(wheelx, wheely, wheelx + wheelw, wheely + kWheelH);
  draw_content(slot_content(vallist, val), wheelx, wheely + offsety, wheelw, kWheelH, bigfnt,
               colorvalue);
  // With cycle, the end reached by stepping back shows the other end beyond it.
  const double back_end = topdown ? valmin : valmax;
  const double on_end = topdown ? valmax : valmin;
  if (cycle && valprv == val) valprv = back_end;
  if (valprv != val) {
    draw_content(slot_content(vallist, valprv), wheelx, wheely + offsety, wheelw, third, smlfnt,
                 core::DimGrey);
    if (offsety > 0) {
      double valprvprv = clamp(valprv - u, valmin, valmax);
      if (cycle && valprvprv == valprv) valprvprv = back_end;
      if (valprvprv != valprv)
        draw_content(slot_content(vallist, valprvprv), wheelx, wheely - third + offsety, wheelw,
                     third, smlfnt, core::DimGrey);
    }
  }
  if (cycle && valnxt == val) valnxt = on_end;
  if (valnxt != val) {
    draw_content(slot_content(vallist, valnxt), wheelx, wheely + 2 * third + offsety, wheelw, third,
                 smlfnt, core::DimGrey);
    if (offsety < 0) {
      double valnxtnxt = clamp(valnxt + u, valmin, valmax);
      if (cycle && valnxtnxt == valnxt) valnxtnxt = on_end;
      if (valnxtnxt != valnxt)
        draw_content(slot_content(vallist, valnxtnxt), wheelx, wheely + kWheelH + offsety, wheelw,
                     third, smlfnt, core::DimGrey);
    }
  }
  glcore::glCoreClipPop();

  // Coasting after a flick: advance by the time since the previous step, slowing down.
  const double dragv = num(widget.get(p_dragv));
  const core::Value drag = widget.get(p_drag);
  if (!(std::fabs(dragv) > 1.0 && drag.truthy())) return;
  const double timediff = core::now - num(drag);
  const double deltay = dragv * timediff;
  const double hunit = std::fabs(u / 2.0);
  const double newval0 = val0 + (deltay / (h / 3.0)) * (-u);
  const double newval = wrap(newval0, valmin, valmax, unit, u, cycle);
  const double newv = dragv > 0.0 ? std::max(dragv - timediff * 100.0, 0.0)
                                  : std::min(dragv + timediff * 100.0, 0.0);
  const core::Value callback = widget.get(prop::callback);
  auto set = [&](Prop p, core::Value v) { glgui_widget_set(gui, widget, p, std::move(v)); };
  if (std::fabs(newv) < 1.0) {
    set(p_drag, false);
    set(prop::value, snap(clamp(newval, valmin, valmax), u));
    set(p_dragv, 0);
    call_widget_callback(callback, gui, widget);
    return;
  }
  set(p_drag, core::now);
  if (cycle) {
    set(prop::value, clamp(newval, valmin - hunit, valmax + hunit));
    set(p_dragv, newv);
    return;
  }
  const double held = clamp(newval, valmin, valmax);
  set(prop::value, held);
  if (held == valmin || held == valmax) {
    set(p_drag, false);
    set(p_dragv, 0);
    call_widget_callback(callback, gui, widget);
  } else {
    set(p_dragv, newv);
  }
}

bool glgui_verticalnumberwheel_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  const WholeRect rect = whole_rect(gui, widget);
  const std::int64_t h = rect.h;
  const double m = static_cast<double>(rect.y) + static_cast<double>(h) / 2.0;
  const core::Value callback = widget.get(prop::callback);
  const bool cycle = widget.flag(p_cycle);
  const double value = num(widget.get(prop::value));
  const double valmin = num(widget.get(p_valmin)), valmax = num(widget.get(p_valmax));
  const double unit = num(widget.get(p_unit), 1.0);
  const double u = widget.flag(p_topdown) ? -1 * unit : unit;
  const core::Value down = widget.get(p_down);
  const core::Value drag = widget.get(p_drag);
  const core::Value oldys = widget.get(p_oldys);
  const std::int64_t fsty = core::fix(num(widget.get(p_fsty)));
  const bool armtop = widget.flag(p_armtop), armbottom = widget.flag(p_armbottom);

  const std::int64_t fy = core::fix(my);
  const bool inside = rect.contains(mx, my);
  const bool centre = inside && std::fabs(my - m) < kCentreBand;
  const bool topband = inside && !centre && m - kHalfWheel < my && my < m;
  const bool bottomband = inside && !centre && m < my && my < m + kHalfWheel;
  const double hunit = std::fabs(u / 2.0);
  auto clampsnap = [&](double v) { return clamp(snap(v, u), valmin, valmax); };
  auto oldy = [&](std::size_t i) {
    return oldys.is_list() && oldys.items().size() > i ? num(oldys.items()[i]) : 0.0;
  };
  auto set = [&](Prop p, core::Value v) { glgui_widget_set(gui, widget, p, std::move(v)); };

  if (inside && type == core::EVENT_BUTTON1DOWN) {
    set(p_down, value);
    set(p_oldys, core::Value::list({my, 0, 0}));
    set(p_fsty, my);
    set(p_drag, false);
    if (widget.get(p_dragv).truthy()) {
      set(p_dragv, 0);
      set(prop::value, clampsnap(value));
    }
    set(p_armcenter, centre);
    set(p_armtop, topband);
    set(p_armbottom, bottomband);
  } else if (down.truthy() && type == core::EVENT_MOTION) {
    if (static_cast<double>(std::llabs(fy - fsty)) > kDeadZone) {
      const double deltay = static_cast<double>(fy - core::fix(oldy(0)));
      const double newval0 = value + (deltay / (static_cast<double>(h) / 3.0)) * (-u);
      const double newval = wrap(newval0, valmin, valmax, unit, u, cycle);
      set(prop::value,
          cycle ? clamp(newval, valmin - hunit, valmax + hunit) : clamp(newval, valmin, valmax));
      set(p_oldys, core::Value::list({my, oldy(0), oldy(1)}));
      if (!drag.truthy()) set(p_drag, core::now);
    }
  } else if (down.truthy() && type == core::EVENT_BUTTON1UP) {
    if (drag.truthy()) {
      const double y3 = oldy(0), y2 = oldy(1), y1 = oldy(2);
      const double recentdeltay = (y3 - y2) + (y2 - y1);
      // A release stamped with the time the drag began gives no measurable speed (not an
      // infinite one), so no flick.
      const double dt = core::now - num(drag);
      const double speed = dt > 0 ? (my - static_cast<double>(fsty)) / dt : 0.0;
      if (std::fabs(speed) > 100.0 && std::fabs(recentdeltay) > 8.0) {
        set(p_dragv, clamp(speed, -300.0, 300.0));
        set(p_drag, core::now);
      } else {
        set(p_drag, false);
        set(prop::value, clampsnap(num(widget.get(prop::value))));
      }
    } else {
      set(p_drag, false);
      set(prop::value, clampsnap(num(widget.get(prop::value))));
    }
    const bool unchanged = num(down) == value;
    auto wrapped = [&](double step) {
      if (cycle && step == value) return value == valmin ? valmax : valmin;
      return step;
    };
    if (topband && armtop && unchanged)
      set(prop::value, wrapped(clamp(value - u, valmin, valmax)));
    else if (bottomband && armbottom && unchanged)
      set(prop::value, wrapped(clamp(value + u, valmin, valmax)));
    set(p_down, false);
    set(p_armcenter, false);
    set(p_armtop, false);
    set(p_armbottom, false);
    if (!widget.flag(p_drag)) call_widget_callback(callback, gui, widget);
  } else {
    set(p_down, false);
    set(p_armcenter, false);
    set(p_armtop, false);
    set(p_armbottom, false);
  }
  return inside || drag.truthy();
}

TablePtr glgui_verticalnumberwheel(Gui& g, core::Value x, core::Value y, core::Value w,
                                   core::Value h, core::Value vmin, core::Value vmax,
                                   core::Value icon, core::Value coloricon, core::Value colorvalue,
                                   core::Value colorshade, core::Value font1, core::Value font2,
                                   core::Value icon2, std::vector<core::Value> steps) {
  const Steps s = construction_rule(vmin, vmax, steps);
  TablePtr widget = add_stepped(g, std::move(x), std::move(y), std::move(w), std::move(h),
                                {{p_armcb, false}}, draw_handle(glgui_verticalnumberwheel_draw),
                                input_handle(glgui_verticalnumberwheel_input), s);
  put_all(*widget, {{p_down, false},
                    {p_drag, false},
                    {p_dragy, 0},
                    {p_dragv, 0},
                    {p_oldys, core::Value::list({0, 0, 0})},
                    {p_fsty, 0},
                    {p_cycle, false}});
  put_wheel_looks(*widget, std::move(icon), std::move(icon2), std::move(coloricon),
                  std::move(colorvalue), std::move(colorshade), std::move(font1), std::move(font2),
                  s.unit);
  put_all(*widget, {{p_armtop, false}, {p_armbottom, false}, {p_topdown, false}});
  return widget;
}

}  // namespace gui

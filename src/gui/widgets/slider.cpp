/*
 * Draws a slider and turns pointer events into its value, with the widget's properties as the only
 * link between the two. Drawing lays out the bar between icons, value text and margins, then
 * stores where the bar and handle ended up and how much value one pixel is worth. Input works from
 * those stored numbers, so a change of layout reaches it with the next frame. A press stores a
 * starting value and pointer position, motion is computed from that pair, and the release drops it
 * and calls the callback.
 */
#include "gui/widgets/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/events.h"
#include "core/floatstring.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/text.h"
#include "gui/values.h"
#include "gui/widgets/list.h"
#include "gui/widgets/scroll_chart_common.h"

namespace gui {

namespace {

struct Names {
  // `downval` doubles as the drag flag: it is a number while a drag is under way, and absent or
  // false otherwise.
  Prop valmin{"valmin"}, valmax{"valmax"}, down{"down"}, drag{"drag"}, dragx{"dragx"},
      dragv{"dragv"}, sprite{"sprite"}, sprite2{"sprite2"}, coloricon{"coloricon"},
      coloricon2{"coloricon2"}, colorvalue{"colorvalue"}, colorhandle{"colorhandle"},
      handleimg{"handleimg"}, colorbarleft{"colorbarleft"}, colorbarright{"colorbarright"},
      showvalue{"showvalue"}, showlabels{"showlabels"}, showticks{"showticks"}, valfnt{"valfnt"},
      labelfnt{"labelfnt"}, unit{"unit"}, barh{"barh"}, barrounded{"barrounded"},
      handlew{"handlew"}, handleh{"handleh"}, handlex{"handlex"}, handley{"handley"}, barx{"barx"},
      bary{"bary"}, barw{"barw"}, scale{"scale"}, xmin{"xmin"}, xrange{"xrange"}, downx{"downx"},
      downval{"downval"};
};
const Names& names() {
  return scroll_chart::interned<Names>();
}

using scroll_chart::dyn;
using scroll_chart::number;
// None is stored as false, which the draw handle reads back as no image.
core::Value opt_image(const std::optional<glcore::ImageDescriptor>& img) {
  return img ? image_value(*img) : core::Value(false);
}
core::Value opt_color(const std::optional<core::PackedColor>& c) {
  return c ? color_value(*c) : core::Value(false);
}
core::Value opt_font(const assets::FontTable* f) {
  return f ? font_value(*f) : core::Value(false);
}

// Nearest multiple of unit, ties to even; a step of 0 or less leaves v as it is.
double snap(double v, double unit) {
  // Multiples are counted from zero, not from the slider's minimum: with a unit of 0.5, 2.3 gives
  // 0.5 * 5 = 2.5 and the tie 2.25 gives 0.5 * 4 = 2.0.
  return unit > 0 ? unit * std::nearbyint(v / unit) : v;
}

std::string value_text(double v) {
  return core::float_to_string(v, 1);
}

void draw_image(double x, double y, const glcore::ImageDescriptor& img, core::PackedColor c) {
  glcore::glCoreColor(c);
  glcore::glCoreTextureDraw(x, y, img.width, img.height, img.texture, img.u1, img.v1, img.u2,
                            img.v2, 0.0);
}

}  // namespace

TablePtr glgui_slider(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                      double vmin, double vmax, std::optional<glcore::ImageDescriptor> icon,
                      std::optional<core::PackedColor> coloricon, core::PackedColor colorvalue,
                      core::PackedColor colorhandle, std::optional<core::PackedColor> bgcolor,
                      const assets::FontTable* font1, const assets::FontTable* font2,
                      std::optional<glcore::ImageDescriptor> icon2,
                      std::optional<core::PackedColor> coloricon2, std::optional<double> unit_arg) {
  const Names& n = names();
  const double range = vmax - vmin;
  // The limits themselves fall to the finer step: a range of exactly 10 gets 0.5, and one of
  // exactly 1 gets 0.1.
  const double unit = unit_arg ? *unit_arg : range > 10 ? 1.0 : range > 1 ? 0.5 : 0.1;
  // The handle and bar positions are zeros until the first draw fills them in. Both halves of the
  // bar start as copies of colorvalue, so a later change of `colorvalue` alone does not recolour
  // them.
  return glgui_widget_add(g, {{prop::x, std::move(x)},
                              {prop::y, std::move(y)},
                              {prop::w, std::move(w)},
                              {prop::h, std::move(h)},
                              {prop::callback, false},
                              {prop::draw_handle, draw_handle(glgui_slider_draw)},
                              {prop::input_handle, input_handle(glgui_slider_input)},
                              {prop::hidden, false},
                              {prop::value, vmin},
                              {n.valmin, vmin},
                              {n.valmax, vmax},
                              {n.down, false},
                              {n.drag, false},
                              {n.dragx, 0},
                              {n.dragv, 0},
                              {n.sprite, opt_image(icon)},
                              {n.sprite2, opt_image(icon2)},
                              {n.coloricon, opt_color(coloricon)},
                              {n.coloricon2, opt_color(coloricon2)},
                              {n.colorvalue, color_value(colorvalue)},
                              {n.colorhandle, color_value(colorhandle)},
                              {n.handleimg, false},
                              {n.colorbarleft, color_value(colorvalue)},
                              {n.colorbarright, color_value(colorvalue)},
                              {n.showvalue, false},
                              {n.showlabels, true},
                              {n.showticks, true},
                              {prop::bgcolor, opt_color(bgcolor)},
                              {n.valfnt, opt_font(font1)},
                              {n.labelfnt, opt_font(font2)},
                              {n.unit, unit},
                              {n.barh, 6},
                              {n.barrounded, false},
                              {n.handlew, 8},
                              {n.handleh, 20},
                              {n.handlex, 0},
                              {n.handley, 0},
                              {n.barx, 0},
                              {n.bary, 0},
                              {n.barw, 0},
                              {n.scale, 1.0},
                              {n.xmin, 0},
                              {n.xrange, 0}});
}

// Works inward: x and w start as the whole widget and shrink as each piece takes its room, so the
// order of the steps is the layout. Snapping here is for display only; the stored value is not
// touched.
void glgui_slider_draw(Gui& g, Widget& wgt) {
  const Names& nm = names();
  double x = dyn(g, wgt, prop::x);
  const double y = dyn(g, wgt, prop::y);
  double w = dyn(g, wgt, prop::w);
  const double h = dyn(g, wgt, prop::h);
  const double valmin = wgt.number(nm.valmin), valmax = wgt.number(nm.valmax);
  const double unit = wgt.number(nm.unit, 1.0);
  const double handlew = wgt.number(nm.handlew), handleh = wgt.number(nm.handleh);
  const double barh = wgt.number(nm.barh);
  const double halfhandlew = handlew / 2;
  const double v = snap(wgt.number(prop::value), unit);
  const core::PackedColor colorvalue = widget_color(wgt, nm.colorvalue, core::White);
  const core::PackedColor colorhandle = widget_color(wgt, nm.colorhandle, core::White);
  const assets::FontTable* valfnt = widget_font(wgt, nm.valfnt);
  const assets::FontTable* labelfnt = widget_font(wgt, nm.labelfnt);

  if (auto bg = as_color(wgt.get(prop::bgcolor))) glgui_draw_box(x, y, w, h, *bg);
  // The room for the value text is given up even when there is no font to draw it with.
  if (wgt.flag(nm.showvalue)) {
    if (valfnt) {
      glgui_draw_text_center(x + w - glgui_slider_vw, y, glgui_slider_vw, h, value_text(v), *valfnt,
                             colorvalue);
    }
    w -= 2 + glgui_slider_vw;
  }
  if (auto icon = widget_image(wgt, nm.sprite2)) {
    draw_image(x + w - 5 - icon->width, y + (h - icon->height) / 2, *icon,
               widget_color(wgt, nm.coloricon2, core::White));
    w -= icon->width + 12;
  }
  // Half a handle plus 3 is kept free at both ends, here on the left and further down on the
  // right, so a handle centred on either end of the bar stays within the widget. With w 200,
  // handlew 8 and no icons or value text, the bar starts at x + 7 and is 186 wide.
  x += 3 + halfhandlew;
  w -= 3 + halfhandlew;
  if (auto icon = widget_image(wgt, nm.sprite)) {
    draw_image(x, y + (h - icon->height) / 2, *icon, widget_color(wgt, nm.coloricon, core::White));
    // The width loses 5 more than the start gains: a 20 wide icon moves the bar's left end by 27
    // and shortens it by 32.
    x += icon->width + 7;
    w -= icon->width + 12;
  }
  w -= 3 + halfhandlew;

  glgui_widget_set(g, wgt, nm.xmin, x);
  glgui_widget_set(g, wgt, nm.xrange, w);
  // A bar of no width cannot move the value; a zero range puts the handle at the left end.
  glgui_widget_set(g, wgt, nm.scale, w > 0 ? (valmax - valmin) / w : 0.0);

  // A value of 2.5 in 0 to 10 on a bar 200 wide gives a left part of 50 and a right part of 150,
  // with the handle centred where they meet.
  const double frac = valmax != valmin ? (v - valmin) / (valmax - valmin) : 0.0;
  const double bw1 = w * frac, bw2 = w - bw1;
  const double hmx = x + bw1, hx = hmx - halfhandlew;
  const bool labels = wgt.flag(nm.showlabels) && labelfnt;
  double lh = 0;
  if (labels) {
    const auto sh = glgui_stringheight("1", *labelfnt);
    lh = sh[0] + sh[1];
  }
  // Labels, a gap of 7 and the handle are centred as one block. With h 60, handleh 20 and lh 13
  // the block is 40 high: labels start at y + 10 and the handle at y + 30. Without labels the
  // handle alone is centred.
  const double hneeded = labels ? handleh + 7 + lh : handleh;
  const double ly = y + (h - hneeded) / 2;
  const double hy = ly + (labels ? lh + 7 : 0.0);
  const double by = hy + (handleh - barh) / 2;
  glgui_widget_set(g, wgt, nm.barx, x);
  glgui_widget_set(g, wgt, nm.bary, by);
  glgui_widget_set(g, wgt, nm.barw, w);

  if (wgt.flag(nm.showlabels)) {
    // Under one whole step (or without a usable step) only the minimum is labelled; the count
    // is bounded far beyond what a bar can show apart.
    const double whole = unit > 0 ? std::trunc((valmax - valmin) / unit) : 0.0;
    // A range of 10 with a unit of 2.5 has 4 steps; on a bar 200 wide the labels 0, 2.5, 5, 7.5
    // and 10 stand 50 apart.
    const auto steps = static_cast<std::int64_t>(std::clamp(whole, 0.0, 1e6));
    const double dx = steps > 0 ? w / static_cast<double>(steps) : w;
    const bool ticks = wgt.flag(nm.showticks);
    // By index, so that exactly steps + 1 labels are drawn, the last at x + w.
    for (std::int64_t k = 0; k <= steps; ++k) {
      const double lx = x + dx * static_cast<double>(k);
      const double cur = valmin + unit * static_cast<double>(k);
      if (labelfnt)
        glgui_draw_text_center(lx - dx / 2, ly, dx, lh, value_text(cur), *labelfnt, colorvalue);
      // With the default sizes the height is negative, (6 - 20) / 2 = -7, so the tick runs from
      // the bar's edge back to hy, on the side of the labels. Ticks do not need a font, but they
      // do need `showlabels`.
      if (ticks) glgui_draw_box(lx, by, 2, hy - by, colorvalue);
    }
  }

  const core::PackedColor left = widget_color(wgt, nm.colorbarleft, colorvalue);
  const core::PackedColor right = widget_color(wgt, nm.colorbarright, colorvalue);
  // The two rounded boxes are shifted by 6 against each other, so one supplies the left end and
  // the other the right; the plain boxes then cover the middle and meet at hmx.
  if (wgt.flag(nm.barrounded)) {
    glgui_draw_rounded_box(x, by, w - 6, barh, left);
    glgui_draw_rounded_box(x + 6, by, w - 6, barh, right);
    glgui_draw_box(x + 5, by - 1, bw1 - 5, barh, left);
    glgui_draw_box(hmx, by - 1, bw2 - 5, barh, right);
  } else {
    glgui_draw_box(x, by, bw1, barh, left);
    glgui_draw_box(hmx, by, bw2, barh, right);
  }

  // Drawn after the bar, so that the handle covers the point where its two colours meet.
  if (auto img = widget_image(wgt, nm.handleimg)) {
    glgui_draw_pixmap_center(hx, hy, handlew, handleh, *img, colorhandle);
  } else {
    glgui_draw_box(hx, hy, handlew, handleh, colorhandle);
  }
  glgui_widget_set(g, wgt, nm.handlex, hx);
  glgui_widget_set(g, wgt, nm.handley, hy);
}

// Positions are compared as whole numbers, while the value is computed in doubles from `scale`,
// the value per pixel stored by the last draw.
bool glgui_slider_input(Gui& g, Widget& wgt, int type, double mx_in, double my_in) {
  const Names& nm = names();
  using core::fix;
  const auto [x, y, w, h] = scroll_chart::fixed_area(g, wgt);
  const std::int64_t handlex = fix(wgt.number(nm.handlex));
  const std::int64_t barx = fix(wgt.number(nm.barx)), barw = fix(wgt.number(nm.barw));
  const double handlew = wgt.number(nm.handlew);
  const core::Value cb = wgt.get(prop::callback);
  const double value = wgt.number(prop::value);
  const double valmin = wgt.number(nm.valmin), valmax = wgt.number(nm.valmax);
  const double scale = wgt.number(nm.scale, 1.0), unit = wgt.number(nm.unit, 1.0);
  const std::optional<double> downval = wgt.number_opt(nm.downval);
  const double downx = wgt.number(nm.downx);
  std::int64_t mx = fix(mx_in);
  const std::int64_t my = fix(my_in);

  const bool in_rows = y < my && my < y + h;
  // Tested before mx is clamped below; otherwise a press beyond the bar's end would count as one
  // on a handle resting there.
  const bool fromhandle = static_cast<double>(handlex) < static_cast<double>(mx) &&
                          static_cast<double>(mx) < static_cast<double>(handlex) + handlew &&
                          in_rows;
  const bool inside = x < mx && mx < x + w && in_rows;
  // A narrow widget can leave barw negative; the max keeps the upper bound from falling below the
  // lower, which std::clamp requires.
  if (inside) mx = std::clamp(mx, barx, barx + std::max<std::int64_t>(barw, 0));
  // The callback gets the clamped position for a pointer inside and the untouched one for a
  // pointer outside.
  const double mxd = inside ? static_cast<double>(mx) : mx_in;

  if (type == core::EVENT_BUTTON1DOWN && inside) {
    // Grabbing the handle keeps the value, so it does not jump to the pointer. A press elsewhere
    // moves it there: with barx 7, scale 0.05 and a minimum of 0, a press at 107 gives 5.
    if (fromhandle) {
      glgui_widget_set(g, wgt, nm.downval, value);
    } else {
      const double v =
          snap(std::min(valmax, std::max(valmin, valmin + static_cast<double>(mx - barx) * scale)),
               unit);
      glgui_widget_set(g, wgt, prop::value, v);
      glgui_widget_set(g, wgt, nm.downval, v);
    }
    glgui_widget_set(g, wgt, nm.downx, mx);
  } else if (type == core::EVENT_MOTION && downval) {
    // Starting from the press rather than the previous step keeps rounding from adding up. From 3
    // with scale 0.05 and unit 0.5, moving 47 pixels gives 5.35, snapped to 5.5. The pointer may
    // leave the widget meanwhile; the limits hold the value.
    const double v = snap(
        std::min(valmax, std::max(valmin, *downval + (static_cast<double>(mx) - downx) * scale)),
        unit);
    glgui_widget_set(g, wgt, prop::value, v);
  } else if (type == core::EVENT_BUTTON1UP && (downval || inside)) {
    // A drag may end outside the widget and still report. The drag state is cleared before the
    // callback runs, so the callback finds the slider at rest.
    glgui_widget_set(g, wgt, nm.downval, false);
    glgui_widget_set(g, wgt, nm.downx, false);
    call_widget_callback(cb, g, wgt, type, mxd, my_in);
  } else {
    // Every other event ends a drag, including a press outside.
    glgui_widget_set(g, wgt, nm.downval, false);
    glgui_widget_set(g, wgt, nm.downx, false);
  }
  return inside;
}

}  // namespace gui

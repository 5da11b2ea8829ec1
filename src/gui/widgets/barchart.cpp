/*
 * Draws a row of bars scaled to a common maximum, plain or stacked by segment. Creation stores the
 * geometry, values and handles as properties; each draw reads them afresh, settles the maximum and
 * the colours, then walks the bars from left to right. No layout is kept between draws, so
 * changing a property is enough to change the next picture. Input is left to the shared tap
 * handler.
 */
#include "gui/widgets/barchart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/widgets/scroll_chart_common.h"

namespace gui {

namespace barchart_prop {
const Prop vals("vals"), spacer("spacer"), vmax("vmax");
}

namespace {

using scroll_chart::dyn;
using scroll_chart::items_of;
using scroll_chart::number;

double sum(const core::Value& bar) {
  double s = 0;
  for (const auto& v : items_of(bar)) s += number(v);
  return s;
}

}  // namespace

TablePtr glgui_barchart(Gui& g, double x, double y, double w, double h, const core::Value& vals,
                        const core::Value& color) {
  // The gap is chosen once, from the count at creation: 5 for up to five bars, 2 beyond. Replacing
  // vals later leaves it alone.
  const std::size_t n = items_of(vals).size();
  return glgui_widget_add(g, {{prop::x, x},
                              {prop::y, y},
                              {prop::w, w},
                              {prop::h, h},
                              {prop::callback, false},
                              {prop::color, color},
                              {barchart_prop::vals, vals},
                              {barchart_prop::spacer, n <= 5 ? 5 : 2},
                              {prop::hidden, false},
                              {prop::armed, false},
                              {prop::draw_handle, draw_handle(glgui_barchart_draw)},
                              {prop::input_handle, input_handle(glgui_barchart_input)}});
}

void glgui_barchart_draw(Gui& g, Widget& wgt) {
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const double sp = dyn(g, wgt, barchart_prop::spacer);
  const std::vector<core::Value> vals = items_of(glgui_widget_get_dyn(g, wgt, barchart_prop::vals));
  const core::Value vmax_v = glgui_widget_get_dyn(g, wgt, barchart_prop::vmax);
  const core::Value color = wgt.get(prop::color);
  const auto n = vals.size();
  if (n == 0) return;
  // Stacked when the first value is a list, the empty list included.
  const bool stacked = vals.front().is_list();
  double vmax = 0;
  if (vmax_v.is_number()) {
    vmax = vmax_v.as_number();
  } else {
    // Creation stores no vmax, so by default the tallest bar fills the height: values 2 and 4 with
    // h 100 give bars 50 and 100 high.
    vmax = stacked ? sum(vals.front()) : number(vals.front());
    for (const auto& v : vals) vmax = std::max(vmax, stacked ? sum(v) : number(v));
  }
  if (vmax == 0) return;
  std::vector<core::PackedColor> colors;
  if (color.is_list()) {
    for (const auto& c : color.items()) colors.push_back(as_color(c).value_or(core::White));
  }
  // Guarantees at least one colour, so the modulo below cannot divide by zero.
  if (colors.empty()) colors.push_back(as_color(color).value_or(core::White));
  auto colour = [&](std::size_t i) { return colors[i % colors.size()]; };

  // Bars get equal whole widths: with w 100, three bars and spacer 5, (100 - 20) / 3 floors to 26,
  // and the 2 units left over stay at the right.
  const double dw = std::floor((w - sp * static_cast<double>(n + 1)) / static_cast<double>(n));
  double left = x + sp;
  for (std::size_t i = 0; i < n; ++i) {
    if (stacked) {
      double bottom = y;
      const auto& segments = items_of(vals[i]);
      for (std::size_t j = 0; j < segments.size(); ++j) {
        const double dh = h * number(segments[j]) / vmax;
        if (dh > 0) glgui_draw_box(left, bottom, dw, dh, colour(j));
        // Advancing past an undrawn negative segment too keeps the top of the stack in line with
        // sum().
        bottom += dh;
      }
    } else {
      const double dh = h * number(vals[i]) / vmax;
      if (dh > 0) glgui_draw_box(left, y, dw, dh, colour(i));
    }
    left += dw + sp;
  }
}

bool glgui_barchart_input(Gui& g, Widget& wgt, int type, double mx, double my) {
  return scroll_chart::tap_input(g, wgt, type, mx, my);
}

}  // namespace gui

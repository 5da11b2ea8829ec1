/*
 * Shows how far apart the values of two series are, or of one series and itself, as a picture with
 * one pixel per pair of values. The constructor chooses a gradient and builds the picture at once;
 * the draw handler only stretches the stored picture over the widget's rectangle. The update
 * handler rebuilds it when the data or gradient property is set, and each rebuild registers
 * another texture. The picture's size comes from the series lengths, independent of the widget's w
 * and h.
 */
#include "gui/widgets/recurrence.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/events.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/widgets/plot.h"
#include "gui/widgets/scroll_chart_common.h"

namespace gui {

namespace recurrence_prop {
const Prop data("data"), gradient("gradient"), img("img");
}

namespace {

using scroll_chart::dyn;
using scroll_chart::number;

// Anything that is not a list counts as an empty series.
std::vector<double> series(const core::Value& v) {
  std::vector<double> out;
  if (v.is_list())
    for (const auto& e : v.items()) out.push_back(number(e));
  return out;
}

// The largest magnitude in the series, rounded up to a whole number: 0.5 and -2.3 give 3.
std::int64_t abs_ceiling(const std::vector<double>& s) {
  double m = 0;
  for (double v : s) m = std::max(m, std::abs(v));
  return s.empty() ? 0 : core::exact_ceiling(m);
}

}  // namespace

glcore::ImageDescriptor glgui_recurrence_make_texture(const core::Value& data, double gradient) {
  std::vector<double> xs, ys;
  // The pair test must come first, as car needs a pair. A list whose first element is a list holds
  // two series, x along the columns and y along the rows; a missing second one leaves the picture
  // 0 high. A plain list is compared with itself, so its diagonal has distance 0.
  const bool two = data.is_pair() && data.car().is_list();
  if (two) {
    const auto& items = data.items();
    xs = series(items[0]);
    ys = series(items.size() > 1 ? items[1] : core::Value::nil());
  } else {
    xs = ys = series(data);
  }
  const auto w = static_cast<std::int64_t>(xs.size()), h = static_cast<std::int64_t>(ys.size());
  // An empty series still gets a 1-pixel buffer: the picture is then 0 wide or high.
  const std::int64_t w0 = glgui_plot_side(static_cast<double>(w));
  const std::int64_t h0 = glgui_plot_side(static_cast<double>(h));
  // No difference can exceed the sum of the two largest magnitudes, so the quotient below stays
  // within 0 to 1. With magnitudes up to 2.3 and 4 the sum is 3 + 4 = 7, and the pair 2.3 and -4
  // gives 6.3 / 7 = 0.9.
  const std::int64_t dmax = abs_ceiling(xs) + abs_ceiling(ys);
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(w0 * h0 * 3), 0);
  for (std::int64_t j = 0; j < h; ++j) {
    for (std::int64_t i = 0; i < w; ++i) {
      // All-zero data: every distance is 0, coloured as such.
      const double d =
          dmax == 0 ? 0.0
                    : std::abs(xs[static_cast<std::size_t>(i)] - ys[static_cast<std::size_t>(j)]) /
                          static_cast<double>(dmax);
      const auto c = core::color_gradient(gradient, d);
      // A distance without a gradient colour leaves its pixel at the zeros the buffer began with.
      if (!c) continue;
      // Three bytes per pixel, with rows as long as the texture rather than the series: for w0 4,
      // column 2 of row 1 starts at 3 * (2 + 4) = 18.
      const auto p = static_cast<std::size_t>(3 * (i + j * w0));
      buf[p] = static_cast<std::uint8_t>(core::color_red(*c));
      buf[p + 1] = static_cast<std::uint8_t>(core::color_green(*c));
      buf[p + 2] = static_cast<std::uint8_t>(core::color_blue(*c));
    }
  }
  const glcore::TextureIndex t =
      glcore::glCoreTextureCreate(static_cast<int>(w0), static_cast<int>(h0), std::move(buf));
  return {static_cast<double>(w),
          static_cast<double>(h),
          t,
          0.0,
          0.0,
          static_cast<double>(w) / static_cast<double>(w0),
          static_cast<double>(h) / static_cast<double>(h0)};
}

TablePtr glgui_recurrence(Gui& g, double x, double y, double w, double h, const core::Value& data,
                          core::PackedColor color, std::optional<core::PackedColor> bgcolor) {
  // Decided once, here. Setting the colour property later changes only the tint, since the update
  // handler does not react to it.
  const int gradient = color == core::White ? core::GRADIENT_THERMAL : core::GRADIENT_GRAY;
  const glcore::ImageDescriptor image = glgui_recurrence_make_texture(data, gradient);
  return glgui_widget_add(g, {{prop::x, x},
                              {prop::y, y},
                              {prop::w, w},
                              {prop::h, h},
                              {recurrence_prop::data, data},
                              {prop::color, color_value(color)},
                              {prop::bgcolor, bgcolor ? color_value(*bgcolor) : core::Value(false)},
                              {recurrence_prop::gradient, gradient},
                              {recurrence_prop::img, image_value(image)},
                              {prop::callback, false},
                              {prop::hidden, false},
                              {prop::draw_handle, draw_handle(glgui_recurrence_draw)},
                              {prop::input_handle, input_handle(glgui_recurrence_input)},
                              {prop::update_handle, update_handle(glgui_recurrence_update)}});
}

void glgui_recurrence_draw(Gui& g, Widget& wgt) {
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const auto color = as_color(glgui_widget_get_dyn(g, wgt, prop::color)).value_or(core::White);
  // Drawn before the picture is checked, so the background shows even when there is no data.
  if (const auto bg = as_color(glgui_widget_get_dyn(g, wgt, prop::bgcolor)))
    glgui_draw_box(x, y, w, h, *bg);
  const auto image = as_image(glgui_widget_get_dyn(g, wgt, recurrence_prop::img));
  // An empty picture has nothing to show (its texture coordinates span nothing).
  if (!image || image->width == 0 || image->height == 0) return;
  glcore::glCoreColor(color);
  glcore::glCoreTextureDraw(x, y, w, h, image->texture, image->u1, image->v1, image->u2, image->v2,
                            0.0);
}

bool glgui_recurrence_input(Gui& g, Widget& wgt, int type, double mx, double my) {
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  // The edges themselves are outside. No press is remembered, so a release inside runs the
  // callback wherever the button went down.
  const bool inside = x < mx && mx < x + w && y < my && my < y + h;
  if (inside && type == core::EVENT_BUTTON1UP) {
    const core::Value cb = wgt.get(prop::callback);
    // A callback wrapped as a draw handle says by its type that it wants (gui widget).
    if (!call_input(cb, g, wgt, type, mx, my)) call_draw(cb, g, wgt);
  }
  return inside;
}

void glgui_recurrence_update(Gui&, Widget& wgt, Prop id, const core::Value&) {
  // Only these two properties shape the picture. Both are read back from the widget, because
  // either may be the one that changed; this relies on the new value being stored before the
  // handler runs.
  if (!(id == recurrence_prop::data || id == recurrence_prop::gradient)) return;
  // Stored directly: going through glgui_widget_set would call this handle again.
  wgt.put(recurrence_prop::img,
          image_value(glgui_recurrence_make_texture(wgt.get(recurrence_prop::data),
                                                    number(wgt.get(recurrence_prop::gradient)))));
}

}  // namespace gui

/*
 * Renders x and y value lists into one coverage texture per series, then draws these over optional
 * zero lines. The constructors only store the data and raise the new-texture? flag; the first draw
 * sees the flag, builds the textures, stores them and lowers it. Setting the data or axis raises
 * the flag again through the update handler. Because the rebuild waits for the next draw, several
 * changes made between two frames cost one rebuild. Colours are applied while drawing, so a new
 * colour needs no new texture.
 */
#include "gui/widgets/plot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/color_mix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/widgets/scroll_chart_common.h"
#include "gui/widgets/xyplot_wuline.h"

namespace gui {

namespace plot_prop {
const Prop xval("xval"), yval("yval"), lines_p("lines?"), axis("axis"), axiscolor("axiscolor"),
    new_texture_p("new-texture?"), textures("textures");
}

namespace {

using scroll_chart::dyn;
using scroll_chart::items_of;
using scroll_chart::number;

// Element i of v when v is a list, else v itself.
core::Value nth_or_self(const core::Value& v, std::size_t i) {
  // Lets one setting serve every series or a list give one each. A list that is too short yields
  // false, which for lines? means a scatter plot and for a colour falls back to white.
  if (!v.is_list()) return v;
  const auto& items = v.items();
  return i < items.size() ? items[i] : core::Value(false);
}

// The axis range (xmin xmax ymin ymax), when axis is a list of four numbers.
std::optional<std::array<double, 4>> axis_range(const core::Value& axis) {
  const auto items = items_of(axis);
  // Anything other than exactly four numbers counts as no range, and the callers then scale to the
  // data and leave out the zero lines.
  if (items.size() != 4) return std::nullopt;
  std::array<double, 4> r{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!items[i].is_number()) return std::nullopt;
    r[i] = items[i].as_number();
  }
  return r;
}

// The points of one series mapped to pixel columns and rows.
std::vector<std::pair<std::int64_t, std::int64_t>> scaled_points(const core::Value& xl,
                                                                 const core::Value& yl, double w,
                                                                 double h,
                                                                 const core::Value& axis) {
  std::vector<double> xs, ys;
  for (const auto& v : items_of(xl)) xs.push_back(number(v));
  for (const auto& v : items_of(yl)) ys.push_back(number(v));
  // Point i needs both values: a shorter list ends the series.
  const std::size_t n = std::min(xs.size(), ys.size());
  xs.resize(n);
  ys.resize(n);
  std::vector<std::pair<std::int64_t, std::int64_t>> points;
  if (n == 0) return points;
  double xmin, xmax, ymin, ymax;
  if (const auto r = axis_range(axis)) {
    std::tie(xmin, xmax, ymin, ymax) = std::tuple{(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
  } else {
    // These are the extremes of this series alone, so stacked series are brought to a common scale
    // only by an axis range.
    const auto [xa, xb] = std::minmax_element(xs.begin(), xs.end());
    const auto [ya, yb] = std::minmax_element(ys.begin(), ys.end());
    xmin = *xa, xmax = *xb, ymin = *ya, ymax = *yb;
  }
  // The extra hundredth keeps the largest value off the far edge: with values 0 to 10 and w 200,
  // the value 10 lands at 200 * 10 / 10.1, about column 198, not at 200, one past the last column.
  const double xr0 = (xmax - xmin) * 1.01, yr0 = (ymax - ymin) * 1.01;
  // A single point, or a series of equal values, has a range of 0. Dividing by 1 instead puts such
  // points at column or row 0 when the range comes from the data.
  const double xr = xr0 == 0 ? 1.0 : xr0, yr = yr0 == 0 ? 1.0 : yr0;
  for (std::size_t i = 0; i < n; ++i)
    points.emplace_back(wuline_round(w * (xs[i] - xmin) / xr),
                        wuline_round(h * (ys[i] - ymin) / yr));
  return points;
}

// A coverage buffer of one byte per pixel and its two sides; w0 is also the row length the pixel
// routines need.
struct Canvas {
  std::int64_t w0, h0;
  std::vector<std::uint8_t> buffer;
};

Canvas make_canvas(double w, double h) {
  const std::int64_t w0 = glgui_plot_side(w), h0 = glgui_plot_side(h);
  return {w0, h0, std::vector<std::uint8_t>(static_cast<std::size_t>(w0 * h0), 0)};
}

// Takes over the buffer. The sides are rounded up to powers of two, so the plot fills only part of
// the texture and the far coordinates cut off the rest: a width of 200 in a 256 texture gives 200
// / 256 = 0.78125.
glcore::ImageDescriptor register_canvas(Canvas&& c, double w, double h) {
  const auto w0 = static_cast<double>(c.w0), h0 = static_cast<double>(c.h0);
  const glcore::TextureIndex t = glcore::glCoreTextureCreate(
      static_cast<int>(c.w0), static_cast<int>(c.h0), std::move(c.buffer));
  return {w, h, t, 0.0, 0.0, w / w0, h / h0};
}

}  // namespace

std::int64_t glgui_plot_side(double n) {
  // A size below 1 still gets a one-pixel buffer (ln 0 is -inf).
  if (!(n >= 1)) return 1;
  return static_cast<std::int64_t>(std::pow(2.0, std::ceil(std::log(n) / std::log(2.0))));
}

// The flag starts true because no textures exist yet; the first draw makes them.
TablePtr glgui_plot(Gui& g, double x, double y, double w, double h, const core::Value& xval,
                    const core::Value& yval, const core::Value& color, const core::Value& lines_p,
                    const core::Value& axis) {
  return glgui_widget_add(g,
                          {{prop::x, x},
                           {prop::y, y},
                           {prop::w, w},
                           {prop::h, h},
                           {prop::callback, false},
                           {prop::color, color},
                           {plot_prop::xval, xval},
                           {plot_prop::yval, yval},
                           {plot_prop::lines_p, lines_p},
                           {plot_prop::axis, axis},
                           {plot_prop::axiscolor, color_value(core::color_fade(core::White, 0.25))},
                           {prop::hidden, false},
                           {prop::draw_handle, draw_handle(glgui_plot_draw)},
                           {prop::input_handle, input_handle(glgui_plot_input)},
                           {prop::update_handle, update_handle(glgui_plot_update)},
                           {plot_prop::new_texture_p, true}});
}

TablePtr glgui_lineplot(Gui& g, double x, double y, double w, double h, const core::Value& xval,
                        const core::Value& yval, const core::Value& color,
                        const core::Value& axis) {
  return glgui_plot(g, x, y, w, h, xval, yval, color, true, axis);
}

TablePtr glgui_scatterplot(Gui& g, double x, double y, double w, double h, const core::Value& xval,
                           const core::Value& yval, const core::Value& color,
                           const core::Value& axis) {
  return glgui_plot(g, x, y, w, h, xval, yval, color, false, axis);
}

glcore::ImageDescriptor glgui_plot_makeline(const core::Value& xl, const core::Value& yl, double w,
                                            double h, const core::Value& axis) {
  Canvas c = make_canvas(w, h);
  const auto points = scaled_points(xl, yl, w, h, axis);
  // Starts at the second point, since a segment needs two: a series of one point leaves the canvas
  // blank.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [xs0, ys0] = points[i - 1];
    const auto [xs1, ys1] = points[i];
    texture_addline(c.buffer, c.w0, xs0, ys0, xs1, ys1);
    // Both ends are added at full coverage on top of the anti-aliased segment, so the data points
    // stand out from the line.
    texture_addpixel(c.buffer, c.w0, xs0, ys0, 1.0);
    texture_addpixel(c.buffer, c.w0, xs1, ys1, 1.0);
  }
  return register_canvas(std::move(c), w, h);
}

glcore::ImageDescriptor glgui_plot_makexy(const core::Value& xl, const core::Value& yl, double w,
                                          double h, const core::Value& axis) {
  Canvas c = make_canvas(w, h);
  for (const auto& [xs, ys] : scaled_points(xl, yl, w, h, axis)) {
    // Each point becomes a small plus sign, a full centre with four half-covered neighbours, so
    // that it is visible as more than one pixel.
    texture_addpixel(c.buffer, c.w0, xs, ys, 1.0);
    texture_addpixel(c.buffer, c.w0, xs + 1, ys, 0.5);
    texture_addpixel(c.buffer, c.w0, xs - 1, ys, 0.5);
    texture_addpixel(c.buffer, c.w0, xs, ys + 1, 0.5);
    texture_addpixel(c.buffer, c.w0, xs, ys - 1, 0.5);
  }
  return register_canvas(std::move(c), w, h);
}

std::vector<glcore::ImageDescriptor> glgui_plot_make_textures(Gui& g, Widget& wgt) {
  const core::Value xval = glgui_widget_get_dyn(g, wgt, plot_prop::xval);
  const core::Value yval = glgui_widget_get_dyn(g, wgt, plot_prop::yval);
  const double w = dyn(g, wgt, prop::w);
  const double h = dyn(g, wgt, prop::h);
  const core::Value lines = glgui_widget_get_dyn(g, wgt, plot_prop::lines_p);
  const core::Value axis = glgui_widget_get_dyn(g, wgt, plot_prop::axis);
  auto render = [&](const core::Value& xl, const core::Value& yl, const core::Value& line) {
    return line.truthy() ? glgui_plot_makeline(xl, yl, w, h, axis)
                         : glgui_plot_makexy(xl, yl, w, h, axis);
  };
  const auto ys = items_of(yval);
  // Stacked when the first y element is a list, the empty list included.
  if (ys.empty() || !ys.front().is_list()) return {render(xval, yval, lines)};
  // One x list per series, or one plain list of numbers shared by every series.
  const auto xs = items_of(xval);
  // With yval ((1 2) (3 4)) and xval (0 1), both series use the x values 0 and 1; with xval ((0 1)
  // (5 6)) the second series uses 5 and 6.
  const bool x_per_series = !xs.empty() && xs.front().is_list();
  std::vector<glcore::ImageDescriptor> result;
  for (std::size_t i = 0; i < ys.size(); ++i)
    result.push_back(
        render(x_per_series ? nth_or_self(xval, i) : xval, ys[i], nth_or_self(lines, i)));
  return result;
}

void glgui_plot_draw(Gui& g, Widget& wgt) {
  // Runs before the textures are read below, so a raised flag takes effect in this same frame. The
  // flag is lowered only after the new list is stored.
  if (glgui_widget_get_dyn(g, wgt, plot_prop::new_texture_p).truthy()) {
    std::vector<core::Value> list;
    for (const auto& img : glgui_plot_make_textures(g, wgt)) list.push_back(image_value(img));
    glgui_widget_set(g, wgt, plot_prop::textures, core::Value::list(std::move(list)));
    glgui_widget_set(g, wgt, plot_prop::new_texture_p, false);
  }
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const core::Value color = glgui_widget_get_dyn(g, wgt, prop::color);
  const core::Value axis = glgui_widget_get_dyn(g, wgt, plot_prop::axis);
  const core::PackedColor axiscolor =
      as_color(glgui_widget_get_dyn(g, wgt, plot_prop::axiscolor)).value_or(core::White);
  const core::Value textures = wgt.get(plot_prop::textures);
  if (const auto r = axis_range(axis)) {
    // Places the lines where x or y is 0, scaled to the range: ymin -1, ymax 3 and h 200 put the
    // horizontal one 50 above y. They are drawn first so that the series lie on top.
    const auto [xmin, xmax, ymin, ymax] = *r;
    // An empty range has no place for its zero: that axis line is left out.
    if (ymax != ymin) glgui_draw_box(x, y + h * (0 - ymin) / (ymax - ymin), w, 1, axiscolor);
    if (xmax != xmin) glgui_draw_box(x + w * (0 - xmin) / (xmax - xmin), y, 1, h, axiscolor);
  }
  if (!textures.is_list()) return;
  const auto& list = textures.items();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto img = as_image(list[i]);
    if (!img) continue;
    // Set anew for each series, because the texture holds only coverage and takes its colour from
    // here.
    glcore::glCoreColor(as_color(nth_or_self(color, i)).value_or(core::White));
    glcore::glCoreTextureDraw(x, y, w, h, img->texture, img->u1, img->v1, img->u2, img->v2, 0.0);
  }
}

bool glgui_plot_input(Gui& g, Widget& wgt, int type, double mx, double my) {
  return scroll_chart::tap_input(g, wgt, type, mx, my);
}

void glgui_plot_update(Gui& g, Widget& wgt, Prop id, const core::Value&) {
  // Setting the flag runs this handler again with the flag's own id, which matches none of the
  // three, so the recursion ends there. The property writes in the draw handler pass through in
  // the same way.
  if (id == plot_prop::xval || id == plot_prop::yval || id == plot_prop::axis)
    glgui_widget_set(g, wgt, plot_prop::new_texture_p, true);
}

}  // namespace gui

#include "gui/widgets/xyplot_wuline.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/flofix.h"

namespace gui {

std::int64_t wuline_ipart(double x) {
  return core::exact_floor(x);
}
std::int64_t wuline_round(double x) {
  return core::exact_round(x);
}

double wuline_fpart(double x) {
  const double f = x - std::floor(x);
  return x >= 0 ? f : 1.0 - f;
}

double wuline_rfpart(double x) {
  return 1.0 - wuline_fpart(x);
}

void texture_addpixel(std::span<std::uint8_t> buffer, std::int64_t rowwidth, std::int64_t x,
                      std::int64_t y, double intensity) {
  const std::int64_t index = x + y * rowwidth;
  if (index < 0 || index >= static_cast<std::int64_t>(buffer.size())) return;
  buffer[static_cast<std::size_t>(index)] =
      static_cast<std::uint8_t>(static_cast<int>(std::trunc(intensity * 255.0)) & 0xFF);
}

void texture_addline(std::span<std::uint8_t> t, std::int64_t tw, std::int64_t x0, std::int64_t y0,
                     std::int64_t x1, std::int64_t y1) {
  const bool steep = std::llabs(y1 - y0) > std::llabs(x1 - x0);
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const std::int64_t dx = x1 - x0;
  // Both ends on one pixel: no direction to draw in (the plot marks the ends itself).
  if (dx == 0) return;
  const double gradient = static_cast<double>(y1 - y0) / static_cast<double>(dx);
  auto plot = [&](std::int64_t px, std::int64_t py, double c) {
    if (steep)
      texture_addpixel(t, tw, py, px, c);
    else
      texture_addpixel(t, tw, px, py, c);
  };
  // Ends: the pixel position along the major axis and the minor-axis pixel with its share.
  auto end_point = [&](double xe, double ye, bool first) {
    const std::int64_t xend = wuline_round(xe);
    const double yend = ye + gradient * (static_cast<double>(xend) - xe);
    const double xgap = first ? wuline_rfpart(xe + 0.5) : wuline_fpart(xe + 0.5);
    const std::int64_t ypxl = wuline_ipart(yend);
    plot(xend, ypxl, wuline_rfpart(yend) * xgap);
    plot(xend, ypxl + 1, wuline_fpart(yend) * xgap);
    return std::pair{xend, yend};
  };
  const auto [xpxl1, yend1] = end_point(static_cast<double>(x0), static_cast<double>(y0), true);
  double intery = yend1 + gradient;
  const auto [xpxl2, yend2] = end_point(static_cast<double>(x1), static_cast<double>(y1), false);
  (void)yend2;
  for (std::int64_t x = xpxl1 + 1; x <= xpxl2 - 1; ++x) {
    plot(x, wuline_ipart(intery), wuline_rfpart(intery));
    plot(x, wuline_ipart(intery) + 1, wuline_fpart(intery));
    intery += gradient;
  }
}

}  // namespace gui

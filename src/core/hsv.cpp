/*
 * Converts colours between RGB and HSV and blends two packed colours by way of HSV. The blend
 * unpacks both colours, passes each through rgb_to_hsv, mixes the components linearly and returns
 * through hsv_to_rgb. Both inverse conversions settle greys and out-of-range hues themselves, then
 * hand sector_rgb a sector and a fraction.
 */
#include "core/hsv.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {

// The sector table shared by both hue forms; i outside 0..5 never reaches here.
ColorTriple sector_rgb(int64_t i, double f, double S, double V) {
  double sat = S / 255.0, val = V / 255.0;
  // As f goes from 0 to 1, q falls and t rises, so sectors join: sector 0 at f = 1 equals sector 1
  // at f = 0.
  double p = val * (1.0 - sat);
  double q = val * (1.0 - sat * f);
  double t = val * (1.0 - sat * (1.0 - f));
  switch (i) {
    case 0:
      return {val * 255, t * 255, p * 255};
    case 1:
      return {q * 255, val * 255, p * 255};
    case 2:
      return {p * 255, val * 255, t * 255};
    case 3:
      return {p * 255, q * 255, val * 255};
    case 4:
      return {t * 255, p * 255, val * 255};
    default:
      return {val * 255, p * 255, q * 255};
  }
}

}  // namespace

ColorTriple rgb_to_hsv(const ColorTriple& rgb) {
  double red = std::floor(rgb[0]), green = std::floor(rgb[1]), blue = std::floor(rgb[2]);
  double minv = std::min({red, green, blue});
  double maxv = std::max({red, green, blue});
  double s = maxv == 0 ? 0.0 : ((maxv - minv) * 255.0) / maxv;
  double h = 0.0;
  if (s != 0) {
    double delta = maxv - minv;
    if (red == maxv)
      h = (green - blue) / delta;
    else if (green == maxv)
      h = 2.0 + (blue - red) / delta;
    else
      h = 4.0 + (red - green) / delta;
    // 42.5 is 255 / 6, one sector. For (255, 0, 255) h is -1, then -42.5, then 212.5 after the
    // wrap, floored to 212.
    h = 42.5 * h;
    if (h < 0) h += 255.0;
    if (h > 255) h -= 255.0;
  }
  return {std::floor(h), std::floor(s), maxv};
}

ColorTriple hsv_to_rgb(const ColorTriple& hsv) {
  const double H = hsv[0], S = hsv[1], V = hsv[2];
  if (S == 0) return {V, V, V};
  double hue = (6.0 * H) / 255.0;
  if (hue == 6) hue = 0;
  double i = std::floor(hue);
  double f = hue - i;
  // The negated test also catches a NaN hue, which must not reach the integer cast.
  if (!(i >= 0 && i <= 5)) return hsv;
  return sector_rgb(static_cast<int64_t>(i), f, S, V);
}

ColorTriple hsv_to_rgb_exact(int64_t H, double S, double V) {
  if (S == 0) return {V, V, V};
  if (H < 0 || H > 255) return {static_cast<double>(H), S, V};
  if (H == 255) H = 0;
  int64_t i = (6 * H) / 255;
  // The remainder over 255: H = 100 gives i = 2 and f = 90 / 255.
  double f = static_cast<double>(6 * H - 255 * i) / 255.0;
  return sector_rgb(i, f, S, V);
}

PackedColor color_mixhsv(PackedColor c1, PackedColor c2, double w) {
  ColorTriple rgb1{double(color_red(c1)), double(color_green(c1)), double(color_blue(c1))};
  ColorTriple rgb2{double(color_red(c2)), double(color_green(c2)), double(color_blue(c2))};
  if (w < 0) w = 0.0;
  if (w > 1) w = 1.0;
  ColorTriple hsv1 = rgb_to_hsv(rgb1);
  ColorTriple hsv2 = rgb_to_hsv(rgb2);
  ColorTriple mixed;
  for (int k = 0; k < 3; ++k) mixed[k] = (w * hsv2[k]) + ((1.0 - w) * hsv1[k]);
  ColorTriple rgb = hsv_to_rgb(mixed);
  // color_rgb truncates toward zero before clamping, as the integer conversion would.
  return color_rgb(std::trunc(rgb[0]), std::trunc(rgb[1]), std::trunc(rgb[2]));
}

}  // namespace core

/*
 * Blends and shades go through channel fractions and come out opaque; color_fade repacks the
 * channel bytes directly and changes only alpha.
 */
#include "core/color_mix.h"

namespace core {

PackedColor color_mix(PackedColor c1, PackedColor c2, double w) {
  // A NaN weight passes both tests and ends as opaque black.
  if (w < 0) w = 0.0;
  if (w > 1) w = 1.0;
  auto blend = [w](int a, int b) {
    double x1 = a / 255.0, x2 = b / 255.0;
    return (w * x2) + ((1.0 - w) * x1);
  };
  return color_rgbf(blend(color_red(c1), color_red(c2)), blend(color_green(c1), color_green(c2)),
                    blend(color_blue(c1), color_blue(c2)));
}

PackedColor color_shade(PackedColor col, double x) {
  return color_mix(Black, col, x);
}

PackedColor color_fade(PackedColor col, double f) {
  return color_rgba(color_red(col), color_green(col), color_blue(col), f * 255.0);
}

}  // namespace core

#pragma once
// Conversion between red-green-blue and hue-saturation-value triples, every quantity on a
// 0..255 scale (hue 0 red, 85 green, 170 blue, 255 red again), and a colour blend in HSV.
// Pure functions, any thread.  Nothing is clamped except by color_rgb at the very end.
#include <array>
#include <concepts>
#include <cstdint>

#include "core/color.h"

namespace core {

using ColorTriple = std::array<double, 3>;

// Floors the inputs; answers (hue, saturation, value) each brought down to a whole number.
ColorTriple rgb_to_hsv(const ColorTriple& rgb);

// RGB with fractions kept and no clamping.  Saturation 0 answers (V, V, V) unchanged; a hue
// outside 0..255 answers the input unchanged.  Hue 255 wraps to red.
ColorTriple hsv_to_rgb(const ColorTriple& hsv);
// The same for an exact triple: the hue is split into sector and fraction in integer arithmetic.
ColorTriple hsv_to_rgb_exact(int64_t h, double s, double v);
template <std::integral I>
ColorTriple hsv_to_rgb(const std::array<I, 3>& hsv) {
  return hsv_to_rgb_exact(hsv[0], static_cast<double>(hsv[1]), static_cast<double>(hsv[2]));
}

// w of c2 and 1 - w of c1 blended along the 0..255 hue scale (not the short way round the
// circle); w clamped to 0..1, alphas ignored, result opaque.
PackedColor color_mixhsv(PackedColor c1, PackedColor c2, double w);

}  // namespace core

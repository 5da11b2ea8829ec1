#pragma once
// Colours derived from packed colours: a weighted blend, a shade toward black and a new alpha.
// Pure functions, any thread.  Results are opaque except for color_fade; weights are clamped.
#include "core/color.h"

namespace core {

// w of c2 and 1 - w of c1, channel by channel; w is clamped to 0..1 and the alphas are ignored.
PackedColor color_mix(PackedColor c1, PackedColor c2, double w);
// color_mix(Black, col, x): 0 gives black, 1 gives col made opaque.
PackedColor color_shade(PackedColor col, double x);
// col with its alpha replaced (not scaled) by f * 255, truncated and clamped.
PackedColor color_fade(PackedColor col, double f);

}  // namespace core

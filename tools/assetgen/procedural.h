#pragma once
// Procedural pictures: the recipes for what is procedural by nature (the pulse frames of the
// target marks, the dust-mark circle, stone walls, the arena floor and its walls, the soccer
// mask), keyed by image name.  Every recipe is deterministic: fixed seeds, no clock, no rand().
// Also the shared fills that page layouts use (stone slabs, paper).  A colour missing from the
// palette throws std::runtime_error naming it.
#include <optional>
#include <string>

#include "assets/pixel_art.h"
#include "canvas.h"

namespace assetgen {

// The colour of that palette name.
Rgba colour(const assets::Palette& palette, const std::string& name);

// The picture of a name that has a recipe, at the catalogue's size; nullopt for other names.
std::optional<Canvas> procedural_picture(const std::string& name, int w, int h,
                                         const assets::Palette& palette);

// A four-shade ramp, light to deep, with a mortar or outline colour.
struct Ramp {
  Rgba light, base, dark, deep, edge;
};
Ramp ramp(const assets::Palette& palette,
          const std::string& family);  // "slab", "plaque", "wall", "floor", "paper"

// A bevelled block of dressed stone over the rectangle: outline, lit top-left edge, shaded
// bottom-right edge, quantised grain.  corner: pixels cut at each corner (0 for square).
void stone_block(Canvas& c, int x, int y, int w, int h, const Ramp& r, unsigned seed,
                 int corner = 1);

// Aged paper over the rectangle: grain, darker foxed edges, a thin deep border.
void paper_sheet(Canvas& c, int x, int y, int w, int h, const assets::Palette& palette,
                 unsigned seed);

}  // namespace assetgen

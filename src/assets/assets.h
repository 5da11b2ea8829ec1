#pragma once
// The compiled-in pictures and fonts.  assets_init, called once on the main thread after the
// GL core has started, decompresses every stored block (on several threads of its
// own, joined before it returns) and registers each as a texture (images in start-up order,
// then the ascii and deva atlases); it makes no GL call, uploads happen on first draw.
// Afterwards everything here is read-only and lives until exit.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glcore/texture.h"

namespace assets {

using glcore::ImageDescriptor;

// One glyph of a font table.  The short form (code, image) leaves the three placement fields
// unset.  Only an entry with all five elements carries its own placement; any other (a field
// missing) reads as offsetx 0, advancex = image width, offsety = image height.
struct GlyphEntry {
  int code = 0;
  ImageDescriptor image;
  std::optional<int> offsetx_field;
  std::optional<double> advancex_field;
  std::optional<int> offsety_field;

  static GlyphEntry short_form(int code, ImageDescriptor image) {
    return {code, image, {}, {}, {}};
  }
  bool five_elements() const { return offsetx_field && advancex_field && offsety_field; }
  int offsetx() const { return five_elements() ? *offsetx_field : 0; }
  double advancex() const { return five_elements() ? *advancex_field : image.width; }
  int offsety() const { return five_elements() ? *offsety_field : static_cast<int>(image.height); }
};

// Entries looked up by code, first match; the code-0 entry comes first and carries the line
// height as its image height.
using FontTable = std::vector<GlyphEntry>;

const GlyphEntry* font_glyph(const FontTable& font, int code);
// The image height of the code-0 entry (of the first entry when there is none); 0 when empty.
int font_line_height(const FontTable& font);

// A compiled-in image: its stored block (CompressedBytes, the bytes compiled into the
// executable; their pages are read back from the file when touched after start-up), texture
// and descriptor.
struct ImageAsset {
  std::string_view name;
  std::span<const std::uint8_t> z;
  glcore::TextureIndex raw = -1;
  ImageDescriptor img;
};

struct FontAsset {
  std::string_view name;
  std::span<const std::uint8_t> z;
  int raw = -1;
};

void assets_init();

// Every image in start-up order (position = TextureIndex when nothing was created before).
const std::vector<ImageAsset>& image_assets();
// By exact asset name ("absorb-1"); null when there is no such image.
const ImageAsset* image_asset(std::string_view name);

extern FontAsset ascii;
extern FontAsset deva;
extern FontTable ascii_12_fnt;
extern FontTable ascii_14_fnt;
extern FontTable ascii_16_fnt;
extern FontTable ascii_18_fnt;
extern FontTable deva_18_fnt;

}  // namespace assets

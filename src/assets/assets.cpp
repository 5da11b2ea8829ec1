#include "assets/assets.h"

#include <string>

#include "assets/asset_records.h"
#include "core/assert.h"
#include "core/compress.h"
#include "glcore/texture.h"

namespace assets {

FontAsset ascii;
FontAsset deva;
FontTable ascii_12_fnt;
FontTable ascii_14_fnt;
FontTable ascii_16_fnt;
FontTable ascii_18_fnt;
FontTable deva_18_fnt;

namespace {

std::vector<ImageAsset> images;

std::vector<std::uint8_t> stored_copy(std::size_t offset, std::size_t z) {
  const unsigned char* b = generated::blob() + offset;
  return std::vector<std::uint8_t>(b, b + z);
}

int register_texture(int w, int h, const std::vector<std::uint8_t>& z, bool font) {
  // Every compiled-in block decodes; a block that did not would reach the texture table
  // empty, which logs and still takes an index.
  std::vector<std::uint8_t> pixels =
      core::u8vector_decompress(z).value_or(std::vector<std::uint8_t>{});
  if (font) return glcore::glCoreTextureCreate(w, h, std::move(pixels), glcore::GL_LINEAR, glcore::GL_REPEAT);
  return glcore::glCoreTextureCreate(w, h, std::move(pixels));
}

FontTable build_table(const generated::FontTableRecord& t, int atlas) {
  FontTable table;
  table.reserve(t.count + 1);
  table.push_back({0, {0.0, double(t.line_height), atlas, 0.0, 0.0, 0.0, 0.0}, 0, 0.0, 0});
  for (std::size_t i = 0; i < t.count; ++i) {
    const auto& g = t.glyphs[i];
    table.push_back({g.code,
                     {double(g.w), double(g.h), atlas, g.u1, g.v1, g.u2, g.v2},
                     g.offsetx,
                     g.advancex,
                     g.offsety});
  }
  return table;
}

FontTable* table_named(std::string_view name) {
  if (name == "ascii_12") return &ascii_12_fnt;
  if (name == "ascii_14") return &ascii_14_fnt;
  if (name == "ascii_16") return &ascii_16_fnt;
  if (name == "ascii_18") return &ascii_18_fnt;
  if (name == "deva_18") return &deva_18_fnt;
  return nullptr;
}

}  // namespace

const GlyphEntry* font_glyph(const FontTable& font, int code) {
  for (const auto& e : font)
    if (e.code == code) return &e;
  return nullptr;
}

int font_line_height(const FontTable& font) {
  if (font.empty()) return 0;
  const GlyphEntry* e = font_glyph(font, 0);
  return static_cast<int>(e ? e->image.height : font.front().image.height);
}

void assets_init() {
  MG_ASSERT(images.empty(), "call assets_init once, at start-up");
  images.reserve(generated::image_record_count);
  for (std::size_t i = 0; i < generated::image_record_count; ++i) {
    const auto& r = generated::image_records[i];
    ImageAsset a{r.name, stored_copy(r.offset, r.z), -1, {}};
    a.raw = register_texture(r.tw, r.th, a.z, false);
    a.img = {double(r.iw), double(r.ih), a.raw, 0.0, 0.0, r.u2, r.v2};
    generated::image_descriptors[i] = a.img;
    images.push_back(std::move(a));
  }
  for (std::size_t f = 0; f < generated::font_record_count; ++f) {
    const auto& r = generated::font_records[f];
    FontAsset& font = std::string_view(r.name) == "ascii" ? ascii : deva;
    font.name = r.name;
    font.z = stored_copy(r.offset, r.z);
    font.raw = register_texture(r.tw, r.th, font.z, true);
    for (std::size_t t = 0; t < r.table_count; ++t)
      if (FontTable* table = table_named(r.tables[t].name))
        *table = build_table(r.tables[t], font.raw);
  }
}

const std::vector<ImageAsset>& image_assets() {
  return images;
}

const ImageAsset* image_asset(std::string_view name) {
  for (const auto& a : images)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace assets

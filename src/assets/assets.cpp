/*
 * Turns the generated image and font records into registered textures, descriptors and glyph
 * tables. assets_init lists one decode job per record, images before fonts, and the results come
 * back in that order, so a record's position finds its block. Registration then runs one by one,
 * because each texture index goes into the descriptors and glyph entries built after it. The
 * look-ups below scan what that single run filled in.
 */
#include "assets/assets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "assets/asset_records.h"
#include "assets/block_arena.h"
#include "core/assert.h"
#include "core/compress.h"
#include "glcore/texture.h"

namespace assets {

// Until assets_init runs, both atlases have raw -1 and the tables below are empty.
FontAsset ascii;
FontAsset deva;
FontTable ascii_12_fnt;
FontTable ascii_14_fnt;
FontTable ascii_16_fnt;
FontTable ascii_18_fnt;
FontTable deva_18_fnt;

namespace {

std::vector<ImageAsset> images;

std::span<const std::uint8_t> stored_block(std::size_t offset, std::size_t z) {
  return {generated::blob() + offset, z};
}

// Once every block is decoded the blob's pages can leave memory: they are file pages of the
// executable, read back from it if anything touches a stored block again (the assets' z).
void drop_blob_pages() {
  // Takes the furthest block end, so the records need not be sorted by offset.
  std::size_t end = 0;
  for (std::size_t i = 0; i < generated::image_record_count; ++i)
    end = std::max(end, generated::image_records[i].offset + generated::image_records[i].z);
  for (std::size_t f = 0; f < generated::font_record_count; ++f)
    end = std::max(end, generated::font_records[f].offset + generated::font_records[f].z);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(generated::blob());
  // Rounds inwards, so a page shared with neighbouring data is kept. With 4096-byte pages, a blob
  // at 5000 to 10000 past address 5000 gives from 8192 and to 12288: one page is dropped.
  const std::uintptr_t from = (first + page - 1) / page * page, to = (first + end) / page * page;
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Registers a placed block as the next texture: in place when it decoded to its size;
// otherwise (no compiled-in block does that) decoded the ordinary way, which logs a block
// that does not decode and reaches the texture table empty, taking its index all the same.
int register_texture(int w, int h, const PlacedBlock& block, bool font) {
  const int filter = glcore::GL_LINEAR, wrap = font ? glcore::GL_REPEAT : glcore::GL_CLAMP;
  if (block.pixels)
    return glcore::glcore_texture_create_in_place(w, h, *block.pixels, filter, wrap);
  std::vector<std::uint8_t> pixels =
      core::u8vector_decompress(block.z).value_or(std::vector<std::uint8_t>{});
  return glcore::glCoreTextureCreate(w, h, std::move(pixels), filter, wrap);
}

FontTable build_table(const generated::FontTableRecord& t, int atlas) {
  FontTable table;
  table.reserve(t.count + 1);
  // The records leave out code 0, so it is added here, first, with the line height as its image
  // height; font_line_height reads it back.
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

// The pointer refers into the table itself, so it must not outlive a rebuild of that table.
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
  // Every block, images then fonts, decoded at once; registered below in order.
  const std::size_t image_count = generated::image_record_count;
  std::vector<BlockJob> jobs;
  jobs.reserve(image_count + generated::font_record_count);
  for (std::size_t i = 0; i < image_count; ++i) {
    const auto& r = generated::image_records[i];
    // The texture size counts, not the picture size, and is widened before multiplying: 256 x 128
    // RGBA needs 131072 bytes.
    jobs.push_back({stored_block(r.offset, r.z), static_cast<std::size_t>(r.tw) *
                                                     static_cast<std::size_t>(r.th) *
                                                     static_cast<std::size_t>(r.bytes_per_pixel)});
  }
  for (std::size_t f = 0; f < generated::font_record_count; ++f) {
    const auto& r = generated::font_records[f];
    // Atlases hold one byte per pixel.
    jobs.push_back({stored_block(r.offset, r.z),
                    static_cast<std::size_t>(r.tw) * static_cast<std::size_t>(r.th)});
  }
  const std::vector<PlacedBlock> placed = place_blocks(jobs, startup_threads());
  // Waits until place_blocks has returned, since its workers read these pages.
  drop_blob_pages();

  images.reserve(image_count);
  for (std::size_t i = 0; i < image_count; ++i) {
    const auto& r = generated::image_records[i];
    ImageAsset a{r.name, placed[i].z, -1, {}};
    a.raw = register_texture(r.tw, r.th, placed[i], false);
    // u2 and v2 cut off the padding: a picture 100 wide in a 128 texture ends at 0.78125.
    a.img = {double(r.iw), double(r.ih), a.raw, 0.0, 0.0, r.u2, r.v2};
    generated::image_descriptors[i] = a.img;
    images.push_back(a);
  }
  for (std::size_t f = 0; f < generated::font_record_count; ++f) {
    const auto& r = generated::font_records[f];
    FontAsset& font = std::string_view(r.name) == "ascii" ? ascii : deva;
    font.name = r.name;
    // Font results follow the images: with 10 images, font 1 is placed[11].
    font.z = placed[image_count + f].z;
    font.raw = register_texture(r.tw, r.th, placed[image_count + f], true);
    // Runs after the atlas is registered, because every glyph stores font.raw; a table with an
    // unknown name is skipped.
    for (std::size_t t = 0; t < r.table_count; ++t)
      if (FontTable* table = table_named(r.tables[t].name))
        *table = build_table(r.tables[t], font.raw);
  }
}

const std::vector<ImageAsset>& image_assets() {
  return images;
}

// Compares names one by one; the pointer stays valid because images does not change after
// start-up.
const ImageAsset* image_asset(std::string_view name) {
  for (const auto& a : images)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace assets

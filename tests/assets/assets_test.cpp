/*
 * Checks the built-in pictures and fonts at three levels: the descriptors the program draws with,
 * the compressed blocks they come from, and the glcore textures made from them at start-up. The
 * fixture starts the assets once per suite, and its tests then read that shared state; the
 * expected sizes come from the catalogue in the source tree. Many expectations are absolute
 * texture indices, so they rest on start-up registering the pictures in sort order and then the
 * two font atlases. The tests without the fixture need no start-up: they cover rounding, pixel
 * layout, glyph defaults and two generator runs compared byte for byte.
 */
#include "assets/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "assets/images.h"
#include "assets/naming.h"
#include "assets/pixel_block.h"
#include "core/compress.h"
#include "glcore/texture.h"
#include "start.h"

namespace {

struct CatalogueRow {
  std::string name;
  // Picture size in pixels before padding to powers of two, and bytes per pixel: 4, 3 or 1.
  int iw, ih, bpp;
  bool read;
};

// Reads the catalogue into a map by name. A file that cannot be opened gives an empty map, and a
// repeated name replaces the earlier row, so the caller's check for 395 rows catches both.
std::map<std::string, CatalogueRow> catalogue() {
  std::ifstream in(std::string(MORROWGAST_SOURCE_DIR) + "/assets/catalogue.tsv");
  std::map<std::string, CatalogueRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    CatalogueRow r;
    std::string format, read;
    // Extraction splits at any white space, so the tabs need no handling, but a name must not
    // contain a blank.
    f >> r.name >> r.iw >> r.ih >> format >> read;
    r.bpp = format == "RGBA" ? 4 : format == "RGB" ? 3 : 1;
    r.read = read == "yes";
    rows[r.name] = r;
  }
  return rows;
}

using assets::round6;

// 1/128 is exactly 0.0078125, a tie at the sixth decimal: the even digit 2 wins, where rounding
// halves up would give 0.007813. 319/512 = 0.623046875 is no tie and simply goes up to 0.623047.
TEST(Round6, HalvesGoToTheEvenDigit) {
  EXPECT_EQ(round6(1, 128), 0.007812);  // 0.0078125
  EXPECT_EQ(round6(65, 128), 0.507812);
  EXPECT_EQ(round6(319, 512), 0.623047);
  EXPECT_EQ(round6(5, 1024), 0.004883);
}

class Assets : public ::testing::Test {
 protected:
  // Runs once for each suite, not for each test, and a derived fixture inherits it. Start-up is
  // therefore asked for repeatedly in one process, and the count of 397 expected below must hold
  // on a repeated call too.
  static void SetUpTestSuite() { assets_testing::start_assets(); }
};

// The 395 pictures take indices 0 to 394, the atlases 395 and 396, which makes 397 textures.
// Adding or renaming a picture shifts the numbers here. The 16 x 24 picture sits in a 16 x 32
// texture, hence v2 = 24/32 = 0.75.
TEST_F(Assets, FirstAndLastImagesAndFontsTakeTheirIndices) {
  const auto& first = assets::absorb_1_img;
  EXPECT_EQ(first.width, 16);
  EXPECT_EQ(first.height, 24);
  EXPECT_EQ(first.texture, 0);
  EXPECT_EQ(first.u1, 0.0);
  EXPECT_EQ(first.v1, 0.0);
  EXPECT_EQ(first.u2, 1.0);
  EXPECT_EQ(first.v2, 0.75);
  EXPECT_EQ(assets::image_asset("HelloWorld")->raw, 145);
  EXPECT_EQ(assets::image_asset("wall-28")->raw, 394);
  EXPECT_EQ(assets::ascii.raw, 395);
  EXPECT_EQ(assets::deva.raw, 396);
  EXPECT_EQ(assets_testing::start_assets(), 397) << "textures right after start-up";
  EXPECT_EQ(assets::image_asset("absorb-1")->z.size() > 1, true);
  EXPECT_EQ(assets::image_asset("no-such-image"), nullptr);
}

// Names compare by a key without hyphens and underscores and with "png" at the end. That ending
// decides when one name begins another: "...quenbalpcpng" comes before "...quenbalpng" because c
// sorts before n, so the longer name is first, while "lorepagepng" precedes "lorepagereadpng"
// because p sorts before r.
TEST_F(Assets, SortKeyOrdersNames) {
  auto pos = [](const char* n) { return assets::image_asset(n)->raw; };
  EXPECT_LT(pos("bolt-button-quenbal-pc"), pos("bolt-button-quenbal"));
  EXPECT_LT(pos("bolt-button"), pos("bolt-button-scaled-pc"));
  EXPECT_LT(pos("bolt-button-scaled-pc"), pos("bolt-button-scaled"));
  EXPECT_LT(pos("characters-skeleton-archer"), pos("characters-skeleton"));
  EXPECT_LT(pos("gate-bottom-open"), pos("gate-bottom"));
  EXPECT_LT(pos("lore-page"), pos("lore-page-read"));
  EXPECT_EQ(assets::sort_key("velka-columns-alt_1"), "velkacolumnsalt1png");
}

TEST_F(Assets, EveryDescriptorAndBlockMatchesTheCatalogue) {
  auto rows = catalogue();
  ASSERT_EQ(rows.size(), 395u);
  ASSERT_EQ(assets::image_assets().size(), 395u);
  int position = 0;
  // Start and end addresses of each decoded texture and each compressed block, gathered for the
  // overlap check after the loop.
  std::vector<std::pair<const std::uint8_t*, const std::uint8_t*>> blocks;
  for (const auto& a : assets::image_assets()) {
    SCOPED_TRACE(std::string(a.name));
    const auto& r = rows.at(std::string(a.name));
    const int tw = assets::pow2_at_least(r.iw), th = assets::pow2_at_least(r.ih);
    EXPECT_EQ(a.raw, position++);
    EXPECT_EQ(a.img.width, r.iw);
    EXPECT_EQ(a.img.height, r.ih);
    EXPECT_EQ(a.img.texture, a.raw);
    // Half a unit of the sixth decimal, the most that rounding to six places can move the
    // quotient.
    EXPECT_NEAR(a.img.u2, static_cast<double>(r.iw) / tw, 5e-7);
    EXPECT_NEAR(a.img.v2, static_cast<double>(r.ih) / th, 5e-7);
    const std::size_t size = static_cast<std::size_t>(tw) * th * r.bpp;
    ASSERT_GE(a.z.size(), 2u);
    EXPECT_EQ(a.z[0], 1);
    // The top three bits of the second byte hold the level: 0 below 65536 bytes, 1 from there on.
    // A 256 x 256 alpha block has exactly 65536 bytes and already needs 1.
    EXPECT_EQ(a.z[1] >> 5, size < 65536 ? 0 : 1) << "level by size";
    auto pixels = core::u8vector_decompress(a.z);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->size(), size);
    EXPECT_EQ(glcore::glCoreTextureWidth(a.raw), tw);
    EXPECT_EQ(glcore::glCoreTextureHeight(a.raw), th);
    // The texture holds exactly the decoded block, in the format of its size, apart from
    // every other block and stored copy.
    const auto texture = glcore::glCoreTextureData(a.raw);
    ASSERT_TRUE(texture.has_value());
    EXPECT_TRUE(std::ranges::equal(*texture, *pixels));
    const glcore::TextureEntry& e = *glcore::glcore_texture_entry(a.raw);
    EXPECT_EQ(e.format, r.bpp == 4   ? glcore::GL_RGBA
                        : r.bpp == 3 ? glcore::GL_RGB
                                     : glcore::GL_ALPHA);
    EXPECT_EQ(e.filter, glcore::GL_LINEAR);
    EXPECT_EQ(e.wrap, glcore::GL_CLAMP);
    blocks.emplace_back(texture->data(), texture->data() + texture->size());
    blocks.emplace_back(a.z.data(), a.z.data() + a.z.size());
  }
  std::sort(blocks.begin(), blocks.end());
  // With the ranges sorted by start, comparing neighbours is enough: if none runs into the next,
  // no two overlap. Ranges that merely meet are allowed.
  for (std::size_t i = 1; i < blocks.size(); ++i) EXPECT_LE(blocks[i - 1].second, blocks[i].first);
  // Exact values, because the tolerance in the loop cannot settle a tie: 0.507812 and 0.507813 are
  // equally far from 65/128 = 0.5078125.
  EXPECT_EQ(assets::image_asset("chip-button-quenbal")->img.u2, 0.507812);
  EXPECT_EQ(assets::image_asset("help-03")->img.u2, 0.623047);
  EXPECT_EQ(assets::image_asset("help-03")->img.v2, 0.9375);
  auto test_image = core::u8vector_decompress(assets::image_asset("test-image")->z);
  EXPECT_EQ(*test_image, std::vector<uint8_t>(64, 0));
}

// The font atlases hold what their stored blocks decode to, as one-byte alpha textures that
// repeat.
TEST_F(Assets, FontAtlasesHoldTheirDecodedBlocks) {
  for (const auto* f : {&assets::ascii, &assets::deva}) {
    SCOPED_TRACE(std::string(f->name));
    const auto decoded = core::u8vector_decompress(f->z);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(std::ranges::equal(*glcore::glCoreTextureData(f->raw), *decoded));
    const glcore::TextureEntry& e = *glcore::glcore_texture_entry(f->raw);
    EXPECT_EQ(e.format, glcore::GL_ALPHA);
    EXPECT_EQ(e.filter, glcore::GL_LINEAR);
    EXPECT_EQ(e.wrap, glcore::GL_REPEAT);
  }
}

// The named constants and the lookup by name must lead to the same pictures. The literal index 317
// also moves when a picture that sorts earlier is added or removed.
TEST_F(Assets, NamedDescriptorsAreTheReadImages) {
  EXPECT_EQ(assets::floor_img, assets::image_asset("floor")->img);
  EXPECT_EQ(assets::velka_tongeAmalgam_img.texture, assets::image_asset("velka-tongeAmalgam")->raw);
  EXPECT_EQ(assets::ostrel_hurt_skeleton1_fast_img.width, 16);
  EXPECT_EQ(assets::test_button_closed_img.texture, 317);
}

TEST(PixelBlock, AsymmetricPictureLandsBottomRowFirst) {
  // A 3 x 2 picture, top row first: pixels a b c over d e f; only red varies.
  std::vector<uint8_t> rgba;
  for (int red = 1; red <= 6; ++red) rgba.insert(rgba.end(), {static_cast<uint8_t>(red), 0, 0, 9});
  auto block = assets::texture_block(rgba.data(), 3, 2, 4);
  ASSERT_EQ(block.size(), 4u * 2 * 4);
  // Width 3 is padded to 4 and the rows are flipped: d e f and a zero, then a b c and a zero.
  const uint8_t expect_red[] = {4, 5, 6, 0, 1, 2, 3, 0};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(block[i * 4], expect_red[i]);
    EXPECT_EQ(block[i * 4 + 3], i % 4 == 3 ? 0 : 9);
  }
  // One byte per pixel takes the alpha channel, so the nines appear and not the red values 1 to 6.
  auto alpha = assets::texture_block(rgba.data(), 3, 2, 1);
  EXPECT_EQ(alpha, (std::vector<uint8_t>{9, 9, 9, 0, 9, 9, 9, 0}));
}

// ---------------------------------------------------------------- fonts

struct FontCase {
  const assets::FontTable* table;
  const char* name;
  int line_height;
  int atlas_width;
  // For the ASCII tables, the entry for code 0 plus the 95 codes 32 to 126, which makes 96.
  int entries;
};

class Fonts : public Assets {};

TEST_F(Fonts, TablesObeyTheStructuralRules) {
  const FontCase cases[] = {
      {&assets::ascii_12_fnt, "ascii_12", 12, 1024, 96},
      {&assets::ascii_14_fnt, "ascii_14", 13, 1024, 96},
      {&assets::ascii_16_fnt, "ascii_16", 15, 1024, 96},
      {&assets::ascii_18_fnt, "ascii_18", 17, 1024, 96},
      {&assets::deva_18_fnt, "deva_18", 26, 512, 129},
  };
  struct Box {
    int x0, y0, x1, y1;
  };
  // Tables that share an atlas add to the same list, so glyphs of different sizes are checked
  // against each other as well.
  std::map<int, std::vector<Box>> boxes;  // by atlas
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& t = *c.table;
    ASSERT_EQ(static_cast<int>(t.size()), c.entries);
    EXPECT_EQ(assets::font_line_height(t), c.line_height);
    // The entry for code 0 draws nothing; its image height carries the line height of the table.
    const auto& zero = t.front();
    EXPECT_EQ(zero.code, 0);
    EXPECT_EQ(zero.image.width, 0);
    EXPECT_EQ(zero.image.height, c.line_height);
    EXPECT_EQ(zero.offsetx(), 0);
    EXPECT_EQ(zero.advancex(), 0.0);
    EXPECT_EQ(zero.offsety(), 0);
    EXPECT_EQ(t[1].code, 32);
    EXPECT_EQ(t[1].image.width, 0);
    EXPECT_EQ(t[1].image.height, 0);
    EXPECT_GT(t[1].advancex(), 0.0);
    const int atlas = zero.image.texture;
    const int tw = c.atlas_width, th = 64;
    for (std::size_t i = 1; i < t.size(); ++i) {
      const auto& e = t[i];
      SCOPED_TRACE(e.code);
      if (i > 1) {
        EXPECT_GT(e.code, t[i - 1].code);
      }
      EXPECT_EQ(e.image.texture, atlas);
      EXPECT_TRUE(e.offsetx_field && e.advancex_field && e.offsety_field) << "five elements";
      // Multiplying by 64 only changes the exponent of a double, so the comparison with the floor
      // is exact.
      EXPECT_EQ(e.advancex() * 64, std::floor(e.advancex() * 64)) << "a multiple of 1/64";
      // Recover the box from u1 and v2, then check every coordinate rule.
      const int x = static_cast<int>(std::lround(e.image.u1 * tw));
      // Six decimals are off by at most 0.0000005, about 0.0005 of a pixel at width 1024, so
      // rounding finds the exact pixel.
      const int y = static_cast<int>(std::lround(e.image.v2 * th));
      const int w = static_cast<int>(e.image.width), h = static_cast<int>(e.image.height);
      EXPECT_EQ(e.image.u1, round6(x, tw));
      // The far edges lie half a texel beyond the box. For y = 10 and h = 9, v1 = 39/128 =
      // 0.3046875, stored as 0.304688, and v2 = 10/64 = 0.15625. Even the space, with height 0,
      // thus has v1 above v2.
      EXPECT_EQ(e.image.v1, round6(2 * (y + h) + 1, 2 * th));
      EXPECT_EQ(e.image.u2, round6(2 * (x + w) + 1, 2 * tw));
      EXPECT_EQ(e.image.v2, round6(y, th));
      EXPECT_GT(e.image.v1, e.image.v2);
      // The far edge falls on the centre of column x + w, so that column must exist in the atlas;
      // the same holds for row y + h.
      EXPECT_LE(x + w, tw - 1) << "clear of the last column";
      EXPECT_LE(y + h, th - 1) << "clear of the last row";
      boxes[atlas].push_back({x, y, x + w, y + h});
    }
    if (c.atlas_width == 1024) {
      for (int code = 32; code <= 126; ++code) EXPECT_NE(assets::font_glyph(t, code), nullptr);
      EXPECT_EQ(t.size(), 96u);
    }
  }
  for (auto& [atlas, list] : boxes) {
    SCOPED_TRACE(atlas);
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        // x1 and y1 are the first column and row past the box, so the comparisons are strict: x1 =
        // 10 against x0 = 10 touches, while x0 = 11 leaves column 10 empty for the half texel of
        // overshoot.
        const Box &a = list[i], &b = list[j];
        // At least one empty column or row between the two boxes.
        bool apart = a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0;
        ASSERT_TRUE(apart) << "boxes " << i << " and " << j << " touch";
      }
  }
}

TEST_F(Fonts, LookupsAndShortEntries) {
  const auto* zero = assets::font_glyph(assets::ascii_14_fnt, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->image.height, 13);
  EXPECT_EQ(zero->image.u2, 0.0);
  const auto* space = assets::font_glyph(assets::ascii_12_fnt, 32);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->image.width, 0);
  EXPECT_GT(space->advancex(), 0.0);
  for (int code : {10, 31, 127}) EXPECT_EQ(assets::font_glyph(assets::ascii_16_fnt, code), nullptr);
  // A gap below the highest code: the lookup must match the code itself and not count from the
  // start of the table.
  EXPECT_EQ(assets::font_glyph(assets::deva_18_fnt, 0x978), nullptr);
  EXPECT_NE(assets::font_glyph(assets::deva_18_fnt, 0x97F), nullptr);

  glcore::ImageDescriptor img{7, 11, 395, 0.1, 0.2, 0.3, 0.0};
  auto e = assets::GlyphEntry::short_form(65, img);
  EXPECT_EQ(e.offsetx(), 0);
  EXPECT_EQ(e.advancex(), 7.0);
  EXPECT_EQ(e.offsety(), 11);
  // Without an entry for code 0 the line height falls back on the glyphs, here the single one 11
  // high.
  assets::FontTable no_zero{e};
  EXPECT_EQ(assets::font_line_height(no_zero), 11);
}

// Only an entry with all five elements carries its own placement; any shorter one (two, three
// or four elements) reads with the defaults of the short form.
TEST(GlyphEntry, EntryWithoutAllFiveElementsTakesTheDefaults) {
  const glcore::ImageDescriptor img{7, 11, 395, 0.1, 0.2, 0.3, 0.0};
  struct Case {
    const char* what;
    assets::GlyphEntry entry;
    int offsetx;
    double advancex;
    int offsety;
  };
  // Empty braces leave a field unset. The row "four" sets 2 and 5.5 and still reads 0, 7.0 and 11:
  // the placement counts as a whole or not at all.
  const Case cases[] = {
      {"two", {65, img, {}, {}, {}}, 0, 7.0, 11},
      {"three", {65, img, 2, {}, {}}, 0, 7.0, 11},
      {"four", {65, img, 2, 5.5, {}}, 0, 7.0, 11},
      {"five", {65, img, 2, 5.5, 3}, 2, 5.5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.entry.offsetx(), c.offsetx);
    EXPECT_EQ(c.entry.advancex(), c.advancex);
    EXPECT_EQ(c.entry.offsety(), c.offsety);
  }
}

// The generator's output depends on its inputs only.
TEST(AssetGenerator, TwoRunsGiveIdenticalBytes) {
  auto run = [](const std::string& out) {
    std::string cmd = std::string(MORROWGAST_ASSETGEN) + " " + MORROWGAST_SOURCE_DIR +
                      "/assets/catalogue.tsv " + MORROWGAST_SOURCE_DIR + "/assets/images " +
                      MORROWGAST_ASCII_FONT + " " + MORROWGAST_DEVA_FONT + " " + out;
    return std::system(cmd.c_str());
  };
  auto slurp = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The process id keeps test runs going on at the same time out of each other's folders.
  const std::string base = ::testing::TempDir() + "assetgen-" + std::to_string(getpid());
  ASSERT_EQ(run(base + "-a"), 0);
  ASSERT_EQ(run(base + "-b"), 0);
  for (const char* f : {"/asset_blob.bin", "/include/assets/images.h"})
    EXPECT_EQ(slurp(base + "-a" + f), slurp(base + "-b" + f)) << f;
  // The data source names its own blob path; apart from that it is identical.
  std::string a = slurp(base + "-a/asset_data.cpp"), b = slurp(base + "-b/asset_data.cpp");
  // Removes each mention of the output folder, since the two runs necessarily differ in it.
  auto strip = [&](std::string s, const std::string& dir) {
    for (auto p = s.find(dir); p != std::string::npos; p = s.find(dir)) s.erase(p, dir.size());
    return s;
  };
  EXPECT_EQ(strip(a, base + "-a"), strip(b, base + "-b"));
  // Differences found above do not stop the test, so the folders still go; a generator run that
  // fails ends it earlier and leaves them in place.
  std::filesystem::remove_all(base + "-a");
  std::filesystem::remove_all(base + "-b");
}

}  // namespace

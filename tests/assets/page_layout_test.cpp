// The generator's drawn sources: page layouts (commands, text, icons, their errors) and the
// procedural recipes (pulse frames, the dust circle, walls), checked on their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "pages.h"
#include "procedural.h"

namespace {

using assetgen::Canvas;
using assetgen::Rgba;

// Merges both files into one palette. Assigning through p[k] lets the second file replace a colour
// of the same name from the first.
assets::Palette read_palettes() {
  assets::Palette p;
  for (const char* f : {"palette.txt", "palette-pages.txt"}) {
    std::ifstream in(std::string(MORROWGAST_SOURCE_DIR) + "/assets/images/" + f);
    std::stringstream s;
    s << in.rdbuf();
    for (const auto& [k, v] : assets::parse_palette(s.str())) p[k] = v;
  }
  return p;
}

// Holds one FreeType face and the services that render_page draws with. The services keep a
// pointer to palette_ and the face handle, so both must stay alive for as long as page() is
// called.
class PageLayout : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&lib_), 0);
    ASSERT_EQ(FT_New_Face(lib_, MORROWGAST_ASCII_FONT, 0, &face_), 0);
    services_.palette = &palette_;
    services_.face = face_;
    services_.icon = [](const std::string& name) {
      if (name != "dot") throw std::runtime_error("no icon " + name);
      // A 2 x 3 picture: one white pixel at the top-left, the rest clear.
      assets::PixelArt a{2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 0)};
      // The first four bytes are the red, green, blue and alpha of the top-left pixel; the other
      // five pixels keep alpha 0.
      a.rgba[0] = a.rgba[1] = a.rgba[2] = a.rgba[3] = 255;
      return a;
    };
  }
  void TearDown() override {
    // The face goes before its library, because closing the library also frees the faces opened
    // from it.
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  // The width and height stand for the catalogue's size, and the layout's own size line must agree
  // with them: "size 64 30" against the default 64 x 32 is an error.
  Canvas page(const std::string& layout, int w = 64, int h = 32) {
    return assetgen::render_page("test", layout, w, h, services_);
  }

  assets::Palette palette_ = read_palettes();
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  assetgen::PageServices services_;
};

TEST_F(PageLayout, MalformedLayoutsNameTheirLine) {
  struct Row {
    const char* layout;
    const char* message;
  };
  // Each layout breaks one rule. An unclosed text block is reported at the line that opened it,
  // not at the end of the input, and a layout without any command has no line to name.
  const Row rows[] = {
      {"clear outline\n", "line 1: the layout must begin with size"},
      {"size 64 30\n", "line 1: the size differs from the catalogue's 64x32"},
      {"size 64 32\nblur 1\n", "line 2: unknown command blur"},
      {"size 64 32\nclear no-such-colour\n", "line 2: colour no-such-colour is not in the palette"},
      {"size 64 32\ntext 0 0 60 left\nnever ended\n", "line 2: text without end"},
      {"size 64 32\nline 0 0 10 left Unbreakable\n", "line 2: a word does not fit the text box"},
      {"size 64 32\nline 0 0 60 middle x\n", "line 2: unknown alignment middle"},
      {"size 64 32\nicon dot 1 0 0 rot45\n", "line 2: unknown turn rot45"},
      {"size 64 32\nicon missing 1 0 0\n", "line 2: no icon missing"},
      {"# only a comment\n", "the layout has no size line"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.layout);
    try {
      page(r.layout);
      // Reached only when the layout was accepted, so a missing error fails the row without
      // stopping the others.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

TEST_F(PageLayout, TextStaysInItsBoxInItsColours) {
  // The box starts at x 10, y 4 and is 44 wide, so its last column is 53. The starred word takes
  // the accent colour. The shadow is off because its pixels would fail the two-colour check below.
  Canvas c = page(
      "size 64 32\ncolour white\naccent eye-red\nshadow none\nfont 12\n"
      "line 10 4 44 center A *B*\n");
  const Rgba white = assetgen::colour(palette_, "white"),
             red = assetgen::colour(palette_, "eye-red");
  int inked = 0, reddish = 0, min_x = 64, max_x = -1;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      Rgba p = c.get(x, y);
      if (p.a == 0) continue;
      ++inked;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      // Only the two colours, at some coverage.
      bool is_white = p.r == white.r && p.g == white.g && p.b == white.b;
      // The edges of glyphs vary in alpha alone, so the colour channels can be compared exactly
      // even where a pixel is partly covered.
      bool is_red = p.r == red.r && p.g == red.g && p.b == red.b;
      EXPECT_TRUE(is_white || is_red) << x << "," << y;
      reddish += is_red;
      EXPECT_GE(y, 4);
      EXPECT_LT(y, 4 + 16);
    }
  EXPECT_GT(inked, 10);
  EXPECT_GT(reddish, 3);
  // Centred in 10..54: about as much room on each side.
  EXPECT_LE(std::abs((min_x - 10) - (53 - max_x)), 2);
}

TEST_F(PageLayout, VerseKeepsLinesAndProseWraps) {
  // Counts text lines as bands of inked pixel rows. run remembers whether the row above had ink,
  // so a band counts once, at its top row; two lines count as two only if an empty row lies
  // between them.
  auto rows_with_ink = [](const Canvas& c) {
    int rows = 0, run = 0;
    for (int y = 0; y < c.h; ++y) {
      bool any = false;
      for (int x = 0; x < c.w; ++x) any |= c.get(x, y).a > 0;
      if (any && !run) ++rows;
      run = any;
    }
    return rows;
  };
  const std::string head = "size 200 80\ncolour white\nshadow none\nfont 12\n";
  // The same two words three ways: prose joins its source lines into one, verse keeps the break,
  // and a box 40 wide forces prose to wrap.
  EXPECT_EQ(rows_with_ink(page(head + "text 0 0 200 left\nOne\nTwo\nend\n", 200, 80)), 1);
  EXPECT_EQ(rows_with_ink(page(head + "text 0 0 200 left verse\nOne\nTwo\nend\n", 200, 80)), 2);
  EXPECT_EQ(rows_with_ink(page(head + "text 0 0 40 left\nOne Two\nend\n", 200, 80)), 2);
}

TEST_F(PageLayout, IconsScaleAndTurn) {
  // Expected block for each turn. A quarter turn makes the 2 x 3 picture 3 x 2, so rot90, which
  // goes clockwise, moves the top-left pixel to the top right, at x 2, y 0.
  struct Row {
    const char* turn;
    int x, y;  // where the lit source pixel lands, in 2x2 blocks
  };
  // The source is 2 wide and 3 high with its top-left pixel lit.
  const Row rows[] = {
      {"", 0, 0}, {"flipx", 1, 0}, {"rot90", 2, 0}, {"rot180", 1, 2}, {"rot270", 0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.turn);
    Canvas c = page(std::string("size 64 32\nicon dot 2 4 4 ") + r.turn + "\n");
    int lit = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) lit += c.get(x, y).a > 0;
    // Scale 2 makes one source pixel a 2 x 2 block. With the picture at 4, 4, rot90 lights x 8 to
    // 9 and y 4 to 5; the two checks below read opposite corners of that block.
    EXPECT_EQ(lit, 4);
    EXPECT_EQ(c.get(4 + 2 * r.x, 4 + 2 * r.y).a, 255);
    EXPECT_EQ(c.get(5 + 2 * r.x, 5 + 2 * r.y).a, 255);
  }
}

double total_alpha(const Canvas& c) {
  double a = 0;
  for (const auto& p : c.px) a += p.a;
  return a;
}

// Compares alpha alone, pixel by pixel, and needs two canvases of the same size because the loop
// is bounded by the first.
double difference(const Canvas& a, const Canvas& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.px.size(); ++i) d += std::abs(a.px[i].a - b.px[i].a);
  return d;
}

// Pads the number to two digits as the picture names need: "circle-" and 7 give "circle-07".
std::string frame(const char* set, int k) {
  return std::string(set) + (k < 10 ? "0" : "") + std::to_string(k);
}

TEST(Procedural, PulseFramesBrightenSteadily) {
  const auto palette = read_palettes();
  for (const char* set : {"gray-highlight-", "red-highlight-", "blue-highlight-", "highlight-"}) {
    SCOPED_TRACE(set);
    // Starts below any possible sum, so frame 0 may be fully clear; from then on each frame must
    // hold strictly more alpha than the one before.
    double last = -1;
    for (int k = 0; k < 16; ++k) {
      auto c = assetgen::procedural_picture(frame(set, k), 16, 16, palette);
      ASSERT_TRUE(c);
      double a = total_alpha(*c);
      EXPECT_GT(a, last) << k;
      last = a;
    }
  }
}

TEST(Procedural, DustCircleLoopsWithoutAJump) {
  const auto palette = read_palettes();
  std::vector<Canvas> f;
  for (int k = 0; k < 16; ++k)
    f.push_back(*assetgen::procedural_picture(frame("circle-", k), 16, 16, palette));
  // The loop's own largest step sets the scale, so no fixed limit is needed: if neighbours differ
  // by at most 400, the wrap may differ by 500.
  double largest_step = 0;
  for (int k = 0; k + 1 < 16; ++k)
    largest_step = std::max(largest_step, difference(f[k], f[k + 1]));
  // Frame 15 leads into frame 0 no more abruptly than any two neighbours.
  EXPECT_LE(difference(f[15], f[0]), largest_step * 1.25);
}

TEST(Procedural, RecipesAreDeterministicAndSized) {
  const auto palette = read_palettes();
  struct Row {
    const char* name;
    int w, h;
  };
  const Row rows[] = {{"wall-01", 320, 480},
                      {"wall-28", 320, 480},
                      {"floor", 288, 288},
                      {"gates-top-monolithic", 288, 24},
                      {"gates-left-monolithic", 18, 288},
                      {"soccer", 128, 128},
                      {"circle-07", 16, 16}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto a = assetgen::procedural_picture(r.name, r.w, r.h, palette);
    auto b = assetgen::procedural_picture(r.name, r.w, r.h, palette);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->bytes(), b->bytes());
    // A known name with the wrong size throws, whereas the unknown names below give an empty
    // result.
    EXPECT_THROW(assetgen::procedural_picture(r.name, r.w + 1, r.h, palette), std::runtime_error);
  }
  EXPECT_FALSE(assetgen::procedural_picture("morsin-skeleton", 16, 24, palette));
  // The number must have two digits, and the circle frames stop at 15.
  EXPECT_FALSE(assetgen::procedural_picture("wall-1", 320, 480, palette));
  EXPECT_FALSE(assetgen::procedural_picture("circle-16", 16, 16, palette));
  // The empty pictures stay all zero.
  auto empty = assetgen::procedural_picture("test-image", 3, 3, palette);
  ASSERT_TRUE(empty);
  for (auto v : empty->bytes()) EXPECT_EQ(v, 0);
}

}  // namespace

// The artwork as a player sees it: every picture drawn through the real GL core under X, in
// sheets grouped by family at 1x and 3x, and mock-ups of the game screen (the arena with
// creatures, items, marks and the button rows; a tutorial card over it; the lore viewer on the
// first help page) placed as the game places them.  Set MORROWGAST_ART_SHEETS to a folder to
// keep the sheets there as PNG files for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/app_state.h"
#include "glcore/glcore.h"
#include "start.h"
#include "support/gl_context.h"

namespace {

// A picture's family, for grouping the sheets.
std::string family_of(std::string_view n) {
  auto starts = [&](std::string_view p) { return n.substr(0, p.size()) == p; };
  auto has = [&](std::string_view p) { return n.find(p) != std::string_view::npos; };
  if (starts("wall-")) return "walls";
  if (starts("tutorial-")) return "tutorial-cards";
  if (starts("ostrel-help-page-") || starts("help-0") || starts("lore-page") || starts("poems-") ||
      n == "powerful-wizard" || n == "text-buffer" || n == "empty-screen")
    return "pages";
  if (has("highlight-") || starts("circle-")) return "pulse-marks";
  if (has("button") || starts("ui-arrow-") || starts("lore-back") || starts("lore-next") ||
      starts("lore-prev") || n == "lore-row")
    return "buttons";
  if (n == "floor" || starts("gate")) return "arena";
  if (starts("inventory-") || starts("interface-") || starts("morsin-inventory-") || has("heart") ||
      starts("health-pill") || starts("items-") || starts("morsin-in-game-items") ||
      n == "velka-tome" || n == "misc-pointer")
    return "items-and-icons";
  if (starts("effects-") || starts("lightning-") || has("absorb") || n == "arrow-zero" ||
      n == "slime-ball-zero" || n == "puff-large" || starts("velka-mucus") ||
      starts("morsin-arrow") || n == "velka-teleport" || has("Pool") ||
      n == "environment-simpleBolt")
    return "effects";
  return "creatures-and-columns";
}

struct Sheet {
  std::string path;  // empty: not kept
  int w, h;
};

std::string sheet_path(const std::string& name) {
  const char* dir = std::getenv("MORROWGAST_ART_SHEETS");
  if (!dir) return {};
  std::filesystem::create_directories(dir);
  return (std::filesystem::path(dir) / (name + ".png")).string();
}

// A nearest-filtered twin of every image, for drawing pixels scaled up without blur.
std::map<std::string_view, glcore::TextureIndex>& crisp() {
  static std::map<std::string_view, glcore::TextureIndex> t;
  return t;
}

void draw(const assets::ImageAsset& a, double x, double y, double scale, bool sharp) {
  glcore::TextureIndex t = a.img.texture;
  if (sharp) {
    auto& c = crisp();
    auto it = c.find(a.name);
    if (it == c.end()) {
      auto px = glcore::glCoreTextureData(a.img.texture);
      std::vector<uint8_t> copy(px->begin(), px->end());
      it =
          c.emplace(a.name, glcore::glCoreTextureCreate(*glcore::glCoreTextureWidth(a.img.texture),
                                                        *glcore::glCoreTextureHeight(a.img.texture),
                                                        std::move(copy), glcore::GL_NEAREST))
              .first;
    }
    t = it->second;
  }
  glcore::glCoreTextureDraw(x, y, a.img.width * scale, a.img.height * scale, t, a.img.u1, a.img.v1,
                            a.img.u2, a.img.v2, 0.0);
}

const assets::ImageAsset& img(std::string_view name) {
  const assets::ImageAsset* a = assets::image_asset(name);
  if (!a) throw std::runtime_error("no image " + std::string(name));
  return *a;
}

double text_width(const assets::FontTable& font, const std::string& text) {
  double w = 0;
  for (unsigned char c : text)
    if (const auto* g = assets::font_glyph(font, c)) w += g->advancex();
  return w;
}

// Text along a baseline as the toolkit places glyphs, in the current colour.
void draw_text(const assets::FontTable& font, double x, double baseline, const std::string& text,
               double scale) {
  for (unsigned char c : text) {
    const assets::GlyphEntry* g = assets::font_glyph(font, c);
    if (!g) continue;
    if (g->image.width > 0)
      glcore::glCoreTextureDraw(x + g->offsetx() * scale,
                                baseline + (g->offsety() - g->image.height) * scale,
                                g->image.width * scale, g->image.height * scale, g->image.texture,
                                g->image.u1, g->image.v1, g->image.u2, g->image.v2, 0.0);
    x += g->advancex() * scale;
  }
}

class ArtSheets : public testing::Test {
 protected:
  void SetUp() override { assets_testing::start_assets(); }
  void TearDown() override {
    core::app_width.reset();
    core::app_height.reset();
  }

  // Draws with `paint` into a fresh w x h frame and returns the RGB read back (bottom row
  // first); keeps it as a PNG when asked.
  template <class Paint>
  std::vector<uint8_t> frame(const std::string& name, int w, int h, Paint paint) {
    testing_support::GlContext ctx(w, h);
    if (!ctx.ok()) return {};
    core::app_width = w;
    core::app_height = h;
    ctx.host_frame_setup();
    glcore::glCore_needsinit = true;  // a new context: drop the GPU copies made in the last one
    glcore::glCoreInit();
    crisp().clear();  // texture indices of the previous context's twins are of no use here
    glcore::glCoreColor(0xFFFFFFFFu);
    paint();
    ctx.finish();
    EXPECT_EQ(ctx.gl_error(), 0u) << name;
    auto rgb = glcore::glCoreReadPixels(0, 0, w, h);
    if (auto path = sheet_path(name); !path.empty())
      testing_support::write_png_bottom_up(path, rgb, w, h);
    return rgb;
  }
};

// Lit pixels (any channel above 40) in the rectangle of a frame read back bottom-up.
long lit(const std::vector<uint8_t>& rgb, int fw, int x0, int y0, int w, int h) {
  long n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint8_t* p = &rgb[(std::size_t(y) * fw + x) * 3];
      n += std::max({p[0], p[1], p[2]}) > 40;
    }
  return n;
}

TEST_F(ArtSheets, EveryFamilyDrawsAtOneAndThreeTimes) {
  {
    testing_support::GlContext probe(16, 16);
    GL_CONTEXT_OR_SKIP(probe);
  }
  std::map<std::string, std::vector<const assets::ImageAsset*>> families;
  for (const auto& a : assets::image_assets()) families[family_of(a.name)].push_back(&a);
  ASSERT_EQ(families.size(), 9u);
  std::size_t drawn = 0;
  for (const auto& [family, in_family] : families) {
    const auto& members = in_family;  // clang 14 cannot capture a structured binding
    for (int scale : {1, 3}) {
      SCOPED_TRACE(family + " at " + std::to_string(scale) + "x");
      // Shelf packing, left to right, top to bottom, 4 pixels apart.
      const int width = 2048, pad = 4;
      std::vector<std::pair<double, double>> at;
      int x = pad, y = pad, shelf = 0;
      for (const auto* a : members) {
        int w = int(a->img.width) * scale, h = int(a->img.height) * scale;
        if (x + w + pad > width) {
          x = pad;
          y += shelf + pad;
          shelf = 0;
        }
        at.emplace_back(x, y);
        x += w + pad;
        shelf = std::max(shelf, h);
      }
      const int height = y + shelf + pad;
      if (height > 4096) continue;  // the big pages at 3x do not fit one sheet; see the mock-ups
      auto rgb =
          frame(family + "-" + std::to_string(scale) + "x", width, height, [&, &members = members] {
            for (std::size_t i = 0; i < members.size(); ++i)
              draw(*members[i], at[i].first, height - at[i].second - members[i]->img.height * scale,
                   scale, scale > 1);
          });
      ASSERT_FALSE(rgb.empty());
      EXPECT_GT(lit(rgb, width, 0, 0, width, height), 0);
      if (scale == 1) drawn += members.size();
    }
  }
  EXPECT_EQ(drawn, assets::image_assets().size());
}

// The game screen: 320 x 480 units, board cell (x, y) drawn with its lower-left corner at
// (16x + 16, 447 - 16y), the floor at (16, 176), the walls and buttons where the game puts them.
void paint_game(double s, bool card, bool lore) {
  auto at = [&](std::string_view name, double x, double y) {
    draw(img(name), x * s, y * s, s, s > 1);
  };
  auto cell = [&](std::string_view name, double bx, double by) {
    at(name, 16 * bx + 16, 447 - 16 * by);
  };
  at("floor", 16, 176);
  at("gates-bottom-monolithic", 16, 447 + 17);
  at("gates-left-monolithic", -2, 175);
  at("gates-right-monolithic", 304, 175);
  at("gates-top-monolithic", 16, 159);
  cell("gate-left-open", -1, 6);
  // Marks under everything: a bolt's line of red, the column's gray, the dust mark.
  // Neighbouring tiles show neighbouring frames, as the game's rotations do.
  auto frame_name = [](const char* set, int k) {
    return std::string(set) + (k < 10 ? "0" : "") + std::to_string(k);
  };
  for (int i = 0; i < 4; ++i) cell(frame_name("red-highlight-", 15 - i), 9, 8 - i);
  for (int i = 0; i < 3; ++i) cell(frame_name("gray-highlight-", 13 - i), 10 + i, 9);
  cell("blue-highlight-15", 8, 9);
  cell("circle-04", 5, 12);
  struct Thing {
    const char* name;
    double x, y;
  };
  // In drawing order: the higher rows first, so lower rows stand in front.
  std::vector<Thing> things = {{"morsin-columnNew", 3, 3},
                               {"morsin-columnDamaged", 4, 3},
                               {"morsin-columnWrecked", 5, 3},
                               {"morsin-evilColumnNew", 13, 4},
                               {"morsin-skeleton-armored", 9, 5},
                               {"morsin-skeletonArcher", 2, 6},
                               {"morsin-spectral-mage", 15, 6},
                               {"morsin-skeleton-fast", 9, 7},
                               {"morsin-in-game-items-skull", 12, 8},
                               {"morsin-morrowgast", 9, 9},
                               {"morsin-brute", 6, 10},
                               {"morsin-bloat2", 14, 11},
                               {"morsin-in-game-items-entrails", 3, 12},
                               {"morsin-undeadKnight", 11, 13},
                               {"velka-tome", 7, 14},
                               {"heart", 12, 15},
                               {"morsin-mari-lwyd", 1, 16},
                               {"ostrel-lithoxoos-03", 16, 17}};
  for (const auto& t : things) cell(t.name, t.x, t.y);
  // The button rows (board rows 24 and 28) and the counters over their lower-left corners.
  cell("ostrel-column-button-PC", 1, 24);
  cell("wait-button-quenbal-pc", 5, 24);
  cell("ostrel-bolt-button-PC", 13, 24);
  const char* row[] = {"ostrel-skull-button-PC", "dust-button-quenbal-pc", "chip-button-quenbal-pc",
                       "entrails-button-quenbal-pc", "ostrel-eyeball-button-PC"};
  const char* counts[] = {"3", "1", "0", "2", "1"};
  for (int i = 0; i < 5; ++i) {
    cell(row[i], -1 + 4 * i, 28);
    draw_text(assets::ascii_18_fnt, (16 * (-0.875 + 4 * i) + 16) * s, (447 - 16 * 27.8125) * s,
              counts[i], s);
  }
  at("lore-button-help-version", 0, 456);
  at("sound-and-music-button", 296, 456);
  const std::string survived = "SURVIVED: 42";
  draw_text(assets::ascii_18_fnt, (160 - text_width(assets::ascii_18_fnt, survived) / 2) * s,
            143 * s, survived, s);
  glcore::glCoreColor(0xFF71B33Cu);  // MediumSeaGreen, the control hints' colour
  const std::string hint = "LINE UP MONSTERS TO GAIN MORE";
  draw_text(assets::ascii_14_fnt, (160 - text_width(assets::ascii_14_fnt, hint) / 2) * s, 300 * s,
            hint, s);
  glcore::glCoreColor(0xFFFFFFFFu);
  if (card) at("tutorial-pc-002", 0, 0);
  if (lore) {
    at("lore-page", 0, 0);
    at("ostrel-help-page-01", 0, 0);
    glcore::glCoreColor(0xFF000000u);
    draw_text(assets::ascii_12_fnt, 8 * s, 468 * s, "Book 1/1", s);
    draw_text(assets::ascii_12_fnt, 8 * s, 456 * s, "Page 1/4", s);
    draw_text(assets::ascii_12_fnt, 8 * s, 444 * s, "(3 unread)", s);
    glcore::glCoreColor(0xFFFFFFFFu);
    at("lore-button-help-version", 296, 0);
  }
}

TEST_F(ArtSheets, GameScreenMockUps) {
  struct Case {
    const char* name;
    bool card, lore;
  };
  for (const Case& c :
       {Case{"game-screen", false, false}, Case{"game-screen-tutorial-card", true, false},
        Case{"game-screen-lore-viewer", false, true}}) {
    for (int s : {1, 3}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(s) + "x");
      auto rgb = frame(std::string(c.name) + "-" + std::to_string(s) + "x", 320 * s, 480 * s,
                       [&] { paint_game(s, c.card, c.lore); });
      if (rgb.empty()) GTEST_SKIP() << "no GL display";
      const int w = 320 * s;
      // The arena, the button rows and the counters all left something on the screen.
      EXPECT_GT(lit(rgb, w, 16 * s, 176 * s, 288 * s, 288 * s), 288 * 288 * s * s / 2);
      EXPECT_GT(lit(rgb, w, 0, 0, 320 * s, 127 * s), 320 * 127 * s * s / 2);
      if (!c.lore) {
        // The count well of the skull button stays dark but for the white digit.
        long well = lit(rgb, w, 3 * s, 3 * s, 20 * s, 14 * s);
        EXPECT_LT(well, 20 * 14 * s * s / 2);
      }
    }
  }
}

}  // namespace

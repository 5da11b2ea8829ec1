// Every compiled-in picture and a line of text in each font and size, drawn through the real
// GL core under X (Xvfb in CI) and read back.  Set MORROWGAST_CONTACT_SHEET to a PNG path to
// keep the sheet for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/assets.h"
#include "core/app_state.h"
#include "glcore/glcore.h"
#include "start.h"
#include "support/gl_context.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024, kCell = 48;

// Draws text along a baseline the way the toolkit places glyphs: the box's left edge offsetx
// right of the pen, its bottom edge at baseline + offsety - h; then the pen moves on.
void draw_text(const assets::FontTable& font, double x, double baseline, std::u32string_view text) {
  for (char32_t c : text) {
    const assets::GlyphEntry* g = assets::font_glyph(font, static_cast<int>(c));
    if (!g) continue;
    if (g->image.width > 0)
      glcore::glCoreTextureDraw(x + g->offsetx(), baseline + g->offsety() - g->image.height,
                                g->image.width, g->image.height, g->image.texture, g->image.u1,
                                g->image.v1, g->image.u2, g->image.v2, 0.0);
    x += g->advancex();
  }
}

TEST(ContactSheet, EveryPictureAndFontDraws) {
  testing_support::GlContext ctx(kWidth, kHeight);
  GL_CONTEXT_OR_SKIP(ctx);
  assets_testing::start_assets();
  core::app_width = kWidth;
  core::app_height = kHeight;
  ctx.host_frame_setup();
  // A new context: the GL state must be set up again and the GPU copies that an earlier test
  // of this process made in its own context dropped, or the textures bind to stale names.
  glcore::glCore_needsinit = true;
  glcore::glCoreInit();
  glcore::glCoreColor(0xFFFFFFFFu);

  const int columns = kWidth / kCell;
  int i = 0;
  for (const auto& a : assets::image_assets()) {
    const double scale = std::min(1.0, (kCell - 4) / std::max(a.img.width, a.img.height));
    const double x = (i % columns) * kCell + 2, y = kHeight - (i / columns + 1) * kCell + 2;
    glcore::glCoreTextureDraw(x, y, a.img.width * scale, a.img.height * scale, a.img.texture,
                              a.img.u1, a.img.v1, a.img.u2, a.img.v2, 0.0);
    ++i;
  }
  const std::u32string sample = U"The quick brown fox jumps over the lazy dog 0123456789 !?";
  double baseline = 200;
  for (const auto* font : {&assets::ascii_12_fnt, &assets::ascii_14_fnt, &assets::ascii_16_fnt,
                           &assets::ascii_18_fnt}) {
    draw_text(*font, 10, baseline, sample);
    baseline -= assets::font_line_height(*font) + 8;
  }
  const double deva_baseline = baseline - 8;
  draw_text(assets::deva_18_fnt, 10, deva_baseline,
            U"\u0915\u0916\u0917 \u0928\u092E\u0938\u094D\u0924\u0947 \u0966\u0967\u0968\u0969");
  ctx.finish();
  EXPECT_EQ(ctx.gl_error(), 0u);

  const std::vector<uint8_t> rgb = glcore::glCoreReadPixels(0, 0, kWidth, kHeight);
  ASSERT_EQ(rgb.size(), std::size_t(kWidth) * kHeight * 3);
  if (const char* path = std::getenv("MORROWGAST_CONTACT_SHEET"))
    testing_support::write_png_bottom_up(path, rgb, kWidth, kHeight);

  // The text band holds ink: every font line left some lit pixels.
  long lit = 0;
  for (int y = 120; y < 215; ++y)
    for (int x = 0; x < 700; ++x) lit += rgb[(std::size_t(y) * kWidth + x) * 3] > 128;
  EXPECT_GT(lit, 1000);
  // So does the deva line below them.
  long deva_lit = 0;
  for (int y = static_cast<int>(deva_baseline) - 8; y < deva_baseline + 18; ++y)
    for (int x = 0; x < 400; ++x) deva_lit += rgb[(std::size_t(y) * kWidth + x) * 3] > 128;
  EXPECT_GT(deva_lit, 100);
  core::app_width.reset();
  core::app_height.reset();
}

}  // namespace

// The GL core drawing into a real Mesa context (Xvfb in CI).  Each test has its own
// context, so GL state never leaks between tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/app_state.h"
#include "glcore/glcore.h"
#include "support/gl_context.h"
#include "support/log_capture.h"

using namespace glcore;

namespace {

using Rgb = std::array<int, 3>;

class Pixels : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;
  void SetUp() override {
    GL_CONTEXT_OR_SKIP(ctx);
    set_gl_backend(nullptr);
    glcore_startup();
    core::app_width = kSize;
    core::app_height = kSize;
  }
  void TearDown() override {
    glcore_startup();
    core::app_width.reset();
    core::app_height.reset();
  }
  // A frame as the GUI toolkit runs one without a game hook: set-up, then drawing.
  void begin_frame() {
    ctx.host_frame_setup();
    glCoreInit();
  }
  Rgb pixel(int x, int y) {
    const std::vector<uint8_t> p = glCoreReadPixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }
  static TextureIndex solid(uint8_t value, int bytes_per_pixel) {
    return glCoreTextureCreate(4, 4, std::vector<uint8_t>(16 * bytes_per_pixel, value));
  }

  testing_support::GlContext ctx{kSize, kSize};
  testing_support::LogCapture log;
};

}  // namespace

TEST_F(Pixels, TextureDrawnOneToOneReadsBackItsTexels) {
  struct Row {
    int bpp, w, h;
  };
  // Rows of 2, 6 and 15 bytes are not a multiple of 4 (OpenGL's unpack alignment).
  for (const Row r : {Row{3, 8, 4}, Row{4, 8, 4}, Row{1, 2, 4}, Row{1, 6, 3}, Row{3, 5, 3}}) {
    SCOPED_TRACE(std::to_string(r.bpp) + " bytes, " + std::to_string(r.w) + " wide");
    std::vector<uint8_t> texels(static_cast<size_t>(r.w * r.h * r.bpp));
    auto fill = [&](int seed) {
      for (size_t i = 0; i < texels.size(); ++i) {
        if (r.bpp == 1)  // coverage of a white tint: 0 or 255 keeps blending exact
          texels[i] = (i * 5 + static_cast<size_t>(seed)) % 3 == 0 ? 255 : 0;
        else
          texels[i] = (r.bpp == 4 && i % 4 == 3) ? 255 : static_cast<uint8_t>(i * 37 + 11 + seed);
      }
    };
    fill(0);
    const TextureIndex t = glCoreTextureCreate(r.w, r.h, texels);
    // Drawn after the upload, then again after the update replaced the image.
    for (const int seed : {0, 1}) {
      SCOPED_TRACE(seed ? "updated" : "uploaded");
      begin_frame();  // without a hook the GPU copy survives the frame entry
      if (seed) {
        fill(seed);
        std::copy(texels.begin(), texels.end(), glCoreTextureData(t)->begin());
        glCoreTextureUpdate(t);
      }
      glCoreColor(0xFFFFFFFFu);
      glCoreTextureDraw(10, 20, 0, 0, t, 0, 0, 1, 1, 0);
      // At most 5 wide: rows of 15 bytes, which OpenGL would pad to 16.
      const int rw = std::min(r.w, 5);
      const std::vector<uint8_t> got = glCoreReadPixels(10, 20, rw, r.h);
      ASSERT_EQ(got.size(), static_cast<size_t>(rw * r.h * 3));
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < rw; ++x)
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(got[static_cast<size_t>((y * rw + x) * 3 + k)],
                      texels[static_cast<size_t>((y * r.w + x) * r.bpp + (r.bpp == 1 ? 0 : k))])
                << x << "," << y;
    }
  }
  EXPECT_EQ(ctx.gl_error(), 0u);
}

TEST_F(Pixels, RotatedRectangleCoversTheTurnedArea) {
  const TextureIndex white = solid(255, 4);
  begin_frame();
  glCoreTextureDraw(20, 20, 20, 10, white, 0, 0, 1, 1, 90);  // turned: x 25..35, y 15..35
  struct Probe {
    int x, y;
    bool covered;
  };
  for (const Probe p :
       {Probe{30, 25, true}, Probe{26, 16, true}, Probe{33, 34, true}, Probe{22, 25, false},
        Probe{38, 22, false}, Probe{30, 13, false}, Probe{30, 36, false}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(pixel(p.x, p.y), (p.covered ? Rgb{255, 255, 255} : Rgb{0, 0, 0}));
  }
}

TEST_F(Pixels, CornerColoursLandAtTheirCorners) {
  const TextureIndex white = solid(255, 4);
  begin_frame();
  const uint32_t colours[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  glCoreTextureGradientDraw(0, 0, 32, 32, white, 0, 0, 1, 1, 0, colours);
  struct Probe {
    int x, y;
    Rgb colour;
  };
  for (const Probe p : {Probe{0, 31, {255, 0, 0}}, Probe{31, 31, {0, 255, 0}},
                        Probe{0, 0, {0, 0, 255}}, Probe{31, 0, {255, 255, 255}}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const Rgb got = pixel(p.x, p.y);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], p.colour[k], 16);
  }
}

TEST_F(Pixels, AlphaTextureIsTintedByTheCurrentColour) {
  std::vector<uint8_t> coverage(16);
  for (int i = 0; i < 16; ++i) coverage[i] = (i % 4) < 2 ? 255 : 0;  // left half covered
  const TextureIndex t = glCoreTextureCreate(4, 4, coverage);
  begin_frame();
  glCoreColor(0xFF2080E0u);  // opaque; red 0xE0, green 0x80, blue 0x20
  glCoreTextureDraw(0, 0, 0, 0, t, 0, 0, 1, 1, 0);
  EXPECT_EQ(pixel(0, 0), (Rgb{0xE0, 0x80, 0x20}));
  EXPECT_EQ(pixel(1, 3), (Rgb{0xE0, 0x80, 0x20}));
  EXPECT_EQ(pixel(3, 0), (Rgb{0, 0, 0}));
}

TEST_F(Pixels, FirstHookFrameDraws) {
  const TextureIndex white = solid(255, 4);
  glCore_registerhook([white] { glCoreTextureDraw(8, 8, 16, 16, white, 0, 0, 1, 1, 0); });
  ctx.host_frame_setup();  // a fresh context: no client array enabled yet
  glCoreInit();
  EXPECT_EQ(pixel(16, 16), (Rgb{255, 255, 255}));
}

TEST_F(Pixels, ManyFramesOfReuploadsRaiseNoUploadError) {
  const TextureIndex t = solid(255, 4);
  uint32_t highest_name = 0;
  glCore_registerhook([&] {
    glCoreTextureDraw(0, 0, 4, 4, t, 0, 0, 1, 1, 0);
    highest_name = std::max(highest_name, glcore_texture_entry(t)->name);
  });
  for (int frame = 0; frame < 1600; ++frame) {
    ctx.host_frame_setup();
    glCoreInit();
  }
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
  EXPECT_EQ(ctx.gl_error(), 0u);
  EXPECT_EQ(pixel(1, 1), (Rgb{255, 255, 255}));
  RecordProperty("highest_texture_name", static_cast<int>(highest_name));
}

// A frame of everything at once, kept as a picture when GLCORE_SNAPSHOT_DIR is set.
TEST_F(Pixels, SnapshotFrame) {
  const TextureIndex white = solid(255, 4);
  std::vector<uint8_t> ring(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
      ring[static_cast<size_t>(y * 16 + x)] = d < 49 && d > 16 ? 255 : 0;
    }
  const TextureIndex alpha = glCoreTextureCreate(16, 16, ring);
  begin_frame();
  const uint32_t corners[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  glCoreTextureDraw(2, 34, 28, 28, white, 0, 0, 1, 1, 0, corners);
  glCoreColor(0xFF00C0FFu);
  glCoreTextureDraw(36, 40, 24, 8, white, 0, 0, 1, 1, 30);
  glCoreColor(0xFF00FFFFu);  // yellow
  glCoreTextureDraw(4, 4, 24, 24, alpha, 0, 0, 1, 1, 0);
  glCoreClipPush(36, 4, 52, 28);
  glCoreColor(0xFF40FF40u);
  glCoreTextureDraw(30, 0, 32, 32, alpha, 0, 0, 1, 1, 0);
  glCoreClipPop();
  const std::vector<uint8_t> frame = glCoreReadPixels(0, 0, kSize, kSize);
  EXPECT_NE(pixel(16, 48), (Rgb{0, 0, 0}));  // inside the gradient square
  if (const char* dir = std::getenv("GLCORE_SNAPSHOT_DIR")) {
    EXPECT_TRUE(testing_support::write_png_bottom_up(std::string(dir) + "/glcore_frame.png", frame,
                                                     kSize, kSize));
  }
}

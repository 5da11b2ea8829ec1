/*
 * Drives the draw, clip, colour, polygon and read-back calls against a recording GL backend and
 * checks the calls and vertices that come out. `Drawing` restarts the core through its base
 * fixture and then creates one 64 x 32 texture; its helpers read the newest recorded draw, so a
 * test has to draw before using them. The clip list, clip edges and current colour are global
 * state of the core, which is why the table tests empty the clip list and the recorder between
 * rows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

using namespace glcore;
using Calls = std::vector<std::string>;

namespace {

struct Box {
  double x1, y1, x2, y2;
};

class Drawing : public glcore_testing::FakeGlTest {
 protected:
  void SetUp() override {
    // The base set-up installs the recorder and restarts the core, so the texture has to be
    // created after it.
    FakeGlTest::SetUp();
    tex = rgba_texture(64, 32);
  }
  // The area the last draw covered, after the model-view matrix.
  Box covered() const {
    const auto& v = gl.draws.back().vertices;
    // Starting from the first vertex means no sentinel values are needed, but at least one draw
    // with a vertex must have been recorded.
    Box b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const auto& p : v) {
      b = {std::min(b.x1, p.x), std::min(b.y1, p.y), std::max(b.x2, p.x), std::max(b.y2, p.y)};
    }
    return b;
  }
  // Texture coordinates at the left and right edge (vertices 1 and 2 are top-left, top-right).
  std::pair<double, double> u_left_right() const {
    const auto& v = gl.draws.back().vertices;
    return {v[0].u, v[1].u};
  }
  TextureIndex tex = 0;
};

// The tolerance absorbs rounding, since vertices and matrix arguments go through single precision.
void expect_box(const Box& got, const Box& want) {
  EXPECT_NEAR(got.x1, want.x1, 1e-4);
  EXPECT_NEAR(got.y1, want.y1, 1e-4);
  EXPECT_NEAR(got.x2, want.x2, 1e-4);
  EXPECT_NEAR(got.y2, want.y2, 1e-4);
}

}  // namespace

// Both ways of popping must cope with an empty list. The corners (100, 80) and (20, 10) are stored
// as x 20 to 100 and y 10 to 80, whichever is given first.
TEST_F(Drawing, ClipPushSortsCornersAndPopOnEmptyDoesNothing) {
  glCoreClipPop();
  glCoreClipPush();
  EXPECT_TRUE(glcore_cliplist.empty());
  glCoreClipPush(100, 80, 20, 10);
  ASSERT_EQ(glcore_cliplist.size(), 1u);
  EXPECT_EQ((std::array{glcore_clipx1, glcore_clipy1, glcore_clipx2, glcore_clipy2}),
            (std::array{20.0, 10.0, 100.0, 80.0}));
  glCoreClipPush();  // the argument-less push pops
  EXPECT_TRUE(glcore_cliplist.empty());
  EXPECT_EQ(glcore_clipx2, 100.0);  // edges keep the popped rectangle
}

TEST_F(Drawing, InnerClipReplacesOuterUntilPopped) {
  // Draws x 100 to 110, which is outside the 0 to 50 clip and inside the 0 to 200 one. If nested
  // clips were intersected, the first check below would find nothing drawn.
  auto drawn = [&] {
    gl.clear();
    glCoreTextureDraw(100, 0, 10, 10, tex, 0, 0, 1, 1, 0);
    return !gl.draws.empty();
  };
  glCoreClipPush(0, 0, 50, 50);
  glCoreClipPush(0, 0, 200, 200);
  EXPECT_TRUE(drawn());
  glCoreClipPop();
  EXPECT_FALSE(drawn());
  EXPECT_TRUE(gl.calls.empty());  // a rejected rectangle costs no GL call
  glCoreClipPop();
  EXPECT_TRUE(drawn());
  // The edges still hold the 50-wide clip although the draw above went through, so it is the empty
  // list, not the edges, that turns clipping off.
  EXPECT_EQ(glcore_clipx2, 50.0);
}

// Cutting a rectangle must cut its texture range in proportion. In "half outside", x -50 to 50
// loses its left half, so u 0 to 1 becomes 0.5 to 1. With width -20 from x 60 the area is 40 to
// 60, and u 0 stays at x 60, so the left edge reads 1. A zero-width clip at 50 inside 40 to 60
// leaves a line with u 0.5 on both sides.
TEST_F(Drawing, ClipShrinksRectangleAndTextureCoordinates) {
  struct Row {
    const char* what;
    Box clip;
    double x, w, u1, u2;
    // When false, the fields after it are placeholders that the loop skips.
    bool drawn;
    Box area;
    double u_left, u_right;
  };
  const Row rows[] = {
      {"touching right edge", {0, 0, 100, 100}, 100, 10, 0, 1, false, {}, 0, 0},
      {"touching left edge", {0, 0, 100, 100}, -10, 10, 0, 1, false, {}, 0, 0},
      {"half outside", {0, 0, 100, 100}, -50, 100, 0, 1, true, {0, 10, 50, 30}, 0.5, 1},
      {"half outside mirrored", {0, 0, 100, 100}, -50, 100, 1, 0, true, {0, 10, 50, 30}, 0.5, 0},
      {"inside", {0, 0, 100, 100}, 20, 30, 0.25, 0.75, true, {20, 10, 50, 30}, 0.25, 0.75},
      {"negative width mirrors", {0, 0, 100, 100}, 60, -20, 0, 1, true, {40, 10, 60, 30}, 1, 0},
      {"zero-width clip spanned", {50, 0, 50, 100}, 40, 20, 0, 1, true, {50, 10, 50, 30}, 0.5, 0.5},
      {"zero-width clip missed", {50, 0, 50, 100}, 60, 20, 0, 1, false, {}, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Without this the clips of earlier rows would pile up in the list, as each row pushes and
    // none pops.
    glcore_cliplist.clear();
    glCoreClipPush(r.clip.x1, r.clip.y1, r.clip.x2, r.clip.y2);
    gl.clear();
    glCoreTextureDraw(r.x, 10, r.w, 20, tex, r.u1, 0, r.u2, 1, 0);
    // Has to be an ASSERT: the helpers below take the last draw and would read from an empty list
    // if nothing was drawn.
    ASSERT_EQ(gl.draws.size(), r.drawn ? 1u : 0u);
    if (!r.drawn) continue;
    expect_box(covered(), r.area);
    EXPECT_NEAR(u_left_right().first, r.u_left, 1e-6);
    EXPECT_NEAR(u_left_right().second, r.u_right, 1e-6);
  }
}

// The magnitude decides, separately for each side: -0.9 selects the texture's width of 64 while 1
// is kept as 1, and {0, 20} gives 64 x 20. Larger negative sizes mirror instead.
TEST_F(Drawing, SizeBelowOneMeansTheTexturesOwn) {
  struct Row {
    double w, h;
    double want_w, want_h;
  };
  const Row rows[] = {
      {0, 0, 64, 32}, {0.5, 0, 64, 32}, {-0.9, 0, 64, 32}, {1, 0, 1, 32}, {0, 20, 64, 20}};
  for (const bool clipped : {false, true}) {
    glcore_cliplist.clear();
    // This clip is far larger than each rectangle and cuts nothing, so both passes must give the
    // same areas.
    if (clipped) glCoreClipPush(-1000, -1000, 1000, 1000);
    for (const Row& r : rows) {
      SCOPED_TRACE(std::to_string(r.w) + " " + std::to_string(r.h) + (clipped ? " clipped" : ""));
      gl.clear();
      glCoreTextureDraw(5, 7, r.w, r.h, tex, 0, 0, 1, 1, 0);
      expect_box(covered(), {5, 7, 5 + r.want_w, 7 + r.want_h});
    }
  }
}

// The centre is (10 + 30/2, 20 + 40/2) = (25, 40), where the matrix is moved before it is rotated.
// The texture is uploaded inside the draw because this is its first use, and it is bound twice:
// once for the upload and once by the bind step.
TEST_F(Drawing, UnclippedRectangleIsOneStripAboutItsCentre) {
  glCoreTextureDraw(10, 20, 30, 40, tex, 0, 0, 1, 1, 15);
  EXPECT_EQ(
      gl.text(),
      (Calls{"glPushMatrix()", "glTranslatef(25, 40, 0)", "glRotatef(15, 0, 0, 1)",
             "glGenTextures(1)", "glBindTexture(GL_TEXTURE_2D, 1)",
             "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
             "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
             "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP)",
             "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP)",
             "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, data)",
             "glBindTexture(GL_TEXTURE_2D, 1)", "glVertexPointer(2, GL_FLOAT, 0, varray)",
             "glColorPointer(4, GL_UNSIGNED_BYTE, 0, carray)", "glEnable(GL_TEXTURE_2D)",
             "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
             "glTexCoordPointer(2, GL_FLOAT, 0, tarray)", "glDrawArrays(GL_TRIANGLE_STRIP, 0, 4)",
             "glPopMatrix()"}));
  EXPECT_EQ(gl.matrix_depth, 0);
}

TEST_F(Drawing, RotationTurnsAboutTheCentre) {
  glCoreTextureDraw(0, 0, 20, 10, tex, 0, 0, 1, 1, 90);
  // The centre is (10, 5) and a quarter turn swaps the half sizes 10 and 5, giving x 5 to 15 and y
  // -5 to 15.
  expect_box(covered(), {5, -5, 15, 15});
  // Top-left corner (-10, +5 from the centre) turns to (-5, -10): x 5, y -5.
  EXPECT_NEAR(gl.draws[0].vertices[0].x, 5, 1e-4);
  EXPECT_NEAR(gl.draws[0].vertices[0].y, -5, 1e-4);
}

TEST_F(Drawing, CornerColoursGoToTheirCornersAndLastStaysCurrent) {
  // Red is the lowest byte and alpha the highest, so 0xFF0000FF is opaque red. The fifth colour is
  // one too many and must be ignored.
  const uint32_t colours[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu, 0xFF000000u};
  glCoreTextureGradientDraw(0, 0, 10, 10, tex, 0, 0, 1, 1, 0, colours);
  const auto& v = gl.draws[0].vertices;
  struct Corner {
    double x, y;
    std::array<uint8_t, 4> rgba;
  };
  // Strip order: top-left, top-right, bottom-left, bottom-right.
  const Corner corners[] = {{0, 10, {255, 0, 0, 255}},
                            {10, 10, {0, 255, 0, 255}},
                            {0, 0, {0, 0, 255, 255}},
                            {10, 0, {255, 255, 255, 128}}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v[i].x, corners[i].x, 1e-4);
    EXPECT_NEAR(v[i].y, corners[i].y, 1e-4);
    EXPECT_EQ((std::array{v[i].r, v[i].g, v[i].b, v[i].a}), corners[i].rgba);
  }
  // The fourth colour stays current, not the surplus fifth.
  EXPECT_EQ((std::array{glCore_red, glCore_green, glCore_blue, glCore_alpha}),
            (std::array{255, 255, 255, 128}));

  // Fewer than four: the remaining corners keep the last colour given.
  glCoreTextureDraw(0, 0, 10, 10, tex, 0, 0, 1, 1, 0, {0xFF0000FFu});
  for (const auto& c : gl.draws.back().vertices)
    EXPECT_EQ((std::array{c.r, c.g, c.b, c.a}), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(Drawing, UnknownTextureLogsAndDrawsNothing) {
  glCoreColor(0x11223344u);
  glCoreTextureDraw(0, 0, 10, 10, 42, 0, 0, 1, 1, 0);
  glCoreTexturePolygonDraw(0, 0, {}, -1, 0);
  // The index is checked before anything else reaches GL, so no matrix push is left without its
  // pop.
  EXPECT_TRUE(gl.calls.empty());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].type, "ERROR");
  EXPECT_EQ(log.lines()[0].message, "glCoreTextureDraw: unbound index 42");
  EXPECT_EQ(log.lines()[1].message, "glCoreTexturePolygonDraw: unbound index -1");
  EXPECT_EQ(glCore_red, 0x44);
}

TEST_F(Drawing, PolygonIgnoresClipAndTurnsAboutItsCentre) {
  glCoreClipPush(0, 0, 1, 1);
  // Points are absolute positions, not offsets from the centre, so they come out unchanged at
  // angle 0. All of them lie outside the 1 x 1 clip and are still drawn.
  const PolygonPoint pts[] = {{50, 50, 0, 0}, {60, 50, 1, 0}, {50, 70, 0, 1}};
  glCoreColor(0xFF00FF00u);
  glCoreTexturePolygonDraw(50, 50, pts, tex, 0);
  glCoreTexturePolygonDraw(50, 50, pts, tex, 90);
  ASSERT_EQ(gl.draws.size(), 2u);
  const auto& flat = gl.draws[0].vertices;
  const auto& turned = gl.draws[1].vertices;
  for (size_t i = 0; i < 3; ++i) {
    // Exact comparison holds because small whole numbers have exact single-precision values.
    EXPECT_EQ(flat[i].x, pts[i].px);
    EXPECT_EQ(flat[i].y, pts[i].py);
    EXPECT_EQ(flat[i].g, 255);
  }
  EXPECT_NEAR(turned[0].x, 50, 1e-4);  // the centre stays
  EXPECT_NEAR(turned[1].x, 50, 1e-4);  // (cx + 10, cy) -> (cx, cy + 10)
  EXPECT_NEAR(turned[1].y, 60, 1e-4);
  EXPECT_EQ(gl.text_of("glDrawArrays")[0], "glDrawArrays(GL_TRIANGLE_STRIP, 0, 3)");

  gl.clear();
  glCoreTexturePolygonDraw(0, 0, {}, tex, 0);  // empty: still binds, pushes and pops
  EXPECT_EQ(gl.text_of("glDrawArrays"), Calls{"glDrawArrays(GL_TRIANGLE_STRIP, 0, 0)"});
  EXPECT_EQ(gl.matrix_depth, 0);
}

TEST_F(Drawing, ReadBackIsExactRowsBottomFirstForAnyWidth) {
  // At three bytes a pixel, only width 4 gives rows that are a multiple of four bytes. For the
  // others, OpenGL's default pack alignment would add padding, for example 15 bytes to 16 at width
  // 5, and none of it may show in the result.
  for (const int w : {1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(w);
    const int h = 3;
    const std::vector<uint8_t> px = glCoreReadPixels(2, 4, w, h);
    ASSERT_EQ(px.size(), static_cast<size_t>(w * h * 3));
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(px[static_cast<size_t>((r * w + c) * 3 + k)], (r * 7 + c * 3 + k) & 255);
  }
  gl.clear();
  // Either side being zero is enough for an empty result without a GL call.
  EXPECT_TRUE(glCoreReadPixels(0, 0, 0, 5).empty());
  EXPECT_TRUE(glCoreReadPixels(0, 0, 5, 0).empty());
  EXPECT_TRUE(gl.calls.empty());
}

/*
 * Calls the drawing primitives and checks the geometry, texture and colour that the recording
 * backend captured. Draws pile up in gl.draws, so a test that issues several shapes calls
 * gl.clear() between them before it reads bounds or counts. The current colour is shared GL core
 * state that a primitive leaves behind, and two tests read it back after the call.
 */
#include "gui/primitives.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::GuiTest;

class Primitives : public GuiTest {
 protected:
  // A recorded draw carries the GL texture name while the toolkit holds an index, so an index must
  // be turned into a name before the two are compared.
  std::uint32_t name_of(glcore::TextureIndex t) { return glcore::glcore_texture_entry(t)->name; }
};

TEST_F(Primitives, LineIsARectangleOfItsWidth) {
  glgui_draw_line(0, 0, 10, 0, core::Red, 2.0);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(gl.draws[0].mode, glcore::GL_TRIANGLES);
  EXPECT_EQ(gl.draws[0].vertices.size(), 6u);
  EXPECT_BOX(bounds(gl.draws[0]), 0, -1, 10, 1);
  EXPECT_EQ(gl.draws[0].vertices[0].g, 0);
  gl.clear();
  // A line without length still makes one draw, collapsed to a point. If its direction came out as
  // NaN, bounds() would skip those vertices and stay at its 1e9 start values, failing the check.
  glgui_draw_line(5, 5, 5, 5, core::Red);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_BOX(bounds(gl.draws[0]), 5, 5, 5, 5);
}

TEST_F(Primitives, LineStripTakesTwoTo199Points) {
  struct Case {
    std::size_t points;
    bool drawn;
  } cases[] = {{1, false}, {2, true}, {199, true}, {200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    gl.clear();
    std::vector<Point> pts;
    for (std::size_t i = 0; i < c.points; ++i) pts.push_back({double(i), double(i % 2)});
    EXPECT_EQ(glgui_draw_linestrip(pts, core::White), c.drawn);
    // Each segment is its own draw, so 199 points give 198. Outside 2 to 199 points the call
    // returns false and draws nothing.
    EXPECT_EQ(gl.draws.size(), c.drawn ? c.points - 1 : 0u);
  }
}

TEST_F(Primitives, BoxStretchesTheWhiteTexture) {
  glgui_draw_box(10, 20, 30, 40, core::Red);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_BOX(bounds(gl.draws[0]), 10, 20, 40, 60);
  EXPECT_EQ(gl.draws[0].texture, name_of(textures::glgui_box));
  EXPECT_FLOAT_EQ(static_cast<float>(gl.draws[0].vertices[0].u), 0.1f);
  EXPECT_EQ(glcore::glCore_red, 255);
  EXPECT_EQ(glcore::glCore_green, 0);
}

TEST_F(Primitives, FourColourBoxLeavesTheLastCornersColour) {
  // Starting from white means the zeros below can come only from the black last corner.
  glcore::glCoreColor(core::White);
  glgui_draw_box(0, 0, 10, 10, CornerColors{core::Red, core::Yellow, core::Orange, core::Black});
  EXPECT_EQ(glcore::glCore_red, 0);
  EXPECT_EQ(glcore::glCore_green, 0);
  EXPECT_EQ(glcore::glCore_blue, 0);
}

TEST_F(Primitives, SmallRoundedBoxIsTheStretchedPicture) {
  glgui_draw_rounded_box(0, 0, 50, 50, core::White);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(gl.draws[0].texture, name_of(glgui_rounded_box_raw));
  EXPECT_BOX(bounds(gl.draws[0]), 0, 0, 50, 50);
}

TEST_F(Primitives, LargeRoundedBoxIsSevenPiecesAtIntegerPlaces) {
  // Each argument is cut to a whole number by itself: 10.7 and 100.5 give 10 + 100 = 110, where
  // cutting the sum would give 111. Corners are 6 by 7, and the side strips start half a unit
  // inside the lower ones.
  glgui_draw_rounded_box(10.7, 20.9, 100.5, 60.2, core::White);
  ASSERT_EQ(gl.draws.size(), 7u);
  struct Piece {
    bool corner;
    double x1, y1, x2, y2;
  } pieces[] = {
      {true, 10, 20, 16, 27},         {false, 10, 26.5, 16, 73}, {true, 10, 73, 16, 80},
      {false, 16, 20.3, 104.5, 79.7}, {true, 104, 20, 110, 27},  {false, 104, 26.5, 110, 73},
      {true, 104, 73, 110, 80},
  };
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gl.draws[i].texture,
              name_of(pieces[i].corner ? glgui_rounded_corner_raw : textures::glgui_box));
    EXPECT_BOX(bounds(gl.draws[i]), pieces[i].x1, pieces[i].y1, pieces[i].x2, pieces[i].y2);
  }
  gl.clear();
  // A width above 50 is enough to switch to seven pieces, even at height 10.
  glgui_draw_rounded_box(0, 0, 51, 10, core::White);
  EXPECT_EQ(gl.draws.size(), 7u);
}

TEST_F(Primitives, RoundedBoxCornerColoursBlendAlongTheSides) {
  const CornerColors c{core::Red, core::Yellow, core::Orange, core::Black};
  glgui_draw_rounded_box(0, 0, 100, 100, c);
  ASSERT_EQ(gl.draws.size(), 7u);
  // Bottom-left corner in c3, left edge top in c1 and bottom in c3.
  EXPECT_EQ(gl.draws[0].vertices[0].g, 165);
  const auto& left = gl.draws[1].vertices;
  for (const auto& v : left) EXPECT_EQ(v.g, v.y > 50 ? 0 : 165);
  EXPECT_EQ(gl.draws[6].vertices[0].g, 255);  // top-right corner in c2
}

TEST_F(Primitives, PixmapsArePlacedAtTheirOwnSize) {
  const ImageDescriptor img{16, 16, textures::glgui_box, 0, 0, 1, 1};
  struct Case {
    // The spare room is 21 - 16 = 5, so centring gives 2.5, kept as a fraction; left and right
    // placement still centre vertically.
    const char* what;
    double x, y;
  } cases[] = {{"center", 2.5, 2.5}, {"left", 0, 2.5}, {"right", 5, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gl.clear();
    const std::string w = c.what;
    if (w == "center") glgui_draw_pixmap_center(0, 0, 21, 21, img, core::White);
    if (w == "left") glgui_draw_pixmap_left(0, 0, 21, 21, img, core::White);
    if (w == "right") glgui_draw_pixmap_right(0, 0, 21, 21, img, core::White);
    ASSERT_EQ(gl.draws.size(), 1u);
    EXPECT_BOX(bounds(gl.draws[0]), c.x, c.y, c.x + 16, c.y + 16);
  }
  gl.clear();
  glgui_draw_pixmap_stretch(1, 2, 30, 40, img, core::White);
  EXPECT_BOX(bounds(gl.draws[0]), 1, 2, 31, 42);
}

}  // namespace

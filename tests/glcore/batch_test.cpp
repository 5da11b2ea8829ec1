/*
 * Checks the vertex batch that stands in for immediate-mode drawing: begin empties it, colour and
 * vertex calls fill shared global arrays, and end hands those arrays to GL. The fixture's fake GL
 * records calls as text and draws as vertices, so the tests compare both the exact call order and
 * the data that reached a draw. Array indexes, the current colour and the 3D flag are global state
 * that carries over between calls, and several tests depend on what begin or end leaves untouched.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using namespace glcore;
using glcore_testing::FakeGlTest;
using Calls = std::vector<std::string>;

TEST_F(FakeGlTest, VertexTakesTextureCoordinateOnlyWhenGiven) {
  glCoreBegin(GL_TRIANGLES);
  glCoreVertex2f(1, 2);
  glCoreVertex2f(3, 4, 0.25, 0.75);
  glCoreVertex3f(5, 6, 7);
  glCoreVertex3f(8, 9, 10, 0.125, 1);
  // The indexes count array elements, not vertices: four vertices use 10 position floats, 8
  // texture floats and 16 colour bytes.
  EXPECT_EQ(glCore_vindex, 2 + 2 + 3 + 3);
  EXPECT_EQ(glCore_tindex, 8);
  EXPECT_EQ(glCore_cindex, 16);
  // Vertices given without texture coordinates get 0.5, 0.5, which keeps the texture array in step
  // with the positions.
  const float expected_uv[] = {0.5f, 0.5f, 0.25f, 0.75f, 0.5f, 0.5f, 0.125f, 1.0f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(glCore_tarray[i], expected_uv[i]) << i;
  EXPECT_TRUE(glCore_use3D);
  EXPECT_EQ(glCore_varray3D[6], 7.0f);  // 2D and 3D share the index: x at 4, z at 6
}

TEST_F(FakeGlTest, ColourUnpacksComponentsAndTintsLaterVertices) {
  struct Row {
    uint32_t packed;
    int r, g, b, a;
  };
  // Red sits in the lowest byte and alpha in the highest, so 0x80402010 unpacks to red 0x10, green
  // 0x20, blue 0x40 and alpha 0x80.
  const Row rows[] = {{0xFFFFFFFFu, 255, 255, 255, 255},
                      {0xFF000000u, 0, 0, 0, 255},
                      {0x80402010u, 0x10, 0x20, 0x40, 0x80}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.packed);
    glCoreColor(row.packed);
    EXPECT_EQ((std::array{glCore_red, glCore_green, glCore_blue, glCore_alpha}),
              (std::array{row.r, row.g, row.b, row.a}));
  }
  glCoreBegin(GL_TRIANGLES);
  glCoreColor(0xFF0000FFu);
  glCoreVertex2f(0, 0);
  // Changing the colour between vertices must leave the stored red vertex alone: each vertex takes
  // the colour current when it is added.
  glCoreColor(0xFF00FF00u);
  glCoreVertex2f(1, 0);
  glCoreEnd();
  ASSERT_EQ(gl.draws.size(), 1u);
  const auto& v = gl.draws[0].vertices;
  EXPECT_EQ((std::array{v[0].r, v[0].g, v[1].r, v[1].g}), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(FakeGlTest, EndSwitchesTexturingByPrimitiveType) {
  // The whole call list is compared, order included. No vertex is added in this test, so the
  // 2-component pointer relies on glCore_use3D being false from the start.
  const Calls textured = {"glVertexPointer(2, GL_FLOAT, 0, varray)",
                          "glColorPointer(4, GL_UNSIGNED_BYTE, 0, carray)",
                          "glEnable(GL_TEXTURE_2D)", "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
                          "glTexCoordPointer(2, GL_FLOAT, 0, tarray)"};
  const Calls lines = {"glVertexPointer(2, GL_FLOAT, 0, varray)",
                       "glColorPointer(4, GL_UNSIGNED_BYTE, 0, carray)", "glDisable(GL_TEXTURE_2D)",
                       "glDisableClientState(GL_TEXTURE_COORD_ARRAY)"};
  struct Row {
    int type;
    const char* name;
    bool textured;
  };
  // Points are textured like triangles; only the line types turn texturing off.
  const Row rows[] = {
      {GL_LINES, "GL_LINES", false},           {GL_LINE_LOOP, "GL_LINE_LOOP", false},
      {GL_LINE_STRIP, "GL_LINE_STRIP", false}, {GL_POINTS, "GL_POINTS", true},
      {GL_TRIANGLES, "GL_TRIANGLES", true},    {GL_TRIANGLE_STRIP, "GL_TRIANGLE_STRIP", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    gl.clear();
    glCoreBegin(r.type);
    glCoreEnd();  // an empty batch still switches texturing
    Calls expected = r.textured ? textured : lines;
    expected.push_back(std::string("glDrawArrays(") + r.name + ", 0, 0)");
    EXPECT_EQ(gl.text(), expected);
  }
}

TEST_F(FakeGlTest, SecondEndDrawsTheSameBatchAgainAndBeginEmptiesIt) {
  glCoreBegin(GL_TRIANGLES);
  for (int i = 0; i < 3; ++i) glCoreVertex3f(i, i, i);
  glCoreEnd();
  // End does not reset the indexes, so the same three vertices are drawn again. The count falls to
  // 0 only after the next begin.
  glCoreEnd();
  glCoreBegin(GL_TRIANGLES);
  EXPECT_TRUE(glCore_use3D);  // begin leaves it alone
  glCoreEnd();
  EXPECT_EQ(gl.text_of("glDrawArrays"),
            (Calls{"glDrawArrays(GL_TRIANGLES, 0, 3)", "glDrawArrays(GL_TRIANGLES, 0, 3)",
                   "glDrawArrays(GL_TRIANGLES, 0, 0)"}));
  EXPECT_EQ(gl.text_of("glVertexPointer")[0], "glVertexPointer(3, GL_FLOAT, 0, varray3D)");
}

TEST_F(FakeGlTest, BatchHoldsExactlyTwoHundredVertices) {
  for (const bool three_d : {false, true}) {
    SCOPED_TRACE(three_d);
    // Both recorders are emptied so that draws[0] and the single log line belong to this pass. The
    // 3D pass must therefore report its own full batch again.
    gl.clear();
    log.clear();
    glCoreBegin(GL_POINTS);
    for (int i = 0; i < glCore_MAX; ++i)
      three_d ? glCoreVertex3f(i, i, i, 1, 1) : glCoreVertex2f(i, i, 1, 1);
    EXPECT_TRUE(log.lines().empty());
    // These are refused, and their -1 coordinates would betray an overwrite: the draw must still
    // hold 200 vertices, with x of 199 in the last.
    for (int i = 0; i < 5; ++i) three_d ? glCoreVertex3f(-1, -1, -1) : glCoreVertex2f(-1, -1);
    ASSERT_EQ(log.lines().size(), 1u);  // one line per batch, not per refused vertex
    EXPECT_EQ(log.lines()[0].message, "glCoreVertex: batch full at 200 vertices");
    glCoreEnd();
    EXPECT_EQ(gl.text_of("glDrawArrays"), Calls{"glDrawArrays(GL_POINTS, 0, 200)"});
    EXPECT_EQ(gl.draws[0].vertices.back().x, 199);
  }
}

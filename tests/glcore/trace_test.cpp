/*
 * Takes a sample plot through creation, adding samples, rescaling, drawing and upload. gltrace_add
 * stores a value in a slot, advances or scrolls the plot, erases a column and joins the previous
 * row y to the new one, so the tests check t.values, t.x, t.y and the bytes of t.data together.
 * Plots of 8 rows over the range 0 to 8 make a value equal to its row. gltrace_update is the step
 * that sends the pixels to GL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixture.h"

using namespace glcore;
using glcore_testing::FakeGlTest;

namespace {

// Rows are w0 apart, not w: in a 100-wide plot stored 128 wide, (0, 1) is element 128. Nothing
// checks the range here.
int px(const Gltrace& t, int col, int row) {
  return t.data[static_cast<size_t>(col + row * t.w0)];
}

// Every nonzero pixel's column.
std::vector<int> lit_columns(const Gltrace& t) {
  std::vector<int> cols;
  // Scans the padding between w and w0 too, so a pixel drawn beyond the plot shows up in the
  // result.
  for (int r = 0; r < t.h0; ++r)
    for (int c = 0; c < t.w0; ++c)
      if (px(t, c, r) && std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
  std::sort(cols.begin(), cols.end());
  return cols;
}

}  // namespace

TEST_F(FakeGlTest, MakeGltraceSizesItsPowerOfTwoTexture) {
  const Gltrace t = make_gltrace(100, 50, GLTRACE_OVERWRITE, 0, 10, 2, 8);
  EXPECT_EQ(t.w0, 128);
  EXPECT_EQ(t.h0, 64);
  EXPECT_EQ(t.wr, 0.78125);
  EXPECT_EQ(t.hr, 0.78125);
  EXPECT_EQ(glcore_texture_entry(t.texture)->format, GL_ALPHA);
  // Same address: the trace writes straight into the texture entry's pixels, with no second copy
  // to keep in step.
  EXPECT_EQ(t.data.data(), glcore_texture_entry(t.texture)->pixels.data());
  EXPECT_EQ(t.x, 0);
  EXPECT_FALSE(t.y);
  EXPECT_EQ(t.values.size(), 100u);
  EXPECT_TRUE(std::isnan(t.values[99]));
  EXPECT_EQ(t.image.width, 100);
  EXPECT_EQ(t.image.u2, 0.78125);
  struct Row {
    int w, w0;
  };
  for (const Row r : {Row{64, 64}, Row{65, 128}, Row{1, 1}}) {
    SCOPED_TRACE(r.w);
    EXPECT_EQ(make_gltrace(r.w, 1, GLTRACE_RESET, 0, 1, 0, 1).w0, r.w0);
  }
  EXPECT_EQ(make_gltrace(10, 10, GLTRACE_SHIFT, 0, 1, 0, 1).x, 9);
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(FakeGlTest, ValuesMapToRowsRoundingHalfToEven) {
  const Gltrace t = make_gltrace(4, 10, GLTRACE_RESET, 0, 4, 0, 4);
  const double inf = std::numeric_limits<double>::infinity();
  // The row is v * 10 / 4 here: 1 gives 2.5 and goes to 2, 3 gives 7.5 and goes to 8. Values
  // outside 0 to 4, infinities included, are held to 0 or 10, and 10 is one past the last plot
  // row.
  const std::pair<double, int> rows[] = {{1, 2},  {3, 8},    {4, 10},  {5, 10},
                                         {-1, 0}, {inf, 10}, {-inf, 0}};
  for (const auto& [v, row] : rows) {
    SCOPED_TRACE(v);
    EXPECT_EQ(gltrace_row(t, v), row);
  }
}

TEST(GltraceWuline, WritesAccumulatedSharesAndBoundsChecks) {
  std::vector<uint8_t> block(64, 0);
  // Columns 3 and 4 share 255 over rows 2 to 5; the end row 6 stays empty. Each row moves 255 / 4
  // = 63.75 across, and both shares are cut to whole numbers, so 191.25 and 63.75 become 191 and
  // 63.
  gltrace_wuline(block, 8, 3, 2, 6);
  for (int r = 0; r < 8; ++r) {
    SCOPED_TRACE(r);
    const int left[] = {0, 0, 255, 191, 127, 63, 0, 0};
    const int right[] = {0, 0, 0, 63, 127, 191, 0, 0};
    EXPECT_EQ(block[3 + 8 * r], left[r]);
    EXPECT_EQ(block[4 + 8 * r], right[r]);
  }
  std::fill(block.begin(), block.end(), 0);
  gltrace_wuline(block, 8, 3, 6, 2);  // downward: rows 6, 5, 4, 3
  EXPECT_EQ(block[3 + 8 * 6], 255);
  EXPECT_EQ(block[3 + 8 * 3], 63);
  EXPECT_EQ(block[3 + 8 * 2], 0);

  std::vector<uint8_t> tall(2 * 8, 0);
  gltrace_wuline(tall, 2, 0, 0, 5);
  // The step is 51, yet the left share ends in 101 and 50, not 102 and 51: a running share drifts
  // just under the whole number and the cut drops one.
  const int pairs[5][2] = {{255, 0}, {204, 51}, {153, 102}, {101, 153}, {50, 204}};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(tall[2 * r], pairs[r][0]) << r;
    EXPECT_EQ(tall[2 * r + 1], pairs[r][1]) << r;
  }
  std::fill(block.begin(), block.end(), 0);
  gltrace_wuline(block, 8, 1, 4, 4);
  EXPECT_EQ(block[1 + 32], 255);
  EXPECT_EQ(block[2 + 32], 0);
  gltrace_pixel(block, -1, 9);
  gltrace_pixel(block, 64, 9);
  gltrace_pixel(block, 63, 0x1FF);
  EXPECT_EQ(block[63], 0xFF);
}

TEST_F(FakeGlTest, OverwriteModeStoresThenJoinsSamples) {
  Gltrace t = make_gltrace(6, 8, GLTRACE_OVERWRITE, 0, 8, 0, 8);
  std::fill(t.data.begin(), t.data.end(), 9);  // so erased columns show
  gltrace_add(t, 2.0);
  EXPECT_EQ(t.values[0], 2.0f);
  EXPECT_EQ(t.x, 1);
  EXPECT_EQ(t.y, 2);
  EXPECT_EQ(px(t, 1, 5), 0);  // column 1 erased, nothing drawn
  EXPECT_EQ(px(t, 0, 5), 9);
  gltrace_add(t, 4.0);
  EXPECT_EQ(px(t, 2, 5), 0);    // column 2 erased first ...
  EXPECT_EQ(px(t, 1, 2), 255);  // ... then the segment (1, 2) -> (2, 4)
  // Erasing after drawing would wipe this half share, which the segment leaves in the new column.
  EXPECT_EQ(px(t, 2, 3), 127);
  EXPECT_EQ(t.values[1], 4.0f);
}

TEST_F(FakeGlTest, WrappingModesAtTheEdge) {
  // 99 is no known mode; it has to wrap and keep the old samples as overwrite does.
  for (const int mode : {GLTRACE_RESET, GLTRACE_OVERWRITE, GLTRACE_OVERWRITE_FILL, 99}) {
    SCOPED_TRACE(mode);
    Gltrace t = make_gltrace(4, 8, mode, 0, 8, 0, 8);
    for (double v : {1.0, 2.0, 3.0}) gltrace_add(t, v);
    ASSERT_EQ(t.x, 3);
    gltrace_add(t, 5.0);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 5);
    EXPECT_EQ(t.values[3], 5.0f);
    EXPECT_EQ(std::isnan(t.values[0]), mode == GLTRACE_RESET);  // reset clears the plot
  }
}

TEST_F(FakeGlTest, ShiftModeScrollsAndDrawsAtTheLastColumn) {
  Gltrace t = make_gltrace(4, 8, GLTRACE_SHIFT, 0, 8, 0, 8);
  gltrace_add(t, 1.0);
  gltrace_add(t, 3.0);
  EXPECT_EQ(t.x, 3);
  EXPECT_EQ(t.values[2], 1.0f);
  EXPECT_EQ(t.values[3], 3.0f);
  EXPECT_EQ(px(t, 2, 1), 255);  // (2, 1) -> (3, 3)
  EXPECT_EQ(px(t, 3, 2), 127);
  gltrace_add(t, 3.0);
  EXPECT_EQ(px(t, 1, 1), 255);  // the old segment moved left
  EXPECT_EQ(px(t, 2, 3), 255);  // the new flat one
  EXPECT_EQ(t.values[1], 1.0f);

  // A segment needs two columns, so a one-column plot lights nothing.
  Gltrace one = make_gltrace(1, 8, GLTRACE_SHIFT, 0, 8, 0, 8);
  for (double v : {1.0, 5.0, 2.0}) gltrace_add(one, v);
  EXPECT_TRUE(lit_columns(one).empty());
}

TEST_F(FakeGlTest, FillModeAndGaps) {
  Gltrace t = make_gltrace(6, 8, GLTRACE_OVERWRITE_FILL, 0, 8, 0, 8);
  // The fill value 16 covers rows 0 to 2; the sample's own row 3 is left out.
  gltrace_add(t, 3.0);  // column 1 filled below row 3
  EXPECT_EQ(px(t, 1, 2), 16);
  EXPECT_EQ(px(t, 1, 3), 0);
  gltrace_add(t, std::nullopt);  // the gap's column 2 is filled to the last row, 3
  EXPECT_EQ(px(t, 2, 2), 16);
  EXPECT_EQ(px(t, 2, 3), 0);
  EXPECT_FALSE(t.y);
  EXPECT_TRUE(std::isnan(t.values[2]));
  gltrace_add(t, std::nullopt);  // a second gap erases entirely
  EXPECT_EQ(px(t, 3, 0), 0);
  gltrace_add(t, 6.0);  // a new line starts at its own row: one full pixel
  EXPECT_EQ(px(t, 3, 6), 255);
  EXPECT_EQ(px(t, 4, 6), 0);
}

TEST_F(FakeGlTest, RescaleRedrawsFromSamplesInsideThePlotColumns) {
  for (const int mode : {GLTRACE_OVERWRITE, GLTRACE_SHIFT}) {
    SCOPED_TRACE(mode);
    // w == w0, so a segment past the last column would land on the next row's column 0.
    Gltrace t = make_gltrace(8, 8, mode, 0, 8, 0, 8);
    for (int i = 0; i < 8; ++i) gltrace_add(t, i == 4 ? 8.0 : 2.0);
    gltrace_add(t, std::nullopt);
    const int x = t.x;
    const std::vector<float> slots = t.values;
    // Doubling the range halves the rows: 8.0 goes from row 8 to 4, and 2.0 from row 2 to 1.
    gltrace_rescale(t, 0, 16);
    EXPECT_EQ(t.vlo, 0);
    EXPECT_EQ(t.vhi, 16);
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.values.size(), slots.size());
    const std::vector<int> cols = lit_columns(t);
    ASSERT_FALSE(cols.empty());
    EXPECT_GE(cols.front(), mode == GLTRACE_SHIFT ? 0 : 1);
    EXPECT_LE(cols.back(), 7);
    EXPECT_TRUE(t.y);
  }
  Gltrace empty = make_gltrace(8, 8, GLTRACE_RESET, 0, 8, 0, 8);
  gltrace_rescale(empty, 0, 2);
  // With no samples y still ends up holding 0, which differs from an empty optional.
  EXPECT_EQ(empty.y, 0);
  EXPECT_TRUE(lit_columns(empty).empty());
}

TEST_F(FakeGlTest, DrawShowsTheUsedPartAndUpdateUploads) {
  Gltrace t = make_gltrace(100, 50, GLTRACE_RESET, 0, 10, 0, 10);
  gltrace_draw(t, 10, 20, 200, 100);
  ASSERT_EQ(gl.draws.size(), 1u);
  const auto& v = gl.draws[0].vertices;
  EXPECT_EQ(v[2].u, 0.0);  // bottom-left
  EXPECT_EQ(v[2].v, 0.0);
  EXPECT_EQ(v[1].u, 0.78125f);  // top-right
  EXPECT_EQ(v[1].v, 0.78125f);
  // Drops what the draw recorded, so the single upload counted below belongs to gltrace_update.
  gl.clear();
  gltrace_update(t);
  EXPECT_EQ(gl.text_of("glTexSubImage2D").size(), 1u);
}

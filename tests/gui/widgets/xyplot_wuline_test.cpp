/*
 * Checks antialiased line drawing into a byte buffer, from the rounding helpers through the single
 * pixel write to whole lines. Pixels lie row by row at index y * width + x, and a coverage from 0
 * to 1 becomes a byte by multiplying by 255 and cutting off the fraction.
 */
#include "gui/widgets/xyplot_wuline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace gui;

TEST(WuLine, RoundingAndFractions) {
  struct Case {
    double x;
    // Halves round to the even neighbour: 2.5 to 2, 3.5 to 4. Below zero the fraction is measured
    // down from the next higher whole number, and -1.0 yields 1.0 rather than 0.
    std::int64_t ipart, round;
    double fpart;
  } cases[] = {{2.25, 2, 2, 0.25},   {2.5, 2, 2, 0.5},    {3.5, 3, 4, 0.5},
               {-0.25, -1, 0, 0.25}, {-1.0, -1, -1, 1.0}, {-2.5, -3, -2, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(wuline_ipart(c.x), c.ipart);
    EXPECT_EQ(wuline_round(c.x), c.round);
    EXPECT_DOUBLE_EQ(wuline_fpart(c.x), c.fpart);
    EXPECT_DOUBLE_EQ(wuline_rfpart(c.x), 1.0 - c.fpart);
  }
}

TEST(WuLine, PixelTruncatesAndTestsOnlyTheLinearIndex) {
  std::vector<std::uint8_t> buf(16, 9);
  texture_addpixel(buf, 4, 1, 0, 1.0);
  // 127.5 is cut to 127, and the old 9 is overwritten, not added to.
  texture_addpixel(buf, 4, 2, 0, 0.5);
  texture_addpixel(buf, 4, 4, 1, 0.2);   // x past the row: lands at (0, 2)
  texture_addpixel(buf, 4, -1, 0, 1.0);  // index -1: dropped
  texture_addpixel(buf, 4, 0, 4, 1.0);   // index 16: dropped
  EXPECT_EQ(buf, (std::vector<std::uint8_t>{9, 255, 127, 9, 9, 9, 9, 9, 51, 9, 9, 9, 9, 9, 9, 9}));
}

TEST(WuLine, ShallowSteepAndDegenerateLines) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    std::vector<std::uint8_t> rows;  // 6 x 4
  } cases[] = {
      {"horizontal", 0, 0, 4, 0, {127, 255, 255, 255, 127, 0,  //
                                  0,   0,   0,   0,   0,   0,  //
                                  0,   0,   0,   0,   0,   0,  //
                                  0,   0,   0,   0,   0,   0}},
      {"steep, drawn right to left", 1, 3, 0, 0, {127, 0,   0, 0, 0, 0,  //
                                                  170, 85,  0, 0, 0, 0,  //
                                                  85,  170, 0, 0, 0, 0,  //
                                                  0,   127, 0, 0, 0, 0}},
      {"one pixel", 2, 2, 2, 2, std::vector<std::uint8_t>(24, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> buf(24, 0);
    texture_addline(buf, 6, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(buf, c.rows);
  }
}

}  // namespace

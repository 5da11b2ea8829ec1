/*
 * Checks colour conversion between RGB and HSV, and the HSV mix built on packed colours. All three
 * HSV parts, hue included, run from 0 to 255, so a sixth of the colour circle is 42.5. rgb_to_hsv
 * floors its results while hsv_to_rgb keeps fractions, so a round trip can shift a channel
 * slightly.
 */
#include "core/hsv.h"

#include <gtest/gtest.h>

namespace {

using core::ColorTriple;

TEST(Hsv, RgbToHsvFloorsEveryElement) {
  // For {135, 206, 235} the spread is 100, so saturation is 255 * 100 / 235 = 108.5, floored to
  // 108, and hue is (4 - 71/100) * 42.5 = 139.8, floored to 139.
  struct Row {
    ColorTriple rgb, hsv;
  } rows[] = {{{255, 0, 0}, {0, 255, 255}},
              {{0, 255, 0}, {85, 255, 255}},
              {{0, 0, 255}, {170, 255, 255}},
              {{128, 128, 128}, {0, 0, 128}},
              {{0, 0, 0}, {0, 0, 0}},
              {{255, 0, 128}, {233, 255, 255}},
              {{135, 206, 235}, {139, 108, 235}},
              {{255.9, 0.7, 0}, {0, 255, 255}},
              {{255, 255, 0}, {42, 255, 255}}};  // red wins the tie with green
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.rgb[0] << " " << row.rgb[1] << " " << row.rgb[2]);
    EXPECT_EQ(core::rgb_to_hsv(row.rgb), row.hsv);
  }
}

TEST(Hsv, HsvToRgbKeepsFractionsAndPassesOddInputThrough) {
  // Hue 255 closes the circle and is red again. Zero saturation gives a grey of the value whatever
  // the hue, and a hue outside 0 to 255 returns the input triple unchanged.
  struct Row {
    ColorTriple hsv, rgb;
  } rows[] = {{{0, 255, 255}, {255, 0, 0}},
              {{85, 255, 255}, {0, 255, 0}},
              {{170, 255, 255}, {0, 0, 255}},
              {{255, 255, 255}, {255, 0, 0}},
              {{42, 0, 200.5}, {200.5, 200.5, 200.5}},
              {{300, 255, 255}, {300, 255, 255}},
              {{-1, 255, 255}, {-1, 255, 255}},
              {{42.5, 255, 255}, {255, 255, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.hsv[0] << " " << row.hsv[1] << " " << row.hsv[2]);
    ColorTriple got = core::hsv_to_rgb(row.hsv);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(got[k], row.rgb[k]);
  }
  // A fraction survives: one third of the way from red to yellow.
  EXPECT_NEAR(core::hsv_to_rgb(ColorTriple{14, 255, 255})[1], 84.0, 1e-9);
}

TEST(Hsv, ExactHueAgreesWithFloatHue) {
  // The integer and double overloads must agree, also around sector edges: 42 and 43 lie on either
  // side of 42.5, and 127 and 128 on either side of 127.5.
  for (int64_t h : {0, 1, 42, 43, 85, 127, 128, 170, 211, 254, 255}) {
    SCOPED_TRACE(h);
    ColorTriple exact = core::hsv_to_rgb(std::array<int64_t, 3>{h, 200, 180});
    ColorTriple flt = core::hsv_to_rgb(ColorTriple{double(h), 200, 180});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(exact[k], flt[k], 1e-9);
  }
  EXPECT_EQ(core::hsv_to_rgb(std::array<int64_t, 3>{300, 255, 255}), (ColorTriple{300, 255, 255}));
  EXPECT_EQ(core::hsv_to_rgb(std::array<int64_t, 3>{42, 0, 200}), (ColorTriple{200, 200, 200}));
}

TEST(Hsv, MixBlendsAlongTheHueScale) {
  // The weight w runs from c1 at 0 to c2 at 1 and is clamped, so -3 acts as 0 and 7 as 1. Red and
  // blue meet halfway at hue (0 + 170) / 2 = 85, which is green. The alpha of 9 in the last row
  // does not reach the result.
  struct Row {
    core::PackedColor c1, c2;
    double w;
    core::PackedColor want;
  } rows[] = {{core::Red, core::Green, 0.5, core::color_rgb(255, 255, 0)},
              {core::Red, core::Blue, 0.5, core::color_rgb(0, 255, 0)},
              {core::Black, core::White, 0.5, core::color_rgb(127, 127, 127)},
              {core::Red, core::SkyBlue, -3, core::color_rgb(255, 0, 0)},
              {core::Red, core::SkyBlue, 1, core::color_rgb(135, 208, 235)},
              {core::Red, core::SkyBlue, 7, core::color_rgb(135, 208, 235)},
              {core::color_rgba(255, 0, 0, 9), core::color_rgba(255, 0, 0, 9), 0.3, core::Red}};
  // Sky blue at full weight comes back with green 208, not 206: its floored HSV is {139, 108,
  // 235}, and 235 * (1 - 108/255 * 0.27) is about 208.1.
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << std::hex << row.c1 << " " << row.c2 << " " << row.w);
    EXPECT_EQ(core::color_mixhsv(row.c1, row.c2, row.w), row.want);
  }
}

}  // namespace

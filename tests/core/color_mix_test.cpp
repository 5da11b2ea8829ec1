/*
 * Checks colour blending, shading, fading, the four gradient ramps, and colours that swing between
 * two ends over time. Static cases compare channels after truncation, mostly through
 * expect_opaque, which also demands full alpha. The swinging colours are registered first with
 * make_colorflutter, whose key is then passed to colorflutter; the result depends on the clock at
 * that call, so their fixture replaces the clock with a plain variable.
 */
#include "core/color_mix.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/rational.h"
#include "time_fixtures.h"

namespace {

using core::PackedColor;

struct Rgb {
  int r, g, b;
};
// Takes an optional because gradients can return none. The ASSERT leaves this helper before the
// dereferences below, but the calling test goes on.
void expect_opaque(std::optional<PackedColor> c, Rgb want) {
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(core::color_red(*c), want.r);
  EXPECT_EQ(core::color_green(*c), want.g);
  EXPECT_EQ(core::color_blue(*c), want.b);
  EXPECT_EQ(core::color_alpha(*c), 255);
}

TEST(ColorMix, BlendsByClampedWeightAndIgnoresAlpha) {
  const PackedColor translucent_sky = core::color_rgba(135, 206, 235, 128);
  struct Row {
    PackedColor c1, c2;
    double w;
    Rgb want;
  } rows[] = {{core::Black, core::White, 0.5, {127, 127, 127}},
              {core::Black, core::White, 2, {255, 255, 255}},
              {core::Black, core::White, -1, {0, 0, 0}},
              {core::Red, core::White, 0.25, {255, 63, 63}},
              {0x00FFFFFF, core::SkyBlue, 0, {255, 255, 255}},
              {core::Black, translucent_sky, 1.0, {135, 206, 235}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.w);
    expect_opaque(core::color_mix(row.c1, row.c2, row.w), row.want);
  }
}

// Runs through all 256 channel values because a blend computed in floating point could land just
// below an integer and lose 1 when truncated. The alpha of 7 must not reach the result.
TEST(ColorMix, EndWeightsGiveChannelsBackUnchanged) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const PackedColor grey = core::color_rgba(c, c, c, 7);
    EXPECT_EQ(core::color_mix(grey, core::Black, 0), core::color_rgb(c, c, c));
    EXPECT_EQ(core::color_mix(core::Black, grey, 1), core::color_rgb(c, c, c));
  }
}

TEST(ColorMix, ShadeDarkensTowardBlack) {
  // The factor is the share of brightness kept, not the amount of darkening: 1.0 leaves the
  // channels alone and 0 gives black. Half of 135 is 67.5, cut to 67.
  expect_opaque(core::color_shade(core::SkyBlue, 0.5), {67, 103, 117});
  expect_opaque(core::color_shade(core::color_rgba(135, 206, 235, 128), 1.0), {135, 206, 235});
  expect_opaque(core::color_shade(core::SkyBlue, 0), {0, 0, 0});
}

TEST(ColorMix, FadeReplacesAlpha) {
  EXPECT_EQ(core::color_fade(core::White, 0.5), 0x7FFFFFFFu);
  EXPECT_EQ(core::color_fade(core::White, 2.0), 0xFFFFFFFFu);
  EXPECT_EQ(core::color_fade(core::White, -0.5), 0x00FFFFFFu);
  // A second fade overrides the first. Multiplying them would give 0.1 x 0.5 = 0.05, which is
  // alpha 0x0C as in the next line, instead of 0x7F.
  EXPECT_EQ(core::color_fade(core::color_fade(core::White, 0.1), 0.5), 0x7FFFFFFFu);
  EXPECT_EQ(core::color_fade(core::White, 0.05), 0x0CFFFFFFu);
}

TEST(ColorGradient, SamplesOfEveryRamp) {
  struct Row {
    double position;
    // Expected channels are truncated, not rounded: gray at 0.1 is 25.5, so 25. Copper's red grows
    // 1.25 times as fast as the position, reaching 255 at 0.8 and staying there; the rainbow
    // starts and ends on the same red.
    Rgb gray, thermal, rainbow, copper;
  } rows[] = {
      {0, {0, 0, 0}, {22, 0, 0}, {255, 0, 0}, {0, 0, 0}},
      {0.1, {25, 25, 25}, {99, 0, 0}, {255, 0, 152}, {31, 20, 12}},
      {0.25, {63, 63, 63}, {214, 0, 0}, {127, 0, 255}, {79, 51, 31}},
      {0.5, {127, 127, 127}, {255, 127, 0}, {0, 255, 254}, {159, 102, 63}},
      {0.75, {191, 191, 191}, {255, 255, 63}, {127, 255, 0}, {239, 153, 95}},
      {0.8, {204, 204, 204}, {255, 255, 102}, {204, 255, 0}, {255, 163, 102}},
      {1, {255, 255, 255}, {255, 255, 255}, {255, 0, 0}, {255, 204, 127}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    expect_opaque(core::color_gradient(core::GRADIENT_GRAY, row.position), row.gray);
    expect_opaque(core::color_gradient(core::GRADIENT_THERMAL, row.position), row.thermal);
    expect_opaque(core::color_gradient(core::GRADIENT_RAINBOW, row.position), row.rainbow);
    expect_opaque(core::color_gradient(core::GRADIENT_COPPER, row.position), row.copper);
  }
}

TEST(ColorGradient, TypeIsComparedNumerically) {
  EXPECT_EQ(core::color_gradient(1.0, 0.3), core::color_gradient(core::GRADIENT_THERMAL, 0.3));
  EXPECT_EQ(core::color_gradient(7, 0.5), std::nullopt);
  EXPECT_EQ(core::color_gradient(-1, 0.5), std::nullopt);
  // A type between two valid numbers is refused, not truncated to GRADIENT_GRAY.
  EXPECT_EQ(core::color_gradient(0.5, 0.5), std::nullopt);
}

TEST(ColorGradient, RainbowChannel) {
  struct Row {
    double v, want;
  } rows[] = {{-1, 1.0}, {1, 1.0}, {0, 0.0}, {5, 1.0}, {-5, 1.0}, {0.5, 0.5}, {-0.5, 0.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.v);
    EXPECT_DOUBLE_EQ(core::color_rainbow(row.v), row.want);
  }
}

class ColorFlutter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds a pointer to this fixture, so TearDown has to put the default clock back
    // before the fixture is destroyed.
    core::colorflutter_set_clock([this] { return now; });
  }
  void TearDown() override { core::colorflutter_set_clock(nullptr); }
  // Seconds, read afresh at each clock call; assigning to it moves the wave.
  double now = 0;
};

TEST_F(ColorFlutter, SwingsBetweenTheTwoColours) {
  const uint64_t key = core::make_colorflutter(core::Red, core::Blue, 1);
  struct Row {
    double t;
    PackedColor want;
  } rows[] = {{10.0, core::Blue},
              {11.0, core::Red},
              {10.5, core::color_mix(core::Red, core::Blue, 0.5)},
              {12.0, core::Blue},
              {11.5, core::color_mix(core::Red, core::Blue, 0.5)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.t);
    now = row.t;
    EXPECT_EQ(core::colorflutter(key), row.want);
  }
}

TEST_F(ColorFlutter, SamePairSharesKeyAndLastTimeWins) {
  const uint64_t first = core::make_colorflutter(core::White, core::Black, 1);
  const uint64_t second = core::make_colorflutter(core::White, core::Black, 2);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, core::make_colorflutter(core::Black, core::White, 1));
  // At t = 2 a time of 1 would give black, the second colour. White shows that the later
  // registration with time 2 replaced it, since 2 / 2 is an odd count of swings.
  now = 2.0;  // a whole multiple of 2 x 1 but half-way through 2 x 2
  EXPECT_EQ(core::colorflutter(first), core::White);
  core::make_colorflutter(core::White, core::Black, -2);  // a negative time runs the same wave
  EXPECT_EQ(core::colorflutter(first), core::White);
}

TEST_F(ColorFlutter, DefaultClockIsTheCoreWallClock) {
  core::colorflutter_set_clock(nullptr);
  const uint64_t key = core::make_colorflutter(core::Red, core::Blue, 1);
  {
    // 10 s plus 500000000 ns is 10.5 s, so the fraction of a second has to reach the wave. The
    // braces end this clock before the next one starts.
    core::testing::FixedClock clock(10, 500000000);
    EXPECT_EQ(core::colorflutter(key), core::color_mix(core::Red, core::Blue, 0.5));
  }
  {
    core::testing::FixedClock clock(11);
    EXPECT_EQ(core::colorflutter(key), core::Red);
  }
}

TEST_F(ColorFlutter, UnknownKeyAndZeroTimeThrow) {
  EXPECT_THROW(core::colorflutter(0x1234), std::out_of_range);
  // Registering a zero time is accepted; the division fails when the colour is asked for.
  const uint64_t key = core::make_colorflutter(core::Green, core::Gold, 0);
  EXPECT_THROW(core::colorflutter(key), core::DivideByZero);
}

}  // namespace

/*
 * Checks packed colours and the table of named ones. Components are clamped, truncated and packed
 * with red in the lowest byte and alpha in the highest, and the accessors take them apart again.
 * The names are tested three ways: selected constants against known channels, the whole table for
 * order, opacity and agreement with the X11 list where the machine has one, and lookup by text.
 * Both table comparisons work on names reduced by folded.
 */
#include "core/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace {

using core::PackedColor;

struct Rgba {
  int r, g, b, a;
};
Rgba parts(PackedColor c) {
  return {core::color_red(c), core::color_green(c), core::color_blue(c), core::color_alpha(c)};
}
// Compares channel by channel, so a failure names the wrong component instead of showing two
// packed numbers.
void expect_rgba(PackedColor c, Rgba want) {
  Rgba got = parts(c);
  EXPECT_EQ(got.r, want.r);
  EXPECT_EQ(got.g, want.g);
  EXPECT_EQ(got.b, want.b);
  EXPECT_EQ(got.a, want.a);
}

// Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases must
// be dealt with before the cast: NaN gives 0 and the infinities give the nearer end, 0 or 255.
TEST(PackedColor, RgbaTruncatesAndClampsComponents) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double r, g, b, a;
    PackedColor want;
  } rows[] = {{300, -5, 12.9, 255, 0xFF0C00FF},
              {255, 255, 255, 255, 0xFFFFFFFF},
              {0, 0, 0, 0, 0},
              {254.9, -0.5, 1e300, -1e300, 0x00FF00FE},
              {nan, inf, -inf, 128, 0x8000FF00}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.r << " " << row.g << " " << row.b << " " << row.a);
    EXPECT_EQ(core::color_rgba(row.r, row.g, row.b, row.a), row.want);
  }
  EXPECT_EQ(core::color_rgb(0, 0, 0), core::Black);
  EXPECT_EQ(core::Black, 0xFF000000u);
}

TEST(PackedColor, FractionsAreScaledBy255AndTruncated) {
  expect_rgba(core::color_rgbf(0.5, 1.0, 0.0), {127, 255, 0, 255});
  // 0.999 x 255 is 254.7, which gives 254; fractions outside 0..1 are clamped.
  expect_rgba(core::color_rgbf(1.5, -0.2, 0.999), {255, 0, 254, 255});
  expect_rgba(core::color_rgbaf(0.25, 0.5, 0.75, 0.5), {63, 127, 191, 127});
}

TEST(PackedColor, AccessorsAndShuffle) {
  expect_rgba(0xFFFFF8F0, {240, 248, 255, 255});
  // Reverses the four bytes, turning red-first notation into the packed order. The same call
  // undoes it, as the next line shows.
  EXPECT_EQ(core::color_shuffle(0xF0F8FFFF), 0xFFFFF8F0u);
  EXPECT_EQ(core::color_shuffle(0xFFFFF8F0), 0xF0F8FFFFu);
  EXPECT_EQ(core::color_shuffle(0x1000000FF), 0xFF000000u);  // bit 32 ignored
  EXPECT_EQ(core::color_red(0x1FF), 255);                    // any integer is read
}

TEST(NamedColors, TellingRowsAndAliases) {
  struct Row {
    PackedColor c;
    Rgba rgb;
  } rows[] = {{core::White, {255, 255, 255, 255}},
              {core::Black, {0, 0, 0, 255}},
              {core::Red, {255, 0, 0, 255}},
              {core::Yellow, {255, 255, 0, 255}},
              {core::Green, {0, 255, 0, 255}},
              {core::SkyBlue, {135, 206, 235, 255}},
              {core::MediumSeaGreen, {60, 179, 113, 255}},
              {core::Orange, {255, 165, 0, 255}},
              {core::DarkOrange, {255, 140, 0, 255}},
              {core::DarkSlateGray, {47, 79, 79, 255}},
              {core::DimGray, {105, 105, 105, 255}},
              {core::Gray, {190, 190, 190, 255}},
              {core::DarkGray, {169, 169, 169, 255}},
              {core::LightGray, {211, 211, 211, 255}},
              {core::Indigo, {75, 0, 130, 255}},
              {core::Maroon, {176, 48, 96, 255}},
              {core::Purple, {160, 32, 240, 255}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << std::hex << row.c);
    expect_rgba(row.c, row.rgb);
  }
  EXPECT_EQ(core::SkyBlue, 0xFFEBCE87u);
  EXPECT_EQ(core::DarkGray, core::DarkGrey);
  EXPECT_EQ(core::DarkSlateGray, core::DarkSlateGrey);
  EXPECT_EQ(core::DimGray, core::DimGrey);
  EXPECT_EQ(core::Gray, core::Grey);
  EXPECT_EQ(core::LightGray, core::LightGrey);
  EXPECT_EQ(core::LightSlateGray, core::LightSlateGrey);
  EXPECT_EQ(core::SlateGray, core::SlateGrey);
  EXPECT_EQ(core::Navy, core::NavyBlue);
  EXPECT_EQ(core::GRADIENT_GRAY, 0);
  EXPECT_EQ(core::GRADIENT_GREY, 0);
}

// Brings "Sky Blue" and "SkyBlue" to one form, skyblue. The cast matters because tolower is
// undefined for negative char values.
std::string folded(std::string_view s) {
  std::string out;
  for (char ch : s)
    if (ch != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

TEST(NamedColors, TableIsOrderedOpaqueAndMatchesX11Names) {
  auto table = core::named_colors();
  ASSERT_EQ(table.size(), 144u);
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(std::string(table[i].name));
    EXPECT_EQ(core::color_alpha(table[i].color), 255);
    if (i > 0) {
      // Strictly less, so two entries that differ merely in case or spaces fail as well as entries
      // out of order.
      EXPECT_LT(folded(table[i - 1].name), folded(table[i].name));
    }
  }
  std::ifstream rgb("/usr/share/X11/rgb.txt");
  // The order and opacity checks above have already run; the skip gives up just the comparison
  // with X11.
  if (!rgb) GTEST_SKIP() << "no X11 colour-name table on this machine";
  std::map<std::string, Rgba> x11;
  for (std::string line; std::getline(rgb, line);) {
    std::istringstream in(line);
    Rgba c{0, 0, 0, 255};
    // Passes over lines that do not begin with three numbers, such as comments.
    if (!(in >> c.r >> c.g >> c.b)) continue;
    std::string name;
    std::getline(in, name);
    // The rest of the line still has its leading blanks, which are cut here. X11 lists many
    // colours both with and without spaces; these fold to one key, and emplace keeps the first.
    x11.emplace(folded(name.substr(name.find_first_not_of(" \t"))), c);
  }
  for (const auto& named : table) {
    if (named.name == "Indigo") continue;  // not in the classic table
    SCOPED_TRACE(std::string(named.name));
    auto it = x11.find(folded(named.name));
    // Must stop the test here, as the next line dereferences the iterator.
    ASSERT_NE(it, x11.end());
    expect_rgba(named.color, it->second);
  }
}

TEST(NamedColors, LookupIgnoresCaseAndSpaces) {
  EXPECT_EQ(core::color_by_name("SkyBlue"), core::SkyBlue);
  EXPECT_EQ(core::color_by_name("sky blue"), core::SkyBlue);
  EXPECT_EQ(core::color_by_name("LIGHTGOLDENRODYELLOW"), core::LightGoldenrodYellow);
  EXPECT_EQ(core::color_by_name("Mauve"), std::nullopt);
  EXPECT_EQ(core::color_by_name(""), std::nullopt);
  // A name has to match in full; the beginning of SkyBlue is not enough.
  EXPECT_EQ(core::color_by_name("Sky"), std::nullopt);
}

}  // namespace

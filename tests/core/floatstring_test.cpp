/*
 * Pins the exact text of four number formatters with tables of inputs and expected strings. They
 * differ in how they treat the leading zero, the trailing point, rounding and length, so a change
 * in one formatter should not be copied to another without checking its table.
 */
#include "core/floatstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct TextCase {
  double x;
  const char* text;
};

TEST(NumberToString, StandardFloatText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Whole numbers keep a bare point and fractions lose the zero before it. The rows also pin the
  // switch to exponents: 9999999999 is written out but 1e10 is not, and .001 is written out but
  // 4e-4 is not.
  const TextCase cases[] = {
      {0.5, ".5"},          {3.0, "3."},
      {100.0, "100."},      {12.5, "12.5"},
      {0.05, ".05"},        {0.002, ".002"},
      {0.0004, "4e-4"},     {9999999999.0, "9999999999."},
      {1e10, "1e10"},       {1.5e10, "1.5e10"},
      {1.5e-7, "1.5e-7"},   {-0.5, "-.5"},
      {-0.0, "-0."},        {0.0, "0."},
      {1e21, "1e21"},       {0.1 + 0.2, ".30000000000000004"},
      {1000.0, "1000."},    {125.0, "125."},
      {0.001, ".001"},      {nan, "+nan.0"},
      {inf, "+inf.0"},      {-inf, "-inf.0"},
      {-1234.5, "-1234.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::number_to_string(c.x), c.text);
  }
}

// The meaning of p depends on the test: a number of decimals for the rounding and padding
// functions, a number of characters for the chopping one.
struct RoundCase {
  double x;
  int p;
  const char* text;
};

TEST(FloatToString, RoundsHalfUpAndTrimsThePoint) {
  // Ties go up, so 2.5 gives 3 but -2.5 gives -2. 1.005 gives 1 because its nearest double lies
  // just below the tie. A negative p rounds left of the point (123 to 120), 2/3 with p = 20 stops
  // at ten decimals, and 1e300 with p = 10 overflows to infinity.
  const RoundCase cases[] = {
      {0.5, 2, "0.5"},        {3.0, 2, "3"},
      {1.0 / 3, 2, "0.33"},   {0.125, 2, "0.13"},
      {2.5, 0, "3"},          {-2.5, 0, "-2"},
      {-0.5, 0, "0"},         {-0.006, 2, "-.01"},
      {-0.004, 2, "0"},       {99.995, 2, "100"},
      {2.675, 2, "2.68"},     {1.005, 2, "1"},
      {123.0, -1, "120"},     {2.0 / 3, 20, "0.6666666667"},
      {0.00012, 5, "1.2e-4"}, {1e10, 2, "1e10"},
      {1e300, 10, "+inf.0"},  {0.25, 1, "0.3"},
      {37.5, 1, "37.5"},      {1.04, 1, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " p=" + std::to_string(c.p));
    EXPECT_EQ(core::float_to_string(c.x, c.p), c.text);
  }
}

TEST(FloatToZeropaddedstring, PadsDecimalsTextually) {
  // Zeros are added to the rounded text until p characters follow the point. "1e-5" has no point,
  // so it gets one and then five zeros, exponent or not.
  const RoundCase cases[] = {
      {3.14159, 3, "3.142"}, {2.0, 2, "2.00"}, {7.0, 1, "7.0"},         {0.5, 12, "0.500000000000"},
      {-0.5, 2, "-.50"},     {3.0, 0, "3."},   {1e-5, 5, "1e-5.00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::float_to_zeropaddedstring(c.x, c.p), c.text);
  }
  // The smallest count leaves nothing missing (and must not overflow while counting).
  EXPECT_EQ(core::float_to_zeropaddedstring(1.5, std::numeric_limits<int>::min()),
            core::float_to_string(1.5, std::numeric_limits<int>::min()));
}

TEST(FloatToChoppedstring, CutsWithoutRounding) {
  // The point counts towards p but a minus sign does not, and a point left at the end is dropped:
  // 3.14159 cut to 4 gives "3.14", cut to 2 gives "3." and so "3", while -3.14159 cut to 4 gives
  // "-3.14".
  const RoundCase cases[] = {
      {3.14159, 4, "3.14"},
      {3.14159, 1, "3"},
      {3.14159, 2, "3"},
      {-3.14159, 4, "-3.14"},
      {9.99, 2, "9"},
      {0.5, 1, "0"},
      {-3.14159, 2, "-3"},
      {12.0, 3, "12"},
      {1234.5678, 6, "1234.5"},
      {0.001, 3, "0.0"},
      {-0.0, 3, "-0"},
      {std::numeric_limits<double>::quiet_NaN(), 3, "nan"},
      // Outside the buffer: the whole text, or nothing.
      {-123456789.0, 40, "-123456789.0000"},
      {1.5, 0, ""},
      {1.5, -3, ""},
      // The minus sign's extra character must not overflow the largest count.
      {-1.5, std::numeric_limits<int>::max(), "-1.500000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " p=" + std::to_string(c.p));
    EXPECT_EQ(core::float_to_choppedstring(c.x, c.p), c.text);
  }
}

}  // namespace

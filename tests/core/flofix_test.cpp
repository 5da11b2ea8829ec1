/*
 * Checks the conversions between doubles and 64-bit integers: fix truncates, flo widens, and the
 * exact_ functions round as doubles before converting. A double with no 64-bit integer value must
 * raise std::range_error in place of an undefined cast.
 */
#include "core/flofix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

TEST(Fix, TruncatesFloatsTowardZeroAndKeepsIntegers) {
  struct Case {
    double x;
    std::int64_t want;
  };
  // Doubles just below 2^61 are 256 apart, so 2^61 - 256 is the last one under the limit, and the
  // two large rows sit directly on either side of the switch.
  const Case cases[] = {
      {2.7, 2},
      {-2.7, -2},
      {-0.5, 0},
      {0.99, 0},
      {2305843009213693696.0, 2305843009213693696},  // 2^61 - 256: fast path
      {2305843009213693952.0, 2305843009213693952},  // 2^61: whole-number path
      {-1e18, -1000000000000000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(core::fix(c.x), c.want);
  }
  EXPECT_EQ(core::fix(7), 7);
  EXPECT_EQ(core::fix(std::int64_t{-9}), -9);
  EXPECT_EQ(core::fix_fixnum_max_as_flonum, 2305843009213693952.0);
}

TEST(Fix, FloatsWithoutAnIntegerValueThrow) {
  for (double x :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e19, -1e19}) {
    SCOPED_TRACE(x);
    EXPECT_THROW(core::fix(x), std::range_error);
  }
}

TEST(Flo, ConvertsIntegersAndKeepsFloats) {
  EXPECT_EQ(core::flo(3), 3.0);
  EXPECT_EQ(core::flo(2.5), 2.5);
  EXPECT_EQ(core::flo(std::int64_t{1} << 60), 1152921504606846976.0);
}

TEST(ExactRounding, RoundsInTheFloatThenConverts) {
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(core::exact_round(2.5), 2);
  EXPECT_EQ(core::exact_round(3.5), 4);
  EXPECT_EQ(core::exact_round(-2.5), -2);
  EXPECT_EQ(core::exact_round(2.6), 3);
  EXPECT_EQ(core::exact_floor(-0.5), -1);
  EXPECT_EQ(core::exact_ceiling(0.2), 1);
  EXPECT_EQ(core::exact_floor(5), 5);
  EXPECT_THROW(core::exact_round(std::numeric_limits<double>::quiet_NaN()), std::range_error);
  EXPECT_THROW(core::exact_ceiling(std::numeric_limits<double>::infinity()), std::range_error);
}

}  // namespace

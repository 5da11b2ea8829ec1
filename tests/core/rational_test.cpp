/*
 * Checks exact fractions of 64-bit integers: they stay reduced with the sign on the numerator,
 * compare and round by value, and throw where a result would not fit. Tables pair a fraction,
 * computed while the table is built, with the values expected of it. The helpers for lists and
 * numbers that work through fractions are held to the same overflow rule.
 */
#include "core/rational.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/list_stats.h"
#include "core/math.h"

namespace {

using core::Rational;

TEST(Rational, KeptInLowestTermsWithPositiveDenominator) {
  struct Row {
    Rational r;
    int64_t num, den;
  } rows[] = {{Rational(2, 4), 1, 2},
              {Rational(3, -6), -1, 2},
              {Rational(-4, -2), 2, 1},
              {Rational(0, -5), 0, 1},
              {Rational(1, 3) + Rational(1, 6), 1, 2},
              {Rational(1, 2) - Rational(1, 2), 0, 1},
              {Rational(2, 3) * Rational(3, 4), 1, 2},
              {Rational(1, 2) / Rational(-1, 4), -2, 1},
              {-Rational(7, 3), -7, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(to_string(row.r));
    EXPECT_EQ(row.r.num(), row.num);
    EXPECT_EQ(row.r.den(), row.den);
  }
  EXPECT_TRUE(Rational(6, 3).is_integer());
  // 6/3 is reduced to 2/1, so it counts as an integer and equals the plain 2.
  EXPECT_EQ(Rational(6, 3), 2);
}

TEST(Rational, DivisionByExactZeroThrows) {
  EXPECT_THROW(Rational(1, 0), core::DivideByZero);
  EXPECT_THROW(Rational(1) / Rational(0), core::DivideByZero);
  // Caught by hand because the message is compared too. The divisor here is a plain integer 0, not
  // a Rational.
  try {
    (void)(Rational(3) / 0);
  } catch (const core::DivideByZero& e) {
    EXPECT_STREQ(e.what(), "Divide by zero");
  }
}

TEST(Rational, OverflowThrowsInsteadOfWrapping) {
  const int64_t big = std::numeric_limits<int64_t>::max();
  EXPECT_THROW((void)(Rational(big) + 1), std::overflow_error);
  // With both numerators 1 nothing cancels, so the denominator would have to be big * (big - 1),
  // close to 2^126.
  EXPECT_THROW((void)(Rational(1, big) * Rational(1, big - 1)), std::overflow_error);
  // Cross products that exceed 64 bits but reduce back are fine.
  EXPECT_EQ(Rational(big, 2) * Rational(2, big), 1);
}

TEST(Rational, UnsignedAndNarrowIntegersNeverWrap) {
  // 2^63 is one more than int64_t can hold; a plain conversion would turn it into the lowest
  // negative value.
  EXPECT_THROW(Rational(uint64_t{1} << 63), std::overflow_error);
  EXPECT_EQ(Rational(uint64_t{INT64_MAX}), INT64_MAX);
  EXPECT_THROW(core::scale(std::vector<uint64_t>{uint64_t{1} << 63}, 1), std::overflow_error);
  // A result back in a narrow integer type must fit it.
  EXPECT_THROW(core::fceiling(std::numeric_limits<int32_t>::max(), 2), std::overflow_error);
  // Rounding to tens gives 2147483650, which is 3 above the largest int32_t.
  EXPECT_THROW(core::round_decimal(std::numeric_limits<int32_t>::max(), -1), std::overflow_error);
  EXPECT_EQ(core::fceiling(int32_t{7}, 2), 8);
  // The count of a mean is not squeezed into the element type.
  std::vector<int8_t> ones(200, 0);
  // The sum is 1 and the count 200; as an int8_t the count would become -56.
  ones.back() = 1;
  EXPECT_EQ(core::mean(ones), Rational(1, 200));
}

TEST(Rational, ComparesByValue) {
  EXPECT_LT(Rational(1, 3), Rational(1, 2));
  EXPECT_GT(Rational(-1, 3), Rational(-1, 2));
  EXPECT_EQ(Rational(2, 4), Rational(1, 2));
  EXPECT_LE(Rational(5, 1), 5);
}

TEST(Rational, RoundingAndConversion) {
  struct Row {
    Rational r;
    // Ties go to the even neighbour: 5/2 rounds to 2, 7/2 to 4 and -5/2 to -2.
    int64_t floor, ceil, round;
  } rows[] = {{Rational(5, 2), 2, 3, 2}, {Rational(-5, 2), -3, -2, -2}, {Rational(7, 2), 3, 4, 4},
              {Rational(7, 4), 1, 2, 2}, {Rational(-1, 3), -1, 0, 0},   {Rational(4), 4, 4, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(to_string(row.r));
    EXPECT_EQ(floor(row.r), row.floor);
    EXPECT_EQ(ceil(row.r), row.ceil);
    EXPECT_EQ(round(row.r), row.round);
  }
  // fix goes down and not toward zero: -5/2 gives -3, where truncation would give -2.
  EXPECT_EQ(core::fix(Rational(-5, 2)), -3);
  EXPECT_EQ(core::fix(Rational(5, 2)), 2);
  EXPECT_EQ(core::flo(Rational(1, 3)), 0.3333333333333333);
  EXPECT_EQ(to_string(Rational(-7, 10)), "-7/10");
}

}  // namespace

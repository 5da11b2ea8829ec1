/*
 * Checks the numeric list functions over integers, doubles and exact rationals. Integer input
 * gives exact results, with a Rational where a division does not come out even, while doubles stay
 * doubles. Empty input is part of the contract: sums and products give their neutral value, means
 * and variances throw DivideByZero, and functions that must pick an element throw
 * std::out_of_range.
 */
#include "core/list_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using core::Rational;
using I = std::vector<int64_t>;
using D = std::vector<double>;
using Q = std::vector<Rational>;

TEST(ListStats, FoldsSumsAndProducts) {
  // Works from the right: 3 - 0 = 3, then 2 - 3 = -1, then 1 - (-1) = 2.
  EXPECT_EQ(core::foldr([](int64_t x, int64_t acc) { return x - acc; }, int64_t{0}, I{1, 2, 3}), 2);
  // 0.3 + 0.2 is 0.5 and adding 0.1 gives 0.6; from the left the sum would be 0.6000000000000001.
  EXPECT_EQ(core::sum(D{0.1, 0.2, 0.3}), 0.6);  // added from the right
  EXPECT_EQ(core::sum(I{}), 0);
  EXPECT_EQ(core::product(I{}), 1);
  EXPECT_EQ(core::product(I{2, 3, 4}), 24);
  EXPECT_TRUE(std::signbit(core::sum(D{-0.0})));  // no 0.0 is added to a lone element
  EXPECT_EQ(core::sum_of_squares(I{3, 4}), 25);
  EXPECT_EQ(core::sum(Q{Rational(1, 2), Rational(1, 3)}), Rational(5, 6));
  // Integer overflow throws and does not wrap.
  EXPECT_THROW(core::sum(I{INT64_MAX, 1}), std::overflow_error);
}

TEST(ListStats, ScaleAndOffsetTakeTheCommonType) {
  // The result type comes from both operands: integers stay integers, a double factor gives
  // doubles and a Rational gives Rationals.
  EXPECT_EQ(core::scale(I{1, 2, 3}, 2), (I{2, 4, 6}));
  EXPECT_EQ(core::offset(I{1, 2, 3}, 0.5), (D{1.5, 2.5, 3.5}));
  EXPECT_EQ(core::scale(I{1, 2}, Rational(1, 2)), (Q{Rational(1, 2), 1}));
  EXPECT_TRUE(core::scale(D{}, 2).empty());
}

TEST(ListStats, MeanIsExactForIntegers) {
  EXPECT_EQ(core::mean(I{1, 2}), Rational(3, 2));
  EXPECT_EQ(core::mean(D{1.0, 2.0}), 1.5);
  EXPECT_THROW(core::mean(I{}), core::DivideByZero);
  // Doubles throw as well, where a plain 0.0 / 0 would give NaN.
  EXPECT_THROW(core::mean(D{}), core::DivideByZero);
}

TEST(ListStats, PercentilesInterpolate) {
  EXPECT_EQ(core::median(I{3, 1, 2}), 2);
  EXPECT_EQ(core::median(I{4, 1, 3, 2}), Rational(5, 2));
  EXPECT_EQ(core::median(D{1.0, 2.0}), 1.5);
  EXPECT_EQ(core::median(I{5}), 5);
  EXPECT_EQ(core::percentile(I{1, 2, 3, 4, 5}, 25), 2);
  // The position is (count - 1) * percent / 100. Here 3 * 0.25 = 0.75, so the result is 1 * 0.25 +
  // 2 * 0.75 = 7/4. Percentages outside 0 to 100 are clamped to the ends.
  EXPECT_EQ(core::first_quartile(I{1, 2, 3, 4}), Rational(7, 4));
  EXPECT_EQ(core::third_quartile(I{1, 2, 3, 4}), Rational(13, 4));
  EXPECT_EQ(core::percentile(I{10, 20}, 150), 10 * 2);
  EXPECT_EQ(core::percentile(I{10, 20}, -5), 10);
  EXPECT_EQ(core::percentile(I{10, 20}, 25.0), 12.5);
  EXPECT_EQ(core::interquartile(I{1, 2, 3, 4, 5}), 2);
  // An exact percentage keeps the weights exact: 13/20 is applied as the double 0.65.
  EXPECT_EQ(core::percentile(D{0, 1, 2, 3, 4, 5}, 33), 1.0 * 0.35 + 2.0 * 0.65);
  EXPECT_THROW(core::median(I{}), std::out_of_range);
}

TEST(ListStats, SpreadIsThePopulationForm) {
  // The mean is 5/2 and the squared distances add up to 5; dividing by the count 4, not by 3,
  // gives 5/4.
  EXPECT_EQ(core::variance(I{1, 2, 3, 4}), Rational(5, 4));
  EXPECT_EQ(core::variance(D{1.0, 2.0, 3.0, 4.0}), 1.25);
  EXPECT_DOUBLE_EQ(core::std_(D{1.0, 2.0, 3.0, 4.0}), 1.118033988749895);
  EXPECT_EQ(core::std_(I{1, 2}), 0.5);
  EXPECT_EQ(core::rms(I{3, 4}), 5.0);  // root of the sum of squares, not divided by the count
  EXPECT_EQ(core::rms(D{}), 0.0);
  EXPECT_THROW(core::variance(D{}), core::DivideByZero);
}

TEST(ListStats, NormalizeMapsOntoZeroToOne) {
  EXPECT_EQ(core::list_normalize(I{2, 4, 6}), (Q{0, Rational(1, 2), 1}));
  EXPECT_EQ(core::list_normalize(D{2.0, 4.0, 6.0}), (D{0.0, 0.5, 1.0}));
  // Equal elements leave a range of zero to divide by, so each maps to the middle, 0.5.
  EXPECT_EQ(core::list_normalize(D{3, 3, 3}), (D{0.5, 0.5, 0.5}));
  EXPECT_EQ(core::list_normalize(I{3, 3}), (Q{Rational(1, 2), Rational(1, 2)}));
  EXPECT_TRUE(core::list_normalize(I{}).empty());
}

TEST(ListStats, MinMaxDiffAndDot) {
  EXPECT_EQ(core::list_min(I{3, 1, 2}), 1);
  EXPECT_EQ(core::list_max(I{3, 1, 2}), 3);
  EXPECT_TRUE(std::signbit(core::list_min(D{-0.0, 0.0})));  // the first of equals
  EXPECT_FALSE(std::signbit(core::list_max(D{0.0, -0.0})));
  EXPECT_THROW(core::list_min(I{}), std::out_of_range);
  EXPECT_THROW(core::list_max(D{}), std::out_of_range);

  // The result is one shorter than the input, so a single element gives an empty list, and an
  // empty input has no valid length and throws.
  EXPECT_EQ(core::list_diff(I{1, 4, 9, 16}), (I{3, 5, 7}));
  EXPECT_TRUE(core::list_diff(I{5}).empty());
  EXPECT_THROW(core::list_diff(I{}), std::out_of_range);

  EXPECT_EQ(core::list_dot(I{1, 2, 3}, I{4, 5, 6}), 32);
  // The first list sets the length: extra elements in the second are ignored (1 * 3 + 2 * 4 = 11),
  // but a shorter second list throws.
  EXPECT_EQ(core::list_dot(I{1, 2}, I{3, 4, 5}), 11);
  EXPECT_EQ(core::list_dot(I{}, I{}), 0);
  EXPECT_THROW(core::list_dot(I{1, 2, 3}, I{1}), std::out_of_range);
  EXPECT_EQ(core::list_fldot(D{1.0, 2.0}, D{3.0, 4.0}), 11.0);
  EXPECT_EQ(core::list_fldot(I{1, 2}, D{0.5, 0.25}), 1.0);
  EXPECT_EQ(core::list_fldot(D{}, D{}), 0.0);
}

}  // namespace

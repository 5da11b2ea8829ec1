/*
 * Pins numeric helpers to the results of their formulas, including places where overflow or
 * rounding makes these differ from the standard library. Real results run through a table of
 * deferred calls, while complex ones are compared part by part within tolerances. The later tests
 * cover integers and Rational, where a zero divisor or a result beyond 64 bits throws, whereas the
 * double cases give infinity or NaN instead.
 */
#include "core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using core::Rational;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Expected values of the formulas as written; NaN rows expect NaN.
TEST(MathFunctions, RealFormulas) {
  // Each call is deferred in f so that it runs inside the loop, under the trace that names its
  // row. Some rows hold what exponential and logarithmic formulas give at the edges: e^710 exceeds
  // the double range, so tanh 710.0 becomes infinity over infinity, NaN; for -1e10 the sum x +
  // sqrt(x*x + 1) rounds to 0, whose logarithm is -infinity.
  struct Row {
    const char* name;
    std::function<double()> f;
    double want;
  } rows[] = {
      {"sinh 1.0", [] { return core::sinh(1.0); }, 1.1752011936438014},
      {"sinh 1e-10", [] { return core::sinh(1e-10); }, 1.000000082740371e-10},
      {"cosh 0.0", [] { return core::cosh(0.0); }, 1.0},
      {"cosh 1000.0", [] { return core::cosh(1000.0); }, kInf},
      {"tanh 1.0", [] { return core::tanh(1.0); }, 0.7615941559557649},
      {"tanh 710.0", [] { return core::tanh(710.0); }, NAN},
      {"coth 1000.0", [] { return core::coth(1000.0); }, NAN},
      {"sech 1000.0", [] { return core::sech(1000.0); }, 0.0},
      {"csch 1.0", [] { return core::csch(1.0); }, 1 / std::sinh(1.0)},
      {"asinh 1.0", [] { return core::asinh(1.0); }, std::asinh(1.0)},
      {"asinh -1e10", [] { return core::asinh(-1e10); }, -kInf},
      {"acosh 2.0", [] { return core::acosh(2.0); }, std::acosh(2.0)},
      {"acosh 0.5", [] { return core::acosh(0.5); }, NAN},
      {"atanh 0.5", [] { return core::atanh(0.5); }, std::atanh(0.5)},
      {"acoth 2.0", [] { return core::acoth(2.0); }, std::atanh(0.5)},
      {"asech 0.5", [] { return core::asech(0.5); }, std::acosh(2.0)},
      {"acsch 2.0", [] { return core::acsch(2.0); }, std::asinh(0.5)},
      {"acsc 2.0", [] { return core::acsc(2.0); }, std::asin(0.5)},
      {"asec 2.0", [] { return core::asec(2.0); }, std::acos(0.5)},
      {"acot 0.0", [] { return core::acot(0.0); }, 1.5707963267948966},
      {"log10 100.0", [] { return core::log10(100.0); }, 2.0},
      {"log10 1000.0", [] { return core::log10(1000.0); }, 2.9999999999999996},
      {"log10 0.0", [] { return core::log10(0.0); }, -kInf},
      {"lg 8.0", [] { return core::lg(8.0); }, 3.0},
      {"10log10 2.0", [] { return core::_10log10(2.0); }, 3.0102999566398116},
      {"20log10 0.5", [] { return core::_20log10(0.5); }, -6.020599913279623},
      {"logb 8.0 2.0", [] { return core::logb(8.0, 2.0); }, 3.0},
      {"logsig 0.0", [] { return core::logsig(0.0); }, 0.5},
      {"logsig 2.0", [] { return core::logsig(2.0); }, 0.8807970779778823},
      {"logsig -1000.0", [] { return core::logsig(-1000.0); }, 0.0},
      {"sinc 0.0", [] { return core::sinc(0.0); }, 1.0},
      {"sinc -0.0", [] { return core::sinc(-0.0); }, 1.0},
      {"sinc 0.5", [] { return core::sinc(0.5); }, 0.6366197629629072},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double got = row.f();
    // NaN equals nothing, not even itself, so it needs its own test. Infinity and zero are
    // compared exactly; the other rows allow four units in the last place, so the log10 1000.0 row
    // would accept 3.0 as well.
    if (std::isnan(row.want))
      EXPECT_TRUE(std::isnan(got)) << got;
    else if (std::isinf(row.want) || row.want == 0)
      EXPECT_EQ(got, row.want);
    else
      EXPECT_DOUBLE_EQ(got, row.want);
  }
  // The eight-digit pi leaves sinc(1) just off zero.
  EXPECT_NEAR(core::sinc(1.0), -1.4772827e-8, 1e-14);
}

TEST(MathFunctions, ReciprocalTrigonometryIsComplex) {
  // Real arguments still give Complex results, so the imaginary parts of cot and sec are checked
  // too and may hold nothing beyond rounding residue.
  const core::Complex cot = core::cot(1.0), sec = core::sec(1.0), csc = core::csc(1.0);
  EXPECT_NEAR(cot.real(), 0.642092615934330, 1e-14);
  EXPECT_NEAR(cot.imag(), 0.0, 1e-15);
  EXPECT_NEAR(sec.real(), 1 / std::cos(1.0), 1e-14);
  EXPECT_NEAR(sec.imag(), 0.0, 1e-15);
  EXPECT_NEAR(csc.real(), 0.0, 1e-15);
  EXPECT_NEAR(csc.imag(), -1.18839510577812, 1e-13);
}

TEST(MathFunctions, ComplexOverloadsLeaveTheRealDomain) {
  // acosh(0.5) = i acos(0.5); log10(-100) = 2 + i pi / ln 10.
  const core::Complex acosh = core::acosh(core::Complex(0.5));
  EXPECT_NEAR(acosh.real(), 0.0, 1e-15);
  // cosh is even, so both signs of the imaginary part solve the equation, and the absolute value
  // accepts either.
  EXPECT_NEAR(std::abs(acosh.imag()), std::acos(0.5), 1e-15);
  const core::Complex lg10 = core::log10(core::Complex(-100.0));
  EXPECT_NEAR(lg10.real(), 2.0, 1e-15);
  EXPECT_NEAR(lg10.imag(), M_PI / 2.302585092994046, 1e-15);
  // The real part for 2 is half of ln|3 / -1|, and atanh(0.5) is half of ln(1.5 / 0.5), the same
  // number.
  EXPECT_NEAR(core::atanh(core::Complex(2.0)).real(), std::atanh(0.5), 1e-15);
}

TEST(MathFunctions, SignSquareInversePosLinKeepExactness) {
  EXPECT_EQ(core::sign(-3.5), -1);
  EXPECT_EQ(core::sign(2), 1);
  EXPECT_EQ(core::sign(0.0), 0);
  EXPECT_EQ(core::sign(-0.0), 0);
  // NaN is neither above nor below zero, so it shares the result of zero.
  EXPECT_EQ(core::sign(std::nan("")), 0);
  EXPECT_EQ(core::sign(Rational(-1, 3)), -1);

  EXPECT_EQ(core::square(3), 9);
  EXPECT_EQ(core::square(1.5), 2.25);
  EXPECT_EQ(core::square(Rational(2, 3)), Rational(4, 9));
  // 2^31 squared is 2^62, which still fits in int64_t; 2^40 squared would be 2^80 and has to throw
  // instead of wrapping.
  EXPECT_EQ(core::square(int64_t{1} << 31), int64_t{1} << 62);
  EXPECT_THROW(core::square(int64_t{1} << 40), std::overflow_error);  // no big integers

  // An integer argument gives a Rational, so no precision is lost; this is also why an integer
  // zero throws while 0.0 gives infinity.
  EXPECT_EQ(core::inverse(4), Rational(1, 4));
  EXPECT_EQ(core::inverse(Rational(-2, 3)), Rational(-3, 2));
  EXPECT_EQ(core::inverse(0.0), kInf);
  EXPECT_THROW(core::inverse(0), core::DivideByZero);

  EXPECT_EQ(core::pos_lin(-2), 0);
  EXPECT_EQ(core::pos_lin(3), 3);
  EXPECT_EQ(core::pos_lin(-2.0), 0.0);
  EXPECT_EQ(core::pos_lin(std::nan("")), 0.0);
}

// The remainder takes the sign of the divisor: 7.5 / -2.0 is -3.75, which floors to -4, leaving
// 0.25 * -2.0 = -0.5.
TEST(MathFunctions, FlooredRemainders) {
  struct Row {
    double x, y, want;
  } rows[] = {
      {5.5, 2.0, 1.5}, {-1.0, 3.0, 2.0}, {7.5, -2.0, -0.5}, {0.3, 0.1, 0.09999999999999996}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.x << " mod " << row.y);
    // The comparison is exact, so the order of operations matters for 0.3 mod 0.1. The quotient is
    // 2.9999999999999996, and its fraction times 0.1 gives the expected 0.09999999999999996;
    // subtracting 0.2 from 0.3 would give 0.09999999999999998 and fail.
    EXPECT_EQ(core::fmodulo(row.x, row.y), row.want);
    EXPECT_EQ(core::lambda_fmodulo(row.y)(row.x), row.want);
  }
  EXPECT_EQ(core::fmodulo(-7, 3), 2);
  EXPECT_EQ(core::fmodulo(7, 3), 1);
  EXPECT_EQ(core::fmodulo(7, -3), -2);
  EXPECT_EQ(core::fmodulo(Rational(7, 2), Rational(1)), Rational(1, 2));
  EXPECT_THROW(core::fmodulo(1, 0), core::DivideByZero);
  EXPECT_TRUE(std::isnan(core::fmodulo(1.0, 0.0)));

  // The second argument is the step: results are the multiples of it at or below, or at or above,
  // the first. Flooring goes toward minus infinity, so -7 in steps of 2 gives -8, not -6.
  EXPECT_EQ(core::ffloor(7.3, 0.5), 7.0);
  EXPECT_EQ(core::fceiling(7.3, 0.5), 7.5);
  EXPECT_EQ(core::ffloor(-7, 2), -8);
  EXPECT_EQ(core::fceiling(7, 2), 8);
  EXPECT_THROW(core::ffloor(7, 0), core::DivideByZero);
}

TEST(MathFunctions, RoundDecimalTiesToEven) {
  // The number is scaled by 10^place, rounded and scaled back: 0.125 becomes 12.5, a tie that goes
  // to the even 12. 2.675 is stored slightly low, yet its product with 100 rounds to 267.5 and so
  // goes to 268. At place 400 the power is infinite and the result NaN.
  struct Row {
    double num;
    int place;
    double want;
  } rows[] = {{0.125, 2, 0.12},     {2.675, 2, 2.68}, {2.5, 0, 2.0},        {3.5, 0, 4.0},
              {1234.5, -2, 1200.0}, {-2.5, 0, -2.0},  {1.0, 400, 1.0 * NAN}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.num << " at " << row.place);
    const double got = core::round_decimal(row.num, row.place);
    if (std::isnan(row.want))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, row.want);
  }
  // Exact input stays exact: 1/8 becomes 25/2, rounds to 12, and 12/100 reduces to 3/25.
  EXPECT_EQ(core::round_decimal(Rational(1, 8), 2), Rational(3, 25));
  EXPECT_EQ(core::round_decimal(Rational(1, 8), 0), 0);
  EXPECT_EQ(core::round_decimal(1250, -2), 1200);
  EXPECT_EQ(core::round_decimal(1350, -2), 1400);
  EXPECT_EQ(core::round_decimal(7, 3), 7);
  // 10^place beyond 64 bits, however far out, is an overflow and never a wrong answer.
  for (int place : {19, -19, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    // 10^18 still fits in int64_t and 10^19 does not. The smallest int has no positive
    // counterpart, so it also guards the handling of negative places.
    SCOPED_TRACE(place);
    EXPECT_THROW(core::round_decimal(Rational(1, 8), place), std::overflow_error);
  }
}

}  // namespace

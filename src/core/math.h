#pragma once
// Real functions beside the standard library: hyperbolic and reciprocal trigonometric functions
// and their inverses, logarithms to other bases and in decibels, and small helpers (sign,
// square, sinc, logistic sigmoid, floored remainders, decimal rounding).  Stateless, any thread.
// Each formula is computed exactly as written, step by step, so results follow the formula and
// not a library routine of the same name (sinh(1e-10) is 1.000000082740371e-10, tanh(1000.0) is
// NaN).  Float overflow and float division by zero give infinities or NaN and carry on; an exact
// division by zero throws DivideByZero; integer results that do not fit throw overflow_error.
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/rational.h"

namespace core {

using Complex = std::complex<double>;

// Hyperbolic functions from A = e^x and B = e^-x.
double sinh(double x);
double cosh(double x);
double tanh(double x);
double coth(double x);
double sech(double x);
double csch(double x);

// Inverse hyperbolic functions.  For a real argument outside the real domain the result is NaN;
// the complex overloads run the same formula in complex arithmetic and give the complex value.
double asinh(double x);
double acosh(double x);
double atanh(double x);
double acoth(double x);
double asech(double x);
double acsch(double x);
Complex asinh(Complex x);
Complex acosh(Complex x);
Complex atanh(Complex x);
Complex acoth(Complex x);
Complex asech(Complex x);
Complex acsch(Complex x);

// Reciprocal trigonometric functions through e^(ix); always complex.  cot and sec carry the
// cotangent and secant in the real part; csc is -i / sin x (real part zero, imaginary part
// minus the cosecant).
Complex cot(double x);
Complex sec(double x);
Complex csc(double x);

// Inverse reciprocal trigonometric functions: asin, acos, atan of 1/x.
double acsc(double x);
double asec(double x);
double acot(double x);
Complex acsc(Complex x);
Complex asec(Complex x);

// Logarithms: of x to base b (number first), base 10, base 2, and 10 / 20 times log10.
double logb(double x, double b);
double log10(double x);
double lg(double x);
double _10log10(double x);
double _20log10(double x);
Complex logb(Complex x, Complex b);
Complex log10(Complex x);
Complex lg(Complex x);

// 1 / (1 + e^-x).
double logsig(double x);
// sin(3.1415927 x) / (3.1415927 x), and 1.0 at zero (pi to eight digits, as the formula has it).
double sinc(double x);

// 1 above zero, -1 below, 0 otherwise (also for NaN).
template <Numeric T>
constexpr int64_t sign(T x) {
  if (x > T(0)) return 1;
  if (x < T(0)) return -1;
  return 0;
}

template <Numeric T>
constexpr T square(T x) {
  if constexpr (std::integral<T>) {
    T r;
    if (__builtin_mul_overflow(x, x, &r)) throw std::overflow_error("square: integer overflow");
    return r;
  } else {
    return x * x;
  }
}

// 1 / x: an exact ratio for an integer, throwing DivideByZero for the exact 0; inf for 0.0.
template <Numeric T>
constexpr quotient_t<T> inverse(T x) {
  if constexpr (std::floating_point<T>) {
    return 1 / x;
  } else {
    return Rational(1) / Rational(x);
  }
}

// x when above 0, else zero of the same kind (NaN gives 0.0).
template <Numeric T>
constexpr T pos_lin(T x) {
  return x > T(0) ? x : T(0);
}

namespace math_detail {
template <Numeric T>
quotient_t<T> floor_of(const quotient_t<T>& q) {
  using std::floor;
  return floor(q);
}
template <Numeric T>
quotient_t<T> ceil_of(const quotient_t<T>& q) {
  using std::ceil;
  return ceil(q);
}
}  // namespace math_detail

// y (x/y - floor(x/y)): the remainder with the sign of y, for any real numbers.
template <Numeric T>
T fmodulo(T x, T y) {
  using Q = quotient_t<T>;
  Q yq = Q(y);
  return from_quotient<T>(yq * (divide(x, y) - math_detail::floor_of<T>(divide(x, y))));
}
// x rounded down (ffloor) or up (fceiling) to a multiple of y (for a positive y).
template <Numeric T>
T ffloor(T x, T y) {
  return from_quotient<T>(quotient_t<T>(y) * math_detail::floor_of<T>(divide(x, y)));
}
template <Numeric T>
T fceiling(T x, T y) {
  return from_quotient<T>(quotient_t<T>(y) * math_detail::ceil_of<T>(divide(x, y)));
}
// A new procedure answering fmodulo(x, y) with this y.
template <Numeric T>
std::function<T(T)> lambda_fmodulo(T y) {
  return [y](T x) { return fmodulo(x, y); };
}

// round(num 10^place) / 10^place, rounding ties to even.  Floats use the nearest double of
// 10^place; exact numbers stay exact.
double round_decimal(double num, int place);
Rational round_decimal(const Rational& num, int place);
template <std::integral I>
requires(!std::same_as<I, bool>) I round_decimal(I num, int place) {
  return from_quotient<I>(round_decimal(Rational(num), place));
}

}  // namespace core

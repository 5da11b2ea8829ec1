/*
 * Evaluates closed formulas on top of exp, log and other standard calls, and keeps no mutable
 * state. The real and complex inverse hyperbolic overloads pass through one template per formula,
 * so a change there alters both. The circular reciprocals are built from a pair of complex
 * exponentials, and the decibel forms from the base 10 logarithm. Decimal rounding scales by a
 * power of ten, rounds, and divides the scale out again.
 */
#include "core/math.h"

#include <cstdlib>

namespace core {
namespace {

// The formulas below are shared by the real and the complex forms; std:: functions are found
// for both double and std::complex<double>.
template <typename T>
T asinh_of(T x) {
  return std::log(x + std::sqrt(x * x + 1.0));
}
template <typename T>
T acosh_of(T x) {
  return std::log(x + std::sqrt(x * x - 1.0));
}
template <typename T>
T atanh_of(T x) {
  // At 0.5 this is 0.5 log(1.5 / 0.5), about 0.5493. The real form gives infinity at 1 and minus
  // infinity at -1.
  return 0.5 * std::log((1.0 + x) / (1.0 - x));
}
template <typename T>
T acoth_of(T x) {
  return 0.5 * std::log((x + 1.0) / (x - 1.0));
}
template <typename T>
T asech_of(T x) {
  return std::log(1.0 / x + std::sqrt(1.0 / (x * x) - 1.0));
}
template <typename T>
T acsch_of(T x) {
  return std::log(1.0 / x + std::sqrt(1.0 / (x * x) + 1.0));
}

constexpr double kLn10 = 2.302585092994046;
constexpr double kLn2 = 0.6931471805599453;
// With this value sinc(1.0) is about -1.48e-8 and not zero, so a more precise constant would
// change results.
constexpr double kSincPi = 3.1415927;
const Complex kI(0.0, 1.0);

Complex expi(double x) {
  return std::exp(Complex(0.0, x));
}  // e^(i x)
Complex expi_neg(double x) {
  return std::exp(Complex(0.0, x) * -1.0);
}  // e^(i x (-1.0))

}  // namespace

double sinh(double x) {
  return (std::exp(x) - std::exp(-x)) / 2.0;
}
double cosh(double x) {
  return (std::exp(x) + std::exp(-x)) / 2.0;
}
double tanh(double x) {
  return (std::exp(x) - std::exp(-x)) / (std::exp(x) + std::exp(-x));
}
double coth(double x) {
  // At zero the denominator is 1 - 1, so the result is plus infinity, for -0.0 as well.
  return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x));
}
double sech(double x) {
  return 2.0 / (std::exp(x) + std::exp(-x));
}
double csch(double x) {
  return 2.0 / (std::exp(x) - std::exp(-x));
}

double asinh(double x) {
  return asinh_of(x);
}
double acosh(double x) {
  return acosh_of(x);
}
double atanh(double x) {
  return atanh_of(x);
}
double acoth(double x) {
  return acoth_of(x);
}
double asech(double x) {
  return asech_of(x);
}
double acsch(double x) {
  return acsch_of(x);
}
Complex asinh(Complex x) {
  return asinh_of(x);
}
Complex acosh(Complex x) {
  return acosh_of(x);
}
Complex atanh(Complex x) {
  return atanh_of(x);
}
Complex acoth(Complex x) {
  return acoth_of(x);
}
Complex asech(Complex x) {
  return asech_of(x);
}
Complex acsch(Complex x) {
  return acsch_of(x);
}

Complex cot(double x) {
  // The sum is 2 cos x and the difference 2i sin x, so their ratio is -i cot x; the factor i turns
  // it real.
  return kI * ((expi(x) + expi_neg(x)) / (expi(x) - expi_neg(x)));
}
Complex sec(double x) {
  return 2.0 / (expi(x) + expi_neg(x));
}
Complex csc(double x) {
  return 2.0 / (expi(x) - expi_neg(x));
}

double acsc(double x) {
  return std::asin(1.0 / x);
}
double asec(double x) {
  return std::acos(1.0 / x);
}
double acot(double x) {
  // Results lie between -pi/2 and pi/2: acot(-1.0) is -pi/4, not 3pi/4.
  return std::atan(1.0 / x);
}
Complex acsc(Complex x) {
  return std::asin(1.0 / x);
}
Complex asec(Complex x) {
  return std::acos(1.0 / x);
}

double logb(double x, double b) {
  return std::log(x) / std::log(b);
}
double log10(double x) {
  return std::log(x) / kLn10;
}
double lg(double x) {
  return std::log(x) / kLn2;
}
double _10log10(double x) {
  return 10 * log10(x);
}
double _20log10(double x) {
  return 20 * log10(x);
}
Complex logb(Complex x, Complex b) {
  return std::log(x) / std::log(b);
}
Complex log10(Complex x) {
  return std::log(x) / kLn10;
}
Complex lg(Complex x) {
  return std::log(x) / kLn2;
}

double logsig(double x) {
  return 1 / (1 + std::exp(-x));
}

double sinc(double x) {
  // Without this case zero would give 0/0, a NaN.
  if (x == 0) return 1.0;
  return std::sin(kSincPi * x) / (kSincPi * x);
}

namespace {
// The nearest double to 10^place (strtod rounds correctly, std::pow need not); far out of
// range it is infinity or zero.
double power_of_ten(int place) {
  return std::strtod(("1e" + std::to_string(place)).c_str(), nullptr);
}
}  // namespace

double round_decimal(double num, int place) {
  double p = power_of_ten(place);
  return std::nearbyint(num * p) / p;
}

Rational round_decimal(const Rational& num, int place) {
  Rational p = 1;
  const int64_t digits = place < 0 ? -int64_t{place} : int64_t{place};  // -INT_MIN fits here
  for (int64_t k = 0; k < digits; ++k) p *= 10;                         // throws past 10^18
  // For place -2, p becomes 1/100: 1250 scales to 25/2, the tie goes to the even 12, and dividing
  // by p gives 1200.
  if (place < 0) p = Rational(1) / p;
  return round(num * p) / p;
}

}  // namespace core

#pragma once
// Exact fractions over int64_t, always in lowest terms with a positive denominator, for the
// procedures whose exact inputs must give exact results (means, percentiles, matrix inverses).
// Any thread (a plain value).  Division by an exact zero throws DivideByZero; a result that
// does not fit in int64_t throws std::overflow_error instead of wrapping.
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace core {

// The failure of any division by an exact zero in the number procedures.
class DivideByZero : public std::domain_error {
 public:
  DivideByZero() : std::domain_error("Divide by zero") {}
};

// An integer in another integer type, throwing std::overflow_error when it does not fit there.
template <std::integral To, std::integral From>
constexpr To checked_int_cast(From x) {
  const __int128 v = x;
  if (v < static_cast<__int128>(std::numeric_limits<To>::min()) ||
      v > static_cast<__int128>(std::numeric_limits<To>::max()))
    throw std::overflow_error("Integer overflow");
  return static_cast<To>(x);
}

class Rational {
 public:
  constexpr Rational() = default;
  template <std::integral I>
  requires(!std::same_as<I, bool>) constexpr Rational(I n)
      : num_(checked_int_cast<int64_t>(n)) {}  // NOLINT: implicit on purpose
  constexpr Rational(int64_t num, int64_t den) { assign(num, den); }

  constexpr int64_t num() const { return num_; }
  constexpr int64_t den() const { return den_; }
  constexpr bool is_integer() const { return den_ == 1; }
  // The nearest double: one correctly rounded division while both parts are exact doubles.
  double to_double() const {
    constexpr int64_t exact = int64_t{1} << 53;
    if (num_ >= -exact && num_ <= exact && den_ <= exact)
      return static_cast<double>(num_) / static_cast<double>(den_);
    return static_cast<double>(static_cast<long double>(num_) / static_cast<long double>(den_));
  }

  friend constexpr Rational operator+(const Rational& a, const Rational& b) {
    return make(static_cast<__int128>(a.num_) * b.den_ + static_cast<__int128>(b.num_) * a.den_,
                static_cast<__int128>(a.den_) * b.den_);
  }
  friend constexpr Rational operator-(const Rational& a, const Rational& b) {
    return make(static_cast<__int128>(a.num_) * b.den_ - static_cast<__int128>(b.num_) * a.den_,
                static_cast<__int128>(a.den_) * b.den_);
  }
  friend constexpr Rational operator*(const Rational& a, const Rational& b) {
    return make(static_cast<__int128>(a.num_) * b.num_, static_cast<__int128>(a.den_) * b.den_);
  }
  friend constexpr Rational operator/(const Rational& a, const Rational& b) {
    if (b.num_ == 0) throw DivideByZero();
    return make(static_cast<__int128>(a.num_) * b.den_, static_cast<__int128>(a.den_) * b.num_);
  }
  friend constexpr Rational operator-(const Rational& a) {
    return make(-static_cast<__int128>(a.num_), a.den_);
  }
  Rational& operator+=(const Rational& b) { return *this = *this + b; }
  Rational& operator-=(const Rational& b) { return *this = *this - b; }
  Rational& operator*=(const Rational& b) { return *this = *this * b; }
  Rational& operator/=(const Rational& b) { return *this = *this / b; }

  friend constexpr bool operator==(const Rational& a, const Rational& b) = default;
  friend constexpr std::strong_ordering operator<=>(const Rational& a, const Rational& b) {
    return static_cast<__int128>(a.num_) * b.den_ <=> static_cast<__int128>(b.num_) * a.den_;
  }

  // Largest integer not above r, smallest not below, nearest with ties to the even one.
  // Hidden friends, found by argument lookup, so they never hide std::floor for doubles.
  friend constexpr Rational floor(const Rational& r) {
    int64_t q = r.num_ / r.den_;
    if (r.num_ % r.den_ != 0 && r.num_ < 0) --q;
    return q;
  }
  friend constexpr Rational ceil(const Rational& r) {
    int64_t q = r.num_ / r.den_;
    if (r.num_ % r.den_ != 0 && r.num_ > 0) ++q;
    return q;
  }
  friend constexpr Rational round(const Rational& r) {
    Rational lo = floor(r);
    Rational diff = r - lo;
    if (diff < Rational(1, 2)) return lo;
    if (diff > Rational(1, 2)) return lo + 1;
    return lo.num_ % 2 == 0 ? lo : lo + 1;
  }

 private:
  // Reduces a wide intermediate result and checks that it fits.
  static constexpr Rational make(__int128 num, __int128 den) {
    if (den == 0) throw DivideByZero();
    if (den < 0) num = -num, den = -den;
    __int128 a = num < 0 ? -num : num, b = den;
    while (b != 0) {
      __int128 t = a % b;
      a = b;
      b = t;
    }
    if (a > 1) num /= a, den /= a;
    constexpr __int128 lo = INT64_MIN, hi = INT64_MAX;
    if (num < lo || num > hi || den > hi) throw std::overflow_error("Rational overflow");
    Rational r;
    r.num_ = static_cast<int64_t>(num);
    r.den_ = static_cast<int64_t>(den);
    return r;
  }
  constexpr void assign(int64_t num, int64_t den) { *this = make(num, den); }

  int64_t num_ = 0;
  int64_t den_ = 1;
};

// Conversions beside fix/flo for the machine number types: fix floors, flo is the nearest double.
constexpr int64_t fix(const Rational& r) {
  return floor(r).num();
}
inline double flo(const Rational& r) {
  return r.to_double();
}

inline std::string to_string(const Rational& r) {
  return r.is_integer() ? std::to_string(r.num())
                        : std::to_string(r.num()) + "/" + std::to_string(r.den());
}
inline std::ostream& operator<<(std::ostream& os, const Rational& r) {
  return os << to_string(r);
}

// The number types the generic procedures accept: machine integers, doubles and Rational.
template <typename T>
concept Numeric = (std::integral<T> && !std::same_as<T, bool>) || std::floating_point<T> ||
                  std::same_as<T, Rational>;

// The type of an exact quotient: integers divide into Rational, doubles stay doubles.
template <Numeric T>
using quotient_t = std::conditional_t<std::floating_point<T>, T, Rational>;

// a / b in the quotient type (an exact ratio for integers); an exact zero divisor throws.
template <Numeric T>
constexpr quotient_t<T> divide(T a, T b) {
  if constexpr (std::floating_point<T>) {
    return a / b;
  } else {
    return Rational(a) / Rational(b);
  }
}

// An integer-valued quotient back in the integer type; any other number type is unchanged.
template <Numeric T>
constexpr T from_quotient(const quotient_t<T>& q) {
  if constexpr (std::integral<T>) {
    return checked_int_cast<T>(q.num());
  } else {
    return q;
  }
}

// The common type of a mixed operation: double if either is floating, else Rational if either
// is Rational, else int64_t (the exact integer type).
template <Numeric A, Numeric B>
using number_common_t = std::conditional_t<
    std::floating_point<A> || std::floating_point<B>, double,
    std::conditional_t<std::same_as<A, Rational> || std::same_as<B, Rational>, Rational, int64_t>>;

// Converts a number to another number type (Rational to double is the nearest double; a double
// never converts to an exact type here).
template <Numeric To, Numeric From>
constexpr To number_cast(const From& x) {
  if constexpr (std::same_as<From, Rational> && std::floating_point<To>) {
    return static_cast<To>(x.to_double());
  } else if constexpr (std::floating_point<From>) {
    static_assert(std::floating_point<To>, "a double has no exact value here");
    return static_cast<To>(x);
  } else if constexpr (std::integral<To> && std::integral<From>) {
    return checked_int_cast<To>(x);
  } else {
    return To(x);
  }
}

// Integer arithmetic that throws std::overflow_error instead of wrapping; other types as usual.
template <Numeric T>
constexpr T checked_add(T a, T b) {
  if constexpr (std::integral<T>) {
    T r;
    if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("Integer overflow");
    return r;
  } else {
    return a + b;
  }
}
template <Numeric T>
constexpr T checked_sub(T a, T b) {
  if constexpr (std::integral<T>) {
    T r;
    if (__builtin_sub_overflow(a, b, &r)) throw std::overflow_error("Integer overflow");
    return r;
  } else {
    return a - b;
  }
}
template <Numeric T>
constexpr T checked_mul(T a, T b) {
  if constexpr (std::integral<T>) {
    T r;
    if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("Integer overflow");
    return r;
  } else {
    return a * b;
  }
}

}  // namespace core

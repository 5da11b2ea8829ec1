#pragma once
// Conversions between exact integers and floats: fix (to an integer, floats truncated toward
// zero), flo (to a float) and the exact roundings.  Pure, any thread.  Integers here are
// int64_t; a float with no int64_t value (NaN, infinities, magnitude 2^63 or more) makes fix and
// the exact roundings throw std::range_error.  Overloads for other number types live beside
// those types.
#include <concepts>
#include <cstdint>

namespace core {

// The largest fast integer of the engine's number model, 2^61 - 1, as the nearest float (2^61).
// Bound of fix's fast path.
inline constexpr double fix_fixnum_max_as_flonum = 2305843009213693952.0;

template <std::integral I>
requires(!std::same_as<I, bool>) constexpr std::int64_t fix(I n) {
  return static_cast<std::int64_t>(n);
}
// Truncates toward zero: 2.7 -> 2, -2.7 -> -2, -0.5 -> 0.
std::int64_t fix(double n);

template <std::integral I>
requires(!std::same_as<I, bool>) constexpr double flo(I n) {
  return static_cast<double>(n);
}
constexpr double flo(double n) {
  return n;
}

// Nearest integer, a tie going to the even neighbour (2.5 -> 2, 3.5 -> 4).
std::int64_t exact_round(double x);
std::int64_t exact_floor(double x);
std::int64_t exact_ceiling(double x);
template <std::integral I>
requires(!std::same_as<I, bool>) constexpr std::int64_t exact_round(I n) {
  return static_cast<std::int64_t>(n);
}
template <std::integral I>
requires(!std::same_as<I, bool>) constexpr std::int64_t exact_floor(I n) {
  return static_cast<std::int64_t>(n);
}
template <std::integral I>
requires(!std::same_as<I, bool>) constexpr std::int64_t exact_ceiling(I n) {
  return static_cast<std::int64_t>(n);
}

}  // namespace core

#include "core/flofix.h"

#include <cmath>
#include <stdexcept>

namespace core {
namespace {

// 2^63 as a float: the first float that no int64_t holds.
constexpr double kInt64Limit = 9223372036854775808.0;

// A whole-valued float to its integer; throws when it has none in int64_t.
std::int64_t whole_to_int(double w) {
  if (!(w >= -kInt64Limit && w < kInt64Limit))
    throw std::range_error("exact conversion: no integer value for this number");
  return static_cast<std::int64_t>(w);
}

}  // namespace

std::int64_t fix(double n) {
  if (n >= -fix_fixnum_max_as_flonum && n < fix_fixnum_max_as_flonum)
    return static_cast<std::int64_t>(n);  // truncates toward zero
  return whole_to_int(n);                 // |n| >= 2^61: already whole, or NaN / infinite
}

std::int64_t exact_round(double x) {
  return whole_to_int(std::nearbyint(x));
}
std::int64_t exact_floor(double x) {
  return whole_to_int(std::floor(x));
}
std::int64_t exact_ceiling(double x) {
  return whole_to_int(std::ceil(x));
}

}  // namespace core

#pragma once
// Statistics over lists of numbers: folds, sums and products, mean, percentiles, variance,
// normalisation, minimum and maximum, differences and dot products.  Generic over the number
// type (integers, double, Rational): exact inputs give exact results (the mean of {1, 2} is the
// Rational 3/2).  Pure functions, any thread.  An empty list where a value is needed throws
// (DivideByZero for means, std::out_of_range for order statistics); integer overflow throws.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/math.h"
#include "core/rational.h"

namespace core {

// f(l1, f(l2, ... f(ln, base))), walking from the last element; base for an empty list.
template <typename F, typename B, typename T>
B foldr(F f, B base, const std::vector<T>& l) {
  B acc = std::move(base);
  for (auto it = l.rbegin(); it != l.rend(); ++it) acc = f(*it, std::move(acc));
  return acc;
}

// Every element times k (scale) or plus k (offset), in the common type of element and k.
template <Numeric T, Numeric K>
std::vector<number_common_t<T, K>> scale(const std::vector<T>& lst, K k) {
  using C = number_common_t<T, K>;
  std::vector<C> out;
  out.reserve(lst.size());
  for (const T& x : lst) out.push_back(checked_mul(number_cast<C>(x), number_cast<C>(k)));
  return out;
}
template <Numeric T, Numeric K>
std::vector<number_common_t<T, K>> offset(const std::vector<T>& lst, K k) {
  using C = number_common_t<T, K>;
  std::vector<C> out;
  out.reserve(lst.size());
  for (const T& x : lst) out.push_back(checked_add(number_cast<C>(x), number_cast<C>(k)));
  return out;
}

// Added from the right, l1 + (l2 + (... + ln)): the order fixes the float rounding, so
// sum({0.1, 0.2, 0.3}) is 0.6.  0 for an empty list.
template <Numeric T>
T sum(const std::vector<T>& l) {
  if (l.empty()) return T(0);
  T acc = l.back();
  for (size_t i = l.size() - 1; i-- > 0;) acc = checked_add(l[i], acc);
  return acc;
}
// Multiplied from the right; 1 for an empty list.
template <Numeric T>
T product(const std::vector<T>& l) {
  if (l.empty()) return T(1);
  T acc = l.back();
  for (size_t i = l.size() - 1; i-- > 0;) acc = checked_mul(l[i], acc);
  return acc;
}

template <Numeric T>
T sum_of_squares(const std::vector<T>& lst) {
  std::vector<T> squares;
  squares.reserve(lst.size());
  for (const T& x : lst) squares.push_back(square(x));
  return sum(squares);
}

template <Numeric T>
quotient_t<T> mean(const std::vector<T>& lst) {
  using Q = quotient_t<T>;
  if (lst.empty()) throw DivideByZero();
  return Q(sum(lst)) / Q(lst.size());  // the count need not fit the element type
}

// The value at prc0 percent of the sorted list, interpolated linearly between the neighbours;
// percentages beyond 0..100 give the end elements.  The position is exact when prc0 is exact,
// and the result exact when both the elements and prc0 are.
template <Numeric T, Numeric P>
auto percentile(const std::vector<T>& lst, P prc0) {
  using R = quotient_t<number_common_t<T, P>>;
  if (lst.empty()) throw std::out_of_range("percentile: empty list");
  std::vector<T> sorted = lst;
  std::stable_sort(sorted.begin(), sorted.end());
  const int64_t last = static_cast<int64_t>(lst.size()) - 1;
  if constexpr (std::floating_point<P>) {
    double pos = std::max(0.0, std::min(double(last), (prc0 * double(last)) / 100));
    double lo = std::floor(pos), hi = std::ceil(pos);
    double below = number_cast<double>(sorted[static_cast<size_t>(lo)]);
    if (lo == pos) return R(below);
    double above = number_cast<double>(sorted[static_cast<size_t>(hi)]);
    return R(above * (pos - lo) + below * (hi - pos));
  } else {
    Rational pos = std::max(Rational(0), std::min(Rational(last), Rational(prc0) * last / 100));
    Rational lo = floor(pos), hi = ceil(pos);
    R below = number_cast<R>(sorted[static_cast<size_t>(lo.num())]);
    if (lo == pos) return below;
    R above = number_cast<R>(sorted[static_cast<size_t>(hi.num())]);
    return R(above * number_cast<R>(pos - lo) + below * number_cast<R>(hi - pos));
  }
}
template <Numeric T>
auto median(const std::vector<T>& lst) {
  return percentile(lst, 50);
}
template <Numeric T>
auto first_quartile(const std::vector<T>& lst) {
  return percentile(lst, 25);
}
template <Numeric T>
auto third_quartile(const std::vector<T>& lst) {
  return percentile(lst, 75);
}
template <Numeric T>
auto interquartile(const std::vector<T>& lst) {
  auto q1 = first_quartile(lst);
  return third_quartile(lst) - q1;
}

// The population variance: the mean of the squared deviations, divided by n (not n - 1).
template <Numeric T>
quotient_t<T> variance(const std::vector<T>& lst) {
  using Q = quotient_t<T>;
  Q m = mean(lst);
  std::vector<Q> deviations;
  deviations.reserve(lst.size());
  for (const T& x : lst) deviations.push_back(square(Q(x) - m));
  return mean(deviations);
}
// The population standard deviation.
template <Numeric T>
double std_(const std::vector<T>& lst) {
  return std::sqrt(number_cast<double>(variance(lst)));
}
// The root of the sum of squares, not divided by the count: the Euclidean length of the list.
template <Numeric T>
double rms(const std::vector<T>& lst) {
  return std::sqrt(number_cast<double>(sum_of_squares(lst)));
}

// Maps the minimum to 0 and the maximum to 1; when all elements are equal, every one is 1/2.
template <Numeric T>
std::vector<quotient_t<T>> list_normalize(const std::vector<T>& lst) {
  using Q = quotient_t<T>;
  std::vector<Q> out;
  if (lst.empty()) return out;
  T mn = lst[0], mx = lst[0];
  for (const T& x : lst) mn = std::min(mn, x), mx = std::max(mx, x);
  T d = checked_sub(mx, mn);
  out.reserve(lst.size());
  if (d == T(0)) {
    out.assign(lst.size(), divide(T(1), T(2)));
    return out;
  }
  for (const T& x : lst) out.push_back(divide(checked_sub(x, mn), d));
  return out;
}

// The smallest (largest) element; of several equal ones the first in the list.
template <Numeric T>
T list_min(const std::vector<T>& lst) {
  if (lst.empty()) throw std::out_of_range("list_min: empty list");
  T best = lst[0];
  for (const T& x : lst)
    if (x < best) best = x;
  return best;
}
template <Numeric T>
T list_max(const std::vector<T>& lst) {
  if (lst.empty()) throw std::out_of_range("list_max: empty list");
  T best = lst[0];
  for (const T& x : lst)
    if (x > best) best = x;
  return best;
}

// Differences of neighbours (l2 - l1, ..., ln - ln-1); empty for one element.
template <Numeric T>
std::vector<T> list_diff(const std::vector<T>& lst) {
  if (lst.empty()) throw std::out_of_range("list_diff: empty list");
  std::vector<T> out;
  out.reserve(lst.size() - 1);
  for (size_t i = 1; i < lst.size(); ++i) out.push_back(checked_sub(lst[i], lst[i - 1]));
  return out;
}

// The sum of a_i b_i over the elements of a, added from the left; 0 for an empty a.  Elements
// of b beyond a are ignored; a shorter b throws std::out_of_range.
template <Numeric T>
T list_dot(const std::vector<T>& a, const std::vector<T>& b) {
  if (b.size() < a.size()) throw std::out_of_range("list_dot: second list shorter than first");
  if (a.empty()) return T(0);
  T acc = checked_mul(a[0], b[0]);
  for (size_t i = 1; i < a.size(); ++i) acc = checked_add(acc, checked_mul(a[i], b[i]));
  return acc;
}
// The same in double arithmetic; 0.0 for an empty a.
template <Numeric T, Numeric U>
double list_fldot(const std::vector<T>& a, const std::vector<U>& b) {
  if (b.size() < a.size()) throw std::out_of_range("list_fldot: second list shorter than first");
  if (a.empty()) return 0.0;
  double acc = number_cast<double>(a[0]) * number_cast<double>(b[0]);
  for (size_t i = 1; i < a.size(); ++i)
    acc = acc + number_cast<double>(a[i]) * number_cast<double>(b[i]);
  return acc;
}

}  // namespace core

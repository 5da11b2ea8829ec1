#pragma once
// List utilities over std::vector: heads and slices, filtering, duplicate removal, single-item
// delete / insert / set, positions and reading a list of numbers as a sampled curve.
// Pure templates, any thread.  Element comparison is operator== (structural for core::Value).
// Out-of-range counts and indices are clamped to the list rather than failing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/value.h"

namespace core {

template <typename T>
bool list_notempty_p(const std::vector<T>& lst) {
  return !lst.empty();
}
// True for a proper list with at least one element; false for nil and for any other kind.
inline bool list_notempty_p(const Value& lst) {
  return lst.is_pair() && lst.is_list();
}

template <typename T>
std::vector<T> make_list(std::size_t n, const T& elem) {
  return std::vector<T>(n, elem);
}

template <typename T>
std::vector<T> list_head(const std::vector<T>& l, std::size_t k) {
  return std::vector<T>(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(std::min(k, l.size())));
}

// Elements from start (included) to end (excluded).
template <typename T>
std::vector<T> sublist(const std::vector<T>& l, std::size_t start, std::size_t end) {
  end = std::min(end, l.size());
  start = std::min(start, end);
  return std::vector<T>(l.begin() + static_cast<std::ptrdiff_t>(start),
                        l.begin() + static_cast<std::ptrdiff_t>(end));
}

// The elements passing cnd, in order; cnd is called once per element, first to last.
template <typename T, typename Pred>
std::vector<T> list_keep(const std::vector<T>& l, Pred cnd) {
  std::vector<T> out;
  for (const T& e : l)
    if (cnd(e)) out.push_back(e);
  return out;
}

namespace detail {
template <typename>
struct is_optional : std::false_type {};
template <typename U>
struct is_optional<std::optional<U>> : std::true_type {};
}  // namespace detail

// fcn applied to every element, first to last; the "empty" results are left out afterwards.
// An empty result is std::nullopt when fcn answers an optional, nil when it answers a Value.
template <typename T, typename Fn>
auto maps(Fn fcn, const std::vector<T>& l) {
  using R = std::invoke_result_t<Fn&, const T&>;
  std::vector<R> results;
  results.reserve(l.size());
  for (const T& e : l) results.push_back(fcn(e));
  if constexpr (detail::is_optional<R>::value) {
    std::vector<typename R::value_type> out;
    for (auto& r : results)
      if (r) out.push_back(std::move(*r));
    return out;
  } else {
    static_assert(std::is_same_v<R, Value>, "maps: fcn must answer std::optional or core::Value");
    return list_keep(results, [](const Value& v) { return !v.is_nil(); });
  }
}

// First occurrences in their input order.
template <typename T>
std::vector<T> list_remove_duplicates(const std::vector<T>& lst) {
  std::vector<T> kept;
  for (const T& e : lst)
    if (std::find(kept.begin(), kept.end(), e) == kept.end()) kept.push_back(e);
  return kept;
}

// lst without its first element equal to item (lst unchanged when there is none).
template <typename T>
std::vector<T> list_delete_item(const std::vector<T>& lst, const T& item) {
  std::vector<T> out = lst;
  auto it = std::find(out.begin(), out.end(), item);
  if (it != out.end()) out.erase(it);
  return out;
}

// lst when it holds an element equal to item, otherwise lst followed by item.
template <typename T>
std::vector<T> list_insert_item(const std::vector<T>& lst, const T& item) {
  std::vector<T> out = lst;
  if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  return out;
}

// Stores item at pos; answers the part of lst from pos on, or nullopt (and changes nothing)
// when pos is negative or not below the length.
template <typename T>
std::optional<std::span<T>> list_set(std::vector<T>& lst, std::ptrdiff_t pos, T item) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= lst.size()) return std::nullopt;
  lst[static_cast<std::size_t>(pos)] = std::move(item);
  return std::span<T>(lst).subspan(static_cast<std::size_t>(pos));
}

template <typename T>
std::optional<std::size_t> list_pos(const std::vector<T>& lst, const T& element) {
  auto it = std::find(lst.begin(), lst.end(), element);
  if (it == lst.end()) return std::nullopt;
  return static_cast<std::size_t>(it - lst.begin());
}

// The list read as a piecewise linear curve, at fraction x (clamped to 0..1) of its length.
// An empty list gives 0; a NaN x gives NaN.
template <typename N>
double list_interpolate(const std::vector<N>& lst, double x) {
  if (lst.empty()) return 0.0;
  if (std::isnan(x)) return x;  // min/max would pass it on into the index casts below
  x = std::max(std::min(x, 1.0), 0.0);
  double p = x * static_cast<double>(lst.size() - 1);
  double i1 = std::floor(p), i2 = std::ceil(p);
  double a = static_cast<double>(lst[static_cast<std::size_t>(i1)]);
  double b = static_cast<double>(lst[static_cast<std::size_t>(i2)]);
  return a + (p - i1) * (b - a);
}

// n samples of list_interpolate at 0, 1/(n-1), 2/(n-1), ... reached by repeated addition.
template <typename N>
std::vector<double> list_resample(const std::vector<N>& lst, std::size_t n) {
  std::vector<double> out;
  out.reserve(n);
  const double step = n > 1 ? 1.0 / (static_cast<double>(n) - 1.0) : 0.0;
  double x = 0.0;
  for (std::size_t i = 0; i != n; ++i) {
    out.push_back(list_interpolate(lst, x));
    x += step;
  }
  return out;
}

}  // namespace core

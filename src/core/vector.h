#pragma once
// Element-wise operations on vectors of numbers: mapping over one or several vectors, a right
// fold, scale, offset, sum, product, mean, dot product and neighbour differences.  Results are
// new vectors; inputs are never changed.  Any thread.  Integers stay integers (int64_t) except
// vector_mean, which answers a double; a mean of nothing and a diff of nothing raise.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace core {

// target[i] := f(v[i]) for i = len - 1 down to 0 (the last element first).
template <typename F, typename T, typename U>
std::vector<T>& vector_map1(F&& f, std::vector<T>& target, const std::vector<U>& v,
                            std::size_t len) {
  for (std::size_t i = len; i-- > 0;) target[i] = f(v[i]);
  return target;
}

// target[i] := f(v[i], ws[i]...) for i = len - 1 down to 0.
template <typename F, typename T, typename U, typename... W>
std::vector<T>& vector_map2_plus(F&& f, std::vector<T>& target, std::size_t len,
                                 const std::vector<U>& v, const std::vector<W>&... ws) {
  for (std::size_t i = len; i-- > 0;) target[i] = f(v[i], ws[i]...);
  return target;
}

// The smallest of m and the lengths of vs.
template <typename... W>
std::size_t vector_smallest_length(std::size_t m, const std::vector<W>&... vs) {
  return std::min({m, vs.size()...});
}

// New vector of f over the elements of v and ws at each index, as long as the shortest.
template <typename F, typename U, typename... W>
auto vector_map(F&& f, const std::vector<U>& v, const std::vector<W>&... ws) {
  using R = std::decay_t<std::invoke_result_t<F&, const U&, const W&...>>;
  if constexpr (sizeof...(W) == 0) {
    std::vector<R> r(v.size());
    return vector_map1(f, r, v, v.size());
  } else {
    const std::size_t len = vector_smallest_length(v.size(), ws...);
    std::vector<R> r(len);
    return vector_map2_plus(f, r, len, v, ws...);
  }
}

// f(v[0], f(v[1], … f(v[len - 1], start)…)) over the first len elements.
template <typename F, typename A, typename T>
A vector_foldr1(F&& f, A start, const std::vector<T>& v, std::size_t len) {
  A acc = std::move(start);
  for (std::size_t i = len; i > 0; --i) acc = f(v[i - 1], std::move(acc));
  return acc;
}

template <typename F, typename A, typename T>
A vector_foldr(F&& f, A start, const std::vector<T>& v) {
  return vector_foldr1(f, std::move(start), v, v.size());
}

template <typename T, typename S>
auto vector_scale(const std::vector<T>& v, S s) {
  return vector_map([s](const T& x) { return x * s; }, v);
}

template <typename T, typename S>
auto vector_offset(const std::vector<T>& v, S o) {
  return vector_map([o](const T& x) { return x + o; }, v);
}

template <typename T>
T vector_sum(const std::vector<T>& v) {
  return vector_foldr([](const T& x, T acc) { return x + acc; }, T(0), v);
}

template <typename T>
T vector_product(const std::vector<T>& v) {
  return vector_foldr([](const T& x, T acc) { return x * acc; }, T(1), v);
}

// Sum divided by length, as a double (so the mean of {1, 2} is 1.5).
template <typename T>
double vector_mean(const std::vector<T>& v) {
  if (v.empty()) throw std::domain_error("vector-mean: division by zero (empty vector)");
  return double(vector_sum(v)) / double(v.size());
}

template <typename T>
T vector_dot(const std::vector<T>& a, const std::vector<T>& b) {
  return vector_sum(vector_map(std::multiplies<T>(), a, b));
}

// r[i] = v[i + 1] - v[i]; one element gives an empty vector, none raises std::out_of_range.
template <typename T>
std::vector<T> vector_diff(const std::vector<T>& v) {
  if (v.empty()) throw std::out_of_range("vector-diff: empty vector");
  const std::vector<T> tail(v.begin() + 1, v.end());
  const std::vector<T> head(v.begin(), v.end() - 1);
  return vector_map(std::minus<T>(), tail, head);
}

// Registers the groups "vector-operations", "vector-primitives", "vector-dot" and
// "vector-diff" with the self-test registry (start-up only).
void vector_register_selftests();

}  // namespace core

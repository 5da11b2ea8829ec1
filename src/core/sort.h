#pragma once
// Stable top-down merge sort and its merge step, with a fixed order of predicate calls:
// games replay sorts with random keys, so the calls and tie rules must never change.
// Any thread.  A predicate that throws leaves the input untouched and returns nothing.
// Recursion depth is log2 of the length; merging is iterative.
#include <cstddef>
#include <utility>
#include <vector>

#include "core/value.h"

namespace core {

namespace detail {

// Merges a (first) and b (second) into out.  The predicate is called with the head of b
// first and the head of a second; on false (a tie) the element of a is taken.
template <typename It, typename Out, typename Pred>
Out merge_into(It a, It a_end, It b, It b_end, Out out, Pred& pred) {
  while (a != a_end && b != b_end) {
    if (pred(*b, *a)) {
      *out++ = *b++;
    } else {
      *out++ = *a++;
    }
  }
  while (a != a_end) *out++ = *a++;
  while (b != b_end) *out++ = *b++;
  return out;
}

// Sorts src[0, n) into dst[0, n); scratch has room for n elements.  The first half is sorted
// completely before the second, and the merge of both comes last.
template <typename T, typename Pred>
void merge_sort(const T* src, std::size_t n, T* dst, T* scratch, Pred& pred) {
  if (n == 1) {
    dst[0] = src[0];
    return;
  }
  if (n == 2) {
    if (pred(src[1], src[0])) {
      dst[0] = src[1];
      dst[1] = src[0];
    } else {
      dst[0] = src[0];
      dst[1] = src[1];
    }
    return;
  }
  std::size_t j = n / 2, k = n - j;
  // Halves land in scratch (using dst as their scratch), then merge into dst.
  merge_sort(src, j, scratch, dst, pred);
  merge_sort(src + j, k, scratch + j, dst, pred);
  merge_into(scratch, scratch + j, scratch + j, scratch + n, dst, pred);
}

}  // namespace detail

// One list merging a and b; a's element comes first on a tie.
template <typename T, typename Pred>
std::vector<T> merge(Pred pred, const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> out(a.size() + b.size());
  detail::merge_into(a.begin(), a.end(), b.begin(), b.end(), out.begin(), pred);
  return out;
}

// A new list ascending by pred (a strict order: true when the first argument comes first);
// equal elements keep their input order.
template <typename T, typename Pred>
std::vector<T> sort(const std::vector<T>& seq, Pred pred) {
  if (seq.empty()) return {};
  std::vector<T> out(seq.size()), scratch(seq.size());
  detail::merge_sort(seq.data(), seq.size(), out.data(), scratch.data(), pred);
  return out;
}

// The same over a Value list; pred receives Values.  Throws ValueTypeError for anything
// that is not a proper list (a vector, a dotted list, a number).
template <typename Pred>
Value sort(const Value& seq, Pred pred) {
  if (seq.is_nil()) return seq;
  if (!seq.is_list()) throw ValueTypeError("sort: expected a list, got " + seq.write());
  return Value::list(sort(seq.items(), pred));
}

template <typename Pred>
Value merge(Pred pred, const Value& a, const Value& b) {
  if (a.is_nil()) return b;
  if (b.is_nil()) return a;
  if (!a.is_list() || !b.is_list())
    throw ValueTypeError("merge: expected two lists, got " + a.write() + " and " + b.write());
  return Value::list(merge(pred, a.items(), b.items()));
}

}  // namespace core

#pragma once
// A binary heap ordered by a caller's strict predicate, in a vector that doubles when an add
// finds it full and never shrinks.  Not thread-safe.  No errors of its own: an exception from
// the predicate leaves every slot holding a valid element.
//
// The sift and child-choice rules are part of the contract (they break A*'s ties): an element
// equal to its parent stays below it on the way up; on the way down a child is taken whenever
// the element above it is not strictly before it, and of two equal children the right one.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace ecs {

template <class T, class Pred = std::function<bool(const T&, const T&)>>
struct Heap {
  std::vector<std::optional<T>> data;  // the capacity; slots from size on hold no element
  std::size_t size = 0;
  Pred pred;  // pred(a, b): a belongs above b
};

// The value a pop or peek of an empty heap gives.
inline constexpr std::nullopt_t heap_null_value = std::nullopt;
template <class T>
bool heap_null_value_p(const std::optional<T>& v) {
  return !v.has_value();
}

template <class T, class Pred = std::function<bool(const T&, const T&)>>
Heap<T, Pred> make_heap(std::type_identity_t<Pred> pred = {}, int size_guess = 20) {
  Heap<T, Pred> h;
  h.data.resize(static_cast<std::size_t>(std::max(size_guess, 1)));
  h.pred = std::move(pred);
  return h;
}

template <class T, class P>
bool heap_empty_p(const Heap<T, P>& h) {
  return h.size == 0;
}
template <class T, class P>
void heap_pred_set(Heap<T, P>& h, std::type_identity_t<P> pred) {
  h.pred = std::move(pred);
}

inline std::size_t heap_left(std::size_t i) {
  return 2 * i + 1;
}
inline std::size_t heap_right(std::size_t i) {
  return 2 * i + 2;
}
inline std::size_t heap_parent(std::size_t i) {
  return i % 2 ? (i - 1) / 2 : (i - 2) / 2;
}
inline bool heap_root_p(std::size_t i) {
  return i == 0;
}

template <class T, class P>
const std::optional<T>& heap_ref(const Heap<T, P>& h, std::size_t i) {
  static const std::optional<T> none;
  return i < h.size ? h.data[i] : none;
}
template <class T, class P>
const std::optional<T>& heap_ref_left(const Heap<T, P>& h, std::size_t i) {
  return heap_ref(h, heap_left(i));
}
template <class T, class P>
const std::optional<T>& heap_ref_right(const Heap<T, P>& h, std::size_t i) {
  return heap_ref(h, heap_right(i));
}
template <class T, class P>
bool heap_leaf_p(const Heap<T, P>& h, std::size_t i) {
  return !heap_ref_left(h, i) && !heap_ref_right(h, i);
}

template <class T, class P>
void heap_double_max_size(Heap<T, P>& h) {
  // A heap made without make_heap has no slot yet; doubling must still make room.
  std::vector<std::optional<T>> bigger(std::max<std::size_t>(h.data.size() * 2, 1));
  for (std::size_t i = 0; i < h.size; ++i) bigger[i] = std::move(h.data[i]);
  h.data = std::move(bigger);
}

template <class T, class P>
void heap_expand_by_one(Heap<T, P>& h, T v) {
  while (h.size + 1 > h.data.size()) heap_double_max_size(h);
  h.data[h.size++] = std::move(v);
}

template <class T, class P>
void heap_add(Heap<T, P>& h, T v) {
  std::size_t n = h.size;
  heap_expand_by_one(h, std::move(v));
  while (n != 0) {
    const std::size_t p = heap_parent(n);
    if (!h.pred(*h.data[n], *h.data[p])) break;
    std::swap(h.data[n], h.data[p]);
    n = p;
  }
}

// Adds v unless it is "no value": an empty optional or, for pointer-like elements, null.
template <class T, class P>
Heap<T, P>& heap_add_if(Heap<T, P>& h, std::optional<std::type_identity_t<T>> v) {
  if (!v) return h;
  if constexpr (std::is_constructible_v<bool, const T&> && requires { *v == nullptr; })
    if (*v == nullptr) return h;
  heap_add(h, std::move(*v));
  return h;
}

// The child to swap slot i with, or none.
template <class T, class P>
std::optional<std::size_t> heap_smaller_child_or_false(const Heap<T, P>& h, std::size_t i) {
  std::optional<std::size_t> candidate;
  const T* current = &*h.data[i];
  const std::size_t l = heap_left(i), r = heap_right(i);
  if (l < h.size && !h.pred(*current, *h.data[l])) {
    candidate = l;
    current = &*h.data[l];
  }
  if (r < h.size && !h.pred(*current, *h.data[r])) candidate = r;
  return candidate;
}

template <class T, class P>
void heap_adjust(Heap<T, P>& h, std::size_t i) {
  while (!heap_leaf_p(h, i)) {
    const auto child = heap_smaller_child_or_false(h, i);
    if (!child) break;
    std::swap(h.data[i], h.data[*child]);
    i = *child;
  }
}

template <class T, class P>
std::optional<T> heap_pop(Heap<T, P>& h) {
  if (h.size == 0) return heap_null_value;
  std::optional<T> top = std::move(h.data[0]);
  --h.size;
  if (h.size > 0) h.data[0] = std::move(h.data[h.size]);
  h.data[h.size].reset();
  heap_adjust(h, 0);
  return top;
}

template <class T, class P>
std::optional<T> heap_peek(const Heap<T, P>& h) {
  return h.size ? h.data[0] : heap_null_value;
}

template <class T, class P>
Heap<T, P>& heap_empty_fast(Heap<T, P>& h) {
  h.size = 0;
  for (auto& slot : h.data) slot.reset();
  return h;
}

template <class T, class P>
std::vector<T> heap_empty_to_list(Heap<T, P>& h) {
  std::vector<T> out;
  while (auto v = heap_pop(h)) out.push_back(std::move(*v));
  return out;
}

// Pops as many elements as the heap held at the call; what f adds meanwhile may stay.
template <class F, class T, class P>
bool heap_process_to_empty(F&& f, Heap<T, P>& h) {
  for (std::size_t n = h.size; n > 0; --n) f(heap_pop(h));
  return true;
}

}  // namespace ecs

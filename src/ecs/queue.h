#pragma once
// A first-in, first-out queue on a doubly linked list with a count, optionally bounded at push
// time.  Not thread-safe; no errors (popping an empty queue gives the default).
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace ecs {

template <class T>
struct QNode {
  T val;
  QNode* prev = nullptr;  // the node pushed after this one
  QNode* next = nullptr;  // the node pushed before this one
};

// Values enter at `first` (newest) and leave at `last` (oldest).
template <class T>
class Queue {
 public:
  Queue() = default;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  Queue(Queue&& o) noexcept { *this = std::move(o); }
  Queue& operator=(Queue&& o) noexcept {
    std::swap(first, o.first);
    std::swap(last, o.last);
    std::swap(count, o.count);
    return *this;
  }
  ~Queue() {
    for (QNode<T>* n = first; n;) {
      QNode<T>* next = n->next;
      delete n;
      n = next;
    }
  }

  QNode<T>* first = nullptr;
  QNode<T>* last = nullptr;
  int count = 0;
};

template <class T>
Queue<T> make_q() {
  return Queue<T>();
}

template <class T>
int q_count(const Queue<T>& q) {
  return q.count;
}

template <class T>
void q_push(Queue<T>& q, T v) {
  auto* n = new QNode<T>{std::move(v), nullptr, q.first};
  if (q.first)
    q.first->prev = n;
  else
    q.last = n;
  q.first = n;
  ++q.count;
}

template <class T>
std::optional<T> q_pop(Queue<T>& q) {
  QNode<T>* n = q.last;
  if (!n) return std::nullopt;
  std::unique_ptr<QNode<T>> owned(n);
  if (n == q.first) {
    q.first = q.last = nullptr;
    q.count = 0;
  } else {
    q.last = n->prev;
    q.last->next = nullptr;
    --q.count;
  }
  return std::move(n->val);
}
template <class T>
T q_pop(Queue<T>& q, T def) {
  std::optional<T> v = q_pop(q);
  return v ? std::move(*v) : std::move(def);
}

// Pushes only while fewer than limit values wait; false when v was dropped.
template <class T>
bool q_push_limited(Queue<T>& q, T v, int limit) {
  if (q.count >= limit) return false;
  q_push(q, std::move(v));
  return true;
}

// f(value) from the newest to the oldest.
template <class T, class F>
void q_for_each(const Queue<T>& q, F&& f) {
  for (const QNode<T>* n = q.first; n; n = n->next) f(n->val);
}

template <class T>
std::vector<T> q_to_list(const Queue<T>& q) {
  std::vector<T> out;
  q_for_each(q, [&](const T& v) { out.push_back(v); });
  return out;
}

// The list's first element is popped first.
template <class T>
Queue<T> list_to_q(const std::vector<T>& list) {
  Queue<T> q;
  for (const T& v : list) q_push(q, v);
  return q;
}

// Writes "<queue (count): v v ... >" newest first, then a line end.
template <class T>
void display_q(const Queue<T>& q, std::ostream& out = std::cout) {
  out << "<queue (" << q.count << "): ";
  q_for_each(q, [&](const T& v) { out << v << ' '; });
  out << ">\n";
}

}  // namespace ecs

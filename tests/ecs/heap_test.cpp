#include "ecs/heap.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ecs {
namespace {

using IntHeap = Heap<int>;
IntHeap less_heap(int size_guess = 20) {
  return make_heap<int>([](const int& a, const int& b) { return a < b; }, size_guess);
}

TEST(Heap, PopsInOrderThenNull) {
  IntHeap h = less_heap();
  for (int v : {5, 3, 8, 1}) heap_add(h, v);
  EXPECT_EQ(1, *heap_peek(h));
  std::vector<int> popped;
  for (int i = 0; i < 4; ++i) popped.push_back(*heap_pop(h));
  EXPECT_EQ((std::vector<int>{1, 3, 5, 8}), popped);
  EXPECT_TRUE(heap_null_value_p(heap_pop(h)));
  EXPECT_TRUE(heap_null_value_p(heap_peek(h)));
  EXPECT_TRUE(heap_empty_p(h));
}

TEST(Heap, CapacityDoublesWhenAnAddFindsItFull) {
  for (int guess : {0, -3}) {
    SCOPED_TRACE(guess);
    IntHeap h = less_heap(guess);
    std::vector<std::size_t> capacities{h.data.size()};
    for (int v : {1, 2, 3, 4, 5}) {
      heap_add(h, v);
      capacities.push_back(h.data.size());
    }
    EXPECT_EQ((std::vector<std::size_t>{1, 1, 2, 4, 4, 8}), capacities);
  }
  IntHeap h = less_heap(4);
  for (int v : {4, 3, 2}) heap_add(h, v);
  heap_empty_fast(h);
  EXPECT_EQ(4u, h.data.size());
  EXPECT_EQ(0u, h.size);
  heap_add(h, 7);
  EXPECT_EQ(7, *h.data[0]);
  EXPECT_FALSE(h.data[1].has_value());
}

// Elements are (key, tag) ordered by key only, so the tags show where equal keys went.
using Tagged = std::pair<int, char>;
Heap<Tagged> tagged_heap() {
  return make_heap<Tagged>([](const Tagged& a, const Tagged& b) { return a.first < b.first; });
}
std::vector<char> tags(const Heap<Tagged>& h) {
  std::vector<char> out;
  for (std::size_t i = 0; i < h.size; ++i) out.push_back(h.data[i]->second);
  return out;
}

TEST(Heap, EqualElementsFollowTheSiftRules) {
  // Up: an element equal to its parent stays below it.
  auto h = tagged_heap();
  heap_add(h, {1, 'a'});
  heap_add(h, {1, 'b'});
  heap_add(h, {1, 'c'});
  EXPECT_EQ((std::vector<char>{'a', 'b', 'c'}), tags(h));
  // Down: the last element moves to the root and is swapped with an equal child, the right
  // one when both children are equal.
  heap_add(h, {1, 'd'});
  EXPECT_EQ('a', heap_pop(h)->second);
  EXPECT_EQ((std::vector<char>{'c', 'b', 'd'}), tags(h));  // d to root, then swapped with c
  EXPECT_EQ('c', heap_pop(h)->second);
  EXPECT_EQ((std::vector<char>{'b', 'd'}), tags(h));  // d to root, swapped with its equal child
}

TEST(Heap, Helpers) {
  IntHeap h = less_heap();
  for (int v : {2, 1, 2}) heap_add(h, v);
  EXPECT_EQ((std::vector<int>{1, 2, 2}), heap_empty_to_list(h));
  EXPECT_TRUE(heap_empty_p(h));
  EXPECT_EQ(&h, &heap_add_if(h, std::nullopt));
  EXPECT_TRUE(heap_empty_p(h));
  for (int v : {3, 4}) heap_add(h, v);
  std::vector<int> seen;
  heap_process_to_empty(
      [&](std::optional<int> v) {
        seen.push_back(*v);
        heap_add(h, *v + 10);
      },
      h);
  EXPECT_EQ((std::vector<int>{3, 4}), seen);
  EXPECT_EQ((std::vector<int>{13, 14}), heap_empty_to_list(h));
  struct Row {
    std::size_t i, parent;
  };
  for (Row r : {Row{1, 0}, Row{2, 0}, Row{3, 1}, Row{4, 1}, Row{5, 2}, Row{6, 2}}) {
    SCOPED_TRACE(r.i);
    EXPECT_EQ(r.parent, heap_parent(r.i));
  }
  EXPECT_EQ(5u, heap_left(2));
  EXPECT_EQ(6u, heap_right(2));
}

// For a heap of pointers a null pointer is "no value": heap_add_if leaves it out, so a
// lookup that found nothing can be handed over unchecked.
TEST(Heap, AddIfLeavesOutANullPointer) {
  const int one = 1;
  auto h = make_heap<const int*>([](const int* const& a, const int* const& b) { return *a < *b; });
  heap_add_if(h, static_cast<const int*>(nullptr));
  EXPECT_TRUE(heap_empty_p(h));
  heap_add_if(h, &one);
  ASSERT_EQ(1u, h.size);
  EXPECT_EQ(&one, *heap_pop(h));
}

// A heap made without make_heap starts with no storage; the first add must still find room.
TEST(Heap, DefaultMadeHeapGrows) {
  Heap<int, std::less<int>> h;
  for (int v : {3, 1, 2}) heap_add(h, v);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), heap_empty_to_list(h));
  EXPECT_EQ(4u, h.data.size());
}

TEST(Heap, OrderMaySetLater) {
  Heap<int> h = make_heap<int>(nullptr);
  heap_pred_set(h, [](const int& a, const int& b) { return a > b; });
  for (int v : {1, 3, 2}) heap_add(h, v);
  EXPECT_EQ((std::vector<int>{3, 2, 1}), heap_empty_to_list(h));
}

}  // namespace
}  // namespace ecs

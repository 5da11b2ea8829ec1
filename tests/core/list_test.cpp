/*
 * Checks the general list helpers on plain vectors and on the dynamic Value type. Slices and
 * interpolation clamp positions that run past the ends, whereas list_set and list_pos answer with
 * an empty optional when there is no such place. Two rules of Value matter throughout: nil is the
 * one empty value, and equality compares contents and number type.
 */
#include "core/list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using core::Value;
using V = std::vector<int>;

TEST(List, HeadsSlicesAndMakeList) {
  EXPECT_TRUE(core::make_list(0, Value::list({1})).empty());
  EXPECT_EQ(core::make_list(3, 7), (V{7, 7, 7}));
  EXPECT_EQ(core::list_head(V{1, 2, 3}, 0), V{});
  EXPECT_EQ(core::list_head(V{1, 2, 3}, 3), (V{1, 2, 3}));
  // A count beyond the end gives the whole list, and in sublist below a start behind the end gives
  // an empty one.
  EXPECT_EQ(core::list_head(V{1, 2, 3}, 9), (V{1, 2, 3}));
  EXPECT_EQ(core::sublist(V{1, 2, 3, 4}, 1, 3), (V{2, 3}));
  EXPECT_EQ(core::sublist(V{1, 2, 3, 4}, 3, 9), (V{4}));
  EXPECT_EQ(core::sublist(V{1, 2}, 2, 1), V{});
}

TEST(List, KeepCallsTheTestOncePerElementInOrder) {
  V seen;
  // The test function records its arguments, so a second call for an element or a changed order
  // would show up in seen.
  auto even = core::list_keep(V{1, 2, 3, 4}, [&](int x) {
    seen.push_back(x);
    return x % 2 == 0;
  });
  EXPECT_EQ(even, (V{2, 4}));
  EXPECT_EQ(seen, (V{1, 2, 3, 4}));
  EXPECT_THROW(core::list_keep(V{1}, [](int) -> bool { throw std::runtime_error("x"); }),
               std::runtime_error);
}

TEST(List, MapsLeavesOutEmptyResults) {
  // An empty optional drops the element, so three inputs give two results.
  auto squares = core::maps([](int x) { return x == 2 ? std::nullopt : std::optional<int>(x * x); },
                            V{1, 2, 3});
  EXPECT_EQ(squares, (V{1, 9}));
  // Only nil is empty: #f stays.
  auto falses = core::maps([](int) { return Value(false); }, V{1, 2, 3});
  EXPECT_EQ(falses.size(), 3u);
  auto values = core::maps([](int x) { return x == 2 ? Value() : Value(x); }, V{1, 2, 3});
  EXPECT_EQ(values, (std::vector<Value>{1, 3}));
}

TEST(List, DuplicatesDeleteAndInsertUseStructuralEquality) {
  EXPECT_EQ(core::list_remove_duplicates(V{1, 2, 1, 3, 2}), (V{1, 2, 3}));
  // The integer 1 and the double 1.0 count as different and both stay, while the two strings "ab"
  // are equal however they were built.
  std::vector<Value> mixed{Value(1), Value(std::string("ab")), Value(1.0), Value("ab")};
  EXPECT_EQ(core::list_remove_duplicates(mixed),
            (std::vector<Value>{Value(1), Value("ab"), Value(1.0)}));
  // One match is removed, the first; the later 1 stays.
  EXPECT_EQ(core::list_delete_item(V{1, 2, 1}, 1), (V{2, 1}));
  EXPECT_EQ(core::list_delete_item(V{1, 2}, 5), (V{1, 2}));
  // An item already present leaves the list as it is, and a new one goes to the end.
  EXPECT_EQ(core::list_insert_item(V{1, 2}, 2), (V{1, 2}));
  EXPECT_EQ(core::list_insert_item(V{1, 2}, 3), (V{1, 2, 3}));
}

TEST(List, SetAnswersTheTailOrNothing) {
  V l{1, 2, 3};
  // The list is changed in place, and the answer is the part that starts at the changed element.
  auto tail = core::list_set(l, 1, 9);
  ASSERT_TRUE(tail);
  EXPECT_EQ(V(tail->begin(), tail->end()), (V{9, 3}));
  EXPECT_EQ(l, (V{1, 9, 3}));
  // Index 3 equals the length and is already outside; neither this call nor the negative index may
  // change the list.
  EXPECT_FALSE(core::list_set(l, 3, 0));
  EXPECT_FALSE(core::list_set(l, -1, 0));
  EXPECT_EQ(l, (V{1, 9, 3}));
}

TEST(List, PositionsAndEmptiness) {
  EXPECT_EQ(core::list_pos(V{5, 6, 7}, 7), 2u);
  EXPECT_EQ(core::list_pos(V{5, 6}, 8), std::nullopt);
  EXPECT_EQ(core::list_pos(V{}, 8), std::nullopt);
  EXPECT_EQ(core::list_pos(std::vector<std::string>{"a", "b"}, std::string("b")), 1u);
  EXPECT_FALSE(core::list_notempty_p(V{}));
  EXPECT_TRUE(core::list_notempty_p(V{0}));
  // A vector does not count as a list even with an element in it, while a list whose one element
  // is nil is not empty.
  EXPECT_FALSE(core::list_notempty_p(Value::vector({1})));
  EXPECT_FALSE(core::list_notempty_p(Value()));
  EXPECT_TRUE(core::list_notempty_p(Value::list({Value()})));
}

TEST(List, InterpolateAndResample) {
  struct Row {
    double x, expected;
  };
  // Positions 0 to 1 spread over the gaps between elements: 0.25 * 2 gaps = 0.5, halfway from 0 to
  // 10, gives 5. Positions outside are clamped, so 1.5 gives the last element.
  for (Row r : {Row{0.25, 5.0}, Row{1.5, 20.0}, Row{-1, 0.0}, Row{0.5, 10.0}, Row{1.0, 20.0}}) {
    SCOPED_TRACE(r.x);
    EXPECT_DOUBLE_EQ(core::list_interpolate(V{0, 10, 20}, r.x), r.expected);
  }
  EXPECT_EQ(core::list_resample(V{0, 10}, 3), (std::vector<double>{0.0, 5.0, 10.0}));
  // Three samples fall at 0, 0.5 and 1, a step of 1 / (count - 1). One sample would divide by zero
  // there, so it has to give the first element.
  EXPECT_EQ(core::list_resample(V{4, 10}, 1), (std::vector<double>{4.0}));
  EXPECT_TRUE(core::list_resample(V{4, 10}, 0).empty());
  EXPECT_DOUBLE_EQ(core::list_interpolate(V{3}, 0.7), 3.0);
  // A NaN position has no place on the curve; it must not become an index.
  EXPECT_TRUE(std::isnan(core::list_interpolate(V{0, 10, 20}, std::nan(""))));
}

}  // namespace

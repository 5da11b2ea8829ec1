/*
 * Checks a stable merge sort and its merge step, on vectors and on Value lists. The sequence of
 * predicate calls is fixed as well as the result, so a change to how the list is halved or to the
 * argument order fails here even if the output stays sorted. The predicate gets the element of the
 * later half first, and its answer on a tie decides which of two equal elements leads.
 */
#include "core/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>

namespace {

using core::Value;
using V = std::vector<int>;
using Tagged = std::pair<int, char>;

TEST(Sort, PredicateCallsComeInTheFixedOrder) {
  std::vector<std::pair<int, int>> calls;
  auto less = [&](int a, int b) {
    calls.emplace_back(a, b);
    return a < b;
  };
  EXPECT_EQ(core::sort(V{3, 1, 2}, less), (V{1, 2, 3}));
  // The halves are {3} and {1, 2}. The second is sorted first by asking (2, 1); the merge then
  // asks (1, 3) and (2, 3), and 3 is left over without a call.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 1}, {1, 3}, {2, 3}}));

  // Five elements: halves of two and three, the three split again into one and two.
  calls.clear();
  EXPECT_EQ(core::sort(V{5, 4, 3, 2, 1}, less), (V{1, 2, 3, 4, 5}));
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{
                       {4, 5}, {1, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}, {3, 4}}));

  calls.clear();
  EXPECT_TRUE(core::sort(V{}, less).empty());
  EXPECT_EQ(core::sort(V{4}, less), V{4});
  EXPECT_TRUE(calls.empty());
}

TEST(Sort, StableAndNonStrictPredicatesGiveTheirOrders) {
  auto first_less = [](const Tagged& a, const Tagged& b) { return a.first < b.first; };
  // True on ties, so the later of two equal elements is taken first and a run of equal keys comes
  // out reversed.
  auto first_less_eq = [](const Tagged& a, const Tagged& b) { return a.first <= b.first; };
  std::vector<Tagged> in{{1, 'a'}, {0, 'b'}, {1, 'c'}, {0, 'd'}};
  EXPECT_EQ(core::sort(in, first_less),
            (std::vector<Tagged>{{0, 'b'}, {0, 'd'}, {1, 'a'}, {1, 'c'}}));
  EXPECT_EQ(core::sort(std::vector<Tagged>{{1, 'a'}, {1, 'b'}, {1, 'c'}}, first_less_eq),
            (std::vector<Tagged>{{1, 'c'}, {1, 'b'}, {1, 'a'}}));
}

TEST(Sort, MergeTakesTheFirstListOnTies) {
  auto less = [](int a, int b) { return a < b; };
  EXPECT_EQ(core::merge(less, V{1, 4}, V{2, 3}), (V{1, 2, 3, 4}));
  EXPECT_EQ(core::merge(less, V{1, 2}, V{}), (V{1, 2}));
  auto first_less = [](const Tagged& a, const Tagged& b) { return a.first < b.first; };
  EXPECT_EQ(core::merge(first_less, std::vector<Tagged>{{2, 'a'}}, std::vector<Tagged>{{2, 'b'}}),
            (std::vector<Tagged>{{2, 'a'}, {2, 'b'}}));
}

TEST(Sort, LargeInputsSortStably) {
  // A fixed seed gives the same input on each run. With 1000 keys for 300000 elements there are
  // about 300 of each, and the tags reveal equal keys that changed places.
  std::mt19937 rng(7);
  std::vector<Tagged> in(300000);
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = {static_cast<int>(rng() % 1000), static_cast<char>(i % 100)};
  auto out = core::sort(in, [](const Tagged& a, const Tagged& b) { return a.first < b.first; });
  ASSERT_EQ(out.size(), in.size());
  auto expected = in;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Tagged& a, const Tagged& b) { return a.first < b.first; });
  EXPECT_EQ(out, expected);
  V big(300000);
  EXPECT_EQ(core::merge([](int a, int b) { return a < b; }, big, big).size(), 600000u);
}

TEST(Sort, DescendingStringsAndValueLists) {
  std::vector<std::string> names{"log_20260101.txt", "log_20261231.txt", "log_20260615.txt"};
  // The dates are written year first, so descending text order is also newest first.
  EXPECT_EQ(core::sort(names, std::greater<std::string>()),
            (std::vector<std::string>{"log_20261231.txt", "log_20260615.txt", "log_20260101.txt"}));
  auto by_number = [](const Value& a, const Value& b) { return a.as_number() < b.as_number(); };
  EXPECT_EQ(core::sort(Value::read("(3 1.5 2)"), by_number), Value::read("(1.5 2 3)"));
  EXPECT_EQ(core::sort(Value(), by_number), Value());
  // A vector and a dotted pair are refused with an error, while the empty list above is returned
  // as it is.
  EXPECT_THROW(core::sort(Value::vector({2, 1}), by_number), core::ValueTypeError);
  EXPECT_THROW(core::sort(Value::read("(2 . 1)"), by_number), core::ValueTypeError);
  EXPECT_EQ(core::merge(by_number, Value::list({1, 4}), Value::list({2})), Value::list({1, 2, 4}));
}

}  // namespace

/*
 * Pins down the edge cases of the core vector helpers, such as unequal lengths, visiting order and
 * empty input, then runs the self-tests registered under four group names.
 */
#include "core/vector.h"

#include <gtest/gtest.h>

#include <list>
#include <stdexcept>

#include "core/unit_test.h"

namespace {
using Ints = std::vector<int64_t>;
using Reals = std::vector<double>;

TEST(Vector, MapStopsAtTheShortestAndVisitsTheLastFirst) {
  EXPECT_EQ(core::vector_map(std::plus<int64_t>(), Ints{1, 2, 3, 4}, Ints{10, 20}), (Ints{11, 22}));
  // The two-element third vector sets the length: 1*4+7 = 11, 2*5+8 = 18, and the pair 3, 6 is
  // dropped.
  EXPECT_EQ(core::vector_map([](int64_t a, int64_t b, int64_t c) { return a * b + c; },
                             Ints{1, 2, 3}, Ints{4, 5, 6}, Ints{7, 8}),
            (Ints{11, 18}));
  Ints order;
  core::vector_map(
      [&](int64_t x) {
        order.push_back(x);
        return x;
      },
      Ints{1, 2, 3});
  EXPECT_EQ(order, (Ints{3, 2, 1}));
}

TEST(Vector, FoldsAndAggregates) {
  const auto cons = [](int64_t x, std::list<int64_t> l) {
    l.push_front(x);
    return l;
  };
  // Folding from the right pushes 3, then 2, then 1 to the front, so the order survives; a left
  // fold would reverse it.
  EXPECT_EQ(core::vector_foldr(cons, std::list<int64_t>{}, Ints{1, 2, 3}),
            (std::list<int64_t>{1, 2, 3}));
  EXPECT_EQ(core::vector_sum(Ints{}), 0);
  EXPECT_EQ(core::vector_product(Ints{}), 1);
  // Integer input must not truncate the mean to 1.
  EXPECT_EQ(core::vector_mean(Ints{1, 2}), 1.5);
  EXPECT_EQ(core::vector_mean(Reals{1.0, 2.0}), 1.5);
  EXPECT_EQ(core::vector_scale(Reals{1, 2}, 0.5), (Reals{0.5, 1.0}));
  EXPECT_EQ(core::vector_dot(Ints{1, 2, 3}, Ints{4, 5}), 14);
  // One element gives an empty result, whereas no elements throws.
  EXPECT_EQ(core::vector_diff(Ints{7}), Ints{});
  EXPECT_THROW(core::vector_mean(Ints{}), std::domain_error);
  EXPECT_THROW(core::vector_diff(Ints{}), std::out_of_range);
}

TEST(Vector, RegisteredSelfTestsPass) {
  core::vector_register_selftests();
  for (const char* group :
       {"vector-operations", "vector-primitives", "vector-dot", "vector-diff"}) {
    // Names the group in a failure, which the bare boolean check would not.
    SCOPED_TRACE(group);
    EXPECT_TRUE(core::unit_test(group));
  }
}

}  // namespace

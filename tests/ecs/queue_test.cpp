/*
 * Checks a first-in, first-out queue: pushing, popping with and without a fallback, a size limit,
 * and conversion to and from lists. Lists and the printed form show the newest element first, the
 * reverse of the order in which pops return them.
 */
#include "ecs/queue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ecs {
namespace {

TEST(Queue, FirstInFirstOut) {
  Queue<std::string> q = make_q<std::string>();
  for (const char* v : {"x", "y", "z"}) q_push(q, std::string(v));
  EXPECT_EQ(3, q_count(q));
  EXPECT_EQ("x", *q_pop(q));
  EXPECT_EQ("y", *q_pop(q));
  EXPECT_EQ((std::vector<std::string>{"z"}), q_to_list(q));
  EXPECT_EQ("z", *q_pop(q));
  EXPECT_FALSE(q_pop(q).has_value());
  EXPECT_EQ("none", q_pop(q, std::string("none")));
  EXPECT_EQ(0, q_count(q));
  q_push(q, std::string("again"));  // a drained queue works as new
  EXPECT_EQ("again", *q_pop(q));
}

TEST(Queue, LimitedPushDropsWhenFull) {
  Queue<int> q;
  EXPECT_TRUE(q_push_limited(q, 1, 2));
  EXPECT_TRUE(q_push_limited(q, 2, 2));
  EXPECT_FALSE(q_push_limited(q, 3, 2));
  EXPECT_EQ(2, q_count(q));
  EXPECT_EQ(1, *q_pop(q));
  // The pop made room, so 4 goes in behind 2; 3 was refused and is not kept for later.
  EXPECT_TRUE(q_push_limited(q, 4, 2));
  EXPECT_EQ((std::vector<int>{4, 2}), q_to_list(q));
}

TEST(Queue, ListsAndDisplay) {
  Queue<int> q = list_to_q(std::vector<int>{1, 2, 3});
  // Converting to a queue and back therefore reverses the list.
  EXPECT_EQ((std::vector<int>{3, 2, 1}), q_to_list(q));
  EXPECT_EQ(1, *q_pop(q));
  int calls = 0;
  q_for_each(q, [&](int) { ++calls; });
  EXPECT_EQ(2, calls);
  Queue<int> d;
  q_push(d, 1);
  q_push(d, 2);
  std::ostringstream out;
  display_q(d, out);
  EXPECT_EQ("<queue (2): 2 1 >\n", out.str());
}

}  // namespace
}  // namespace ecs

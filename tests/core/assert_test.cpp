/*
 * Checks that the assertion macro evaluates a holding condition once, and that a broken one ends
 * the process with file, line, condition text and advice.
 */
#include "core/assert.h"

#include <gtest/gtest.h>

namespace {

// A macro that expanded its condition twice would leave 2 here.
int evaluations = 0;
bool counted(bool v) {
  ++evaluations;
  return v;
}

TEST(Assert, HoldingInvariantIsEvaluatedOnceAndPasses) {
  evaluations = 0;
  MG_ASSERT(counted(true), "nothing to do");
  EXPECT_EQ(evaluations, 1);  // checked in the test build
}

TEST(AssertDeathTest, BrokenInvariantSaysWhereWhatAndWhatToDoThenAborts) {
  const int two = 2;
  EXPECT_DEATH(MG_ASSERT(two == 3, "call the table only with indexes it handed out"),
               "assert_test.cpp:[0-9]+: internal invariant broken: two == 3; call the table "
               "only with indexes it handed out");
}

}  // namespace

#include "core/unit_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "support/log_capture.h"

namespace {

std::vector<std::string> messages(const testing_support::LogCapture& c) {
  std::vector<std::string> out;
  for (const auto& l : c.lines()) {
    EXPECT_EQ(l.type, "STATUS");
    out.push_back(l.message);
  }
  return out;
}

// The registry lives for the whole test binary: registered tests capture nothing of a test's
// stack, and a test that halts is registered only inside its death test.
TEST(UnitTestRegistry, RunsAGroupAndReportsEachTest) {
  auto runs = std::make_shared<int>(0);
  core::unit_test("reg-a", "first", [runs] {
    ++*runs;
    return true;
  });
  core::unit_test("reg-a", "second", [runs] {
    ++*runs;
    return false;
  });
  core::unit_test("reg-a", "third", [runs] {
    ++*runs;
    return true;
  });
  testing_support::LogCapture capture;
  EXPECT_FALSE(core::unit_test("reg-a"));
  EXPECT_EQ(*runs, 3);  // a failure does not stop the group
  EXPECT_EQ(
      messages(capture),
      (std::vector<std::string>{"reg-a: first.. OK", "reg-a: second.. FAIL", "reg-a: third.. OK"}));
  // Registering a description again replaces its test.
  core::unit_test("reg-a", "second", [] { return true; });
  EXPECT_TRUE(core::unit_test("reg-a"));
}

TEST(UnitTestRegistry, UnknownGroupHasNoTests) {
  testing_support::LogCapture capture;
  EXPECT_FALSE(core::unit_test("never-registered"));
  EXPECT_EQ(messages(capture), std::vector<std::string>{"never-registered: no tests found."});
}

TEST(UnitTestRegistry, RunAllNamesTheFailedGroupsInOrder) {
  core::unit_test("all-1", "bad", [] { return false; });
  core::unit_test("all-2", "good", [] { return true; });
  core::unit_test("all-3", "bad", [] { return false; });
  testing_support::LogCapture capture;
  auto failed = core::unit_test_all();
  // Other suites of this binary may have registered failing groups too; ours keep their order.
  std::vector<std::string> ours;
  for (const auto& f : failed)
    if (f.starts_with("all-")) ours.push_back(f);
  EXPECT_EQ(ours, (std::vector<std::string>{"all-1", "all-3"}));
  EXPECT_TRUE(capture.contains("STATUS", "all-2: good.. OK"));
}

TEST(UnitTestRegistry, StdoutModeWritesLinesThere) {
  core::unit_test("out", "prints", [] { return true; });
  core::unit_test_stdout(true);
  testing_support::LogCapture capture;
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(core::unit_test("out"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out: prints.. OK\n");
  core::unit_test_stdout(false);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(UnitTestRegistry, ThrowingTestHaltsTheProgram) {
  EXPECT_EXIT(
      {
        core::unit_test("throws", "raises", []() -> bool { throw std::runtime_error("boom"); });
        core::unit_test("throws");
      },
      ::testing::ExitedWithCode(1), "boom");
}

}  // namespace

#include "core/log.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

TEST(Log, MessageConcatenatesPlainTexts) {
  testing_support::LogCapture capture;
  core::log_system("Turn ", 12, ".");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].type, "SYSTEM");
  EXPECT_EQ(capture.lines()[0].message, "Turn 12.");
}

}  // namespace

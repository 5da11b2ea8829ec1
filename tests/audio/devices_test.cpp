/*
 * Checks which entries the output channel setter writes in its 16-place map, and that the input
 * setter keeps its pair.
 */
#include "audio/devices.h"

#include <gtest/gtest.h>

namespace {

TEST(Devices, ChannelMapWritesOnlyIndexesInRange) {
  struct Row {
    int left, right;
    std::array<int, 16> expected;
  };
  // Left stores 0 and right stores 1 at its own index; 20 and -1 lie outside 0 to 15 and write
  // nothing. Index 2 is -1 again in the second row, so each call starts from a cleared map.
  const Row rows[] = {
      {2, 3, {-1, -1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {20, 15, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1}},
      {-1, 0, {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.left << "," << row.right);
    audio::pa_ochannel_set(row.left, row.right);
    EXPECT_EQ(audio::pa_output_channel_map(), row.expected);
  }
  EXPECT_TRUE(audio::pa_output_channel_map_set_p());
  audio::pa_ichannel_set(4, 5);
  EXPECT_TRUE(audio::pa_input_channel_pair_set_p());
  EXPECT_EQ(audio::pa_input_channel_pair(), (std::array<int, 2>{4, 5}));
}

}  // namespace

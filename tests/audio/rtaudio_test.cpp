/*
 * Tests the audio callback in two ways: by calling rtaudio_process on small hand-made buffers, and
 * by running a duplex stream on the file device of the ALSA harness. The registered hooks record
 * their input and supply output through the file-scope variables below. The fixture resets these
 * before registering the hooks, so each test starts from zero counts and silence.
 */
#include "audio/rtaudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

#include "audio/devices.h"
#include "audio/stream.h"
#include "support/alsa_harness.h"

namespace {

using namespace std::chrono_literals;

// The hooks are plain functions, so what they see and give goes through these.
std::mutex seen_mutex;
std::vector<float> seen_inputs;
float next_left = 0, next_right = 0;
int init_calls = 0, init_rate = 0, close_calls = 0;

// Locks because the duplex test also reads the list from the test's thread, while a stream may be
// calling this hook on another.
void record_input(float x) {
  std::lock_guard lock(seen_mutex);
  seen_inputs.push_back(x);
}
void give_output(float* left, float* right) {
  *left = next_left;
  *right = next_right;
}
void count_init(int rate) {
  ++init_calls;
  init_rate = rate;
}
void count_close() {
  ++close_calls;
}

class RtaudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen_inputs.clear();
    next_left = next_right = 0;
    init_calls = init_rate = close_calls = 0;
    audio::rtaudio_register(count_init, record_input, give_output, count_close);
  }
  // Unregisters the hooks, so later tests do not write into these variables.
  void TearDown() override { audio::rtaudio_register(nullptr, nullptr, nullptr, nullptr); }
};

// Output is limited to -1..1, multiplied by 2147483647 and cut toward zero: 0.5 gives
// 1073741823.5, stored as 1073741823, and -0.25 gives -536870911. NaN becomes 0.
TEST_F(RtaudioTest, ScalesInputAndClampsOutput) {
  struct Row {
    const char* what;
    float out;
    std::int32_t expected;
  };
  const Row rows[] = {
      {"half", 0.5f, 1073741823},
      {"full", 1.0f, 2147483647},
      {"negative", -0.25f, -536870911},
      {"above", 2.0f, 2147483647},
      {"below", -7.5f, -2147483647},
      {"nan", std::nanf(""), 0},
      {"infinite", std::numeric_limits<float>::infinity(), 2147483647},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    next_left = row.out;
    // The right channel gets the negated value, so every row also checks the opposite sign and the
    // other limit.
    next_right = -row.out;
    // One stereo frame: the left sample at full scale must reach the hook as 1.0, and the 5 on the
    // right is not passed on.
    const std::int32_t in[2] = {2147483647, 5};
    std::int32_t out[2] = {};
    audio::rtaudio_process(in, out, 1, false);
    EXPECT_EQ(out[0], row.expected);
    EXPECT_EQ(out[1], std::isnan(row.out) ? 0 : -row.expected);
  }
  ASSERT_FALSE(seen_inputs.empty());
  EXPECT_EQ(seen_inputs[0], 1.0f);
}

// The last argument is true for mono input. The stereo call takes in[0] and in[2] as its two
// frames, giving 0.5 and 0.25; the mono call takes all four samples.
TEST_F(RtaudioTest, MonoTakesEverySampleStereoEverySecond) {
  const std::int32_t in[4] = {1 << 30, -(1 << 30), 1 << 29, 7};
  std::int32_t out[8];
  audio::rtaudio_process(in, out, 2, false);
  audio::rtaudio_process(in, out, 4, true);
  std::vector<float> expected{0.5f, 0.25f, 0.5f, -0.5f, 0.25f, 7 / 2147483647.0f};
  ASSERT_EQ(seen_inputs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_FLOAT_EQ(seen_inputs[i], expected[i]) << i;
}

TEST_F(RtaudioTest, SilentWithoutHooks) {
  audio::rtaudio_register(nullptr, nullptr, nullptr, nullptr);
  const std::int32_t in[4] = {1, 2, 3, 4};
  // Filled with 9 so that the zeros expected below must have been written by the call.
  std::int32_t out[4] = {9, 9, 9, 9};
  audio::rtaudio_process(in, out, 2, false);
  EXPECT_EQ(std::vector<std::int32_t>(out, out + 4), std::vector<std::int32_t>(4, 0));
}

TEST_F(RtaudioTest, DuplexStreamOnFileDeviceSeesInputAndReachesCapture) {
  testing_support::AlsaHarness alsa;
  std::vector<std::int32_t> input;  // stereo; left 1,000 × frame number, right ignored
  for (int f = 1; f <= 4096; ++f) {
    input.push_back(1000 * f);
    input.push_back(-1);
  }
  alsa.write_input(input.data(), input.size() * sizeof(std::int32_t));
  next_left = 0.5f;
  next_right = -0.25f;

  audio::rtaudio_start(44100, 0.0);
  // 4,096 bytes, which is 512 frames of two 32-bit samples.
  ASSERT_TRUE(alsa.wait_for_bytes(64 * 8 * 8));
  audio::rtaudio_stop();
  EXPECT_EQ(close_calls, 1);
  // The second wait counts from here, so it succeeds only if the restarted stream writes output of
  // its own.
  const std::size_t after_first = alsa.captured_bytes();
  audio::rtaudio_start(44100, 0.0);  // opened once, started twice
  EXPECT_TRUE(alsa.wait_for_bytes(after_first + 64 * 8 * 8));
  // The stream is shut down before the results are read. One init call for two starts shows that
  // init belongs to opening, not to starting.
  audio::audio_terminate();
  EXPECT_EQ(init_calls, 1);
  EXPECT_EQ(init_rate, 44100);

  {
    std::lock_guard lock(seen_mutex);
    ASSERT_GE(seen_inputs.size(), 8u);
    // The recording side starts with the file's first frames.
    for (int f = 0; f < 8; ++f)
      EXPECT_FLOAT_EQ(seen_inputs[static_cast<std::size_t>(f)],
                      1000.0f * static_cast<float>(f + 1) / 2147483647.0f)
          << f;
  }
  const auto capture = alsa.captured<std::int32_t>();
  // Counts frames holding exactly the scaled 0.5 and -0.25. Other frames are allowed, so a lower
  // bound is checked rather than the whole capture.
  std::size_t hook_frames = 0;
  for (std::size_t i = 0; i + 1 < capture.size(); i += 2)
    if (capture[i] == 1073741823 && capture[i + 1] == -536870911) ++hook_frames;
  EXPECT_GE(hook_frames, 128u);
}

}  // namespace

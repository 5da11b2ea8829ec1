/*
 * Passes a duplex buffer through the registered hooks frame by frame, one input sample in and one
 * stereo pair out. The hooks are read without a lock.
 */
#include "audio/rtaudio.h"

#include <cmath>

namespace audio {
namespace {
RtHooks hooks;

std::int32_t to_sample(float v) {
  // Outside [-1, 1] the scaled value would not fit 32 bits; clamp instead.
  double d = std::isnan(v) ? 0.0 : std::fmax(-1.0, std::fmin(1.0, static_cast<double>(v)));
  // Scaled in double because a float would round 2147483647 up to 2147483648, which does not fit;
  // 0.5 gives 1073741823.
  return static_cast<std::int32_t>(d * 2147483647.0);
}
}  // namespace

void rtaudio_register(RtInitHook init, RtInputHook input, RtOutputHook output, RtCloseHook close) {
  hooks = RtHooks{init, input, output, close};
}

const RtHooks& rtaudio_hooks() {
  return hooks;
}

void rtaudio_set_gain(float) {}

void rtaudio_process(const std::int32_t* in, std::int32_t* out, std::size_t frames, bool mono) {
  const std::size_t in_step = mono ? 1 : 2;
  for (std::size_t i = 0; i < frames; ++i) {
    if (hooks.input)
      hooks.input(static_cast<float>(static_cast<double>(in[i * in_step]) / 2147483647.0));
    // Zero beforehand, so a side the hook leaves unwritten is silent.
    float left = 0.0f, right = 0.0f;
    if (hooks.output) hooks.output(&left, &right);
    out[2 * i] = to_sample(left);
    out[2 * i + 1] = to_sample(right);
  }
}

}  // namespace audio

#pragma once
// A full-duplex real-time stream (2 × 32-bit in and out, 64 frames per buffer) whose samples
// go through native hooks on PortAudio's thread.  Start, stop and hook registration on the
// main thread only, and never register while the stream runs.  Failures leave it stopped.
#include <cstddef>
#include <cstdint>

namespace audio {

using RtInitHook = void (*)(int sample_rate);
using RtInputHook = void (*)(float sample);
using RtOutputHook = void (*)(float* left, float* right);
using RtCloseHook = void (*)();

struct RtHooks {
  RtInitHook init = nullptr;
  RtInputHook input = nullptr;
  RtOutputHook output = nullptr;
  RtCloseHook close = nullptr;
};

// Stores all four hooks at once (any may be null), replacing earlier ones.
void rtaudio_register(RtInitHook init, RtInputHook input, RtOutputHook output, RtCloseHook close);
const RtHooks& rtaudio_hooks();

// Opens the stream on first use (calling the init hook with rate), then starts it.  x is unused.
void rtaudio_start(int rate, double x);
// Calls the close hook and stops the stream; it stays open for the next start.
void rtaudio_stop();
void rtaudio_set_gain(float g);  // ignored on this platform

// One buffer of the duplex callback: each frame's first input sample (every sample when mono,
// every second one in stereo) scaled to [-1, 1] goes to the input hook; the output hook's
// left and right, clamped to [-1, 1] (NaN as 0), are scaled back to 32 bits.  Silence
// without an output hook.
void rtaudio_process(const std::int32_t* in, std::int32_t* out, std::size_t frames, bool mono);

}  // namespace audio

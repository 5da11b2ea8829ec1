#pragma once
// A headless sound card for tests.  Writes an ALSA configuration into a temporary folder
// and points ALSA at it (ALSA_CONFIG_PATH, restored on destruction): its default PCM plays
// through the `file` plugin over the `null` device, and records from a raw input file.  The
// plugin writes into a pipe that a reader thread drains at a steady pace into capture.raw,
// so the real PortAudio stream runs at a bounded rate instead of spinning.
// Create it before PortAudio initialises and destroy it after the streams are terminated.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/waiting.h"

namespace testing_support {

// Writes interleaved 16-bit stereo samples at 44,100 Hz as a WAV file (the 44-byte header),
// so that a capture can be listened to.
void write_stereo_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples);

class AlsaHarness {
 public:
  struct Options {
    // The PCM definitions written to the configuration; "@DIR@" stands for the folder.
    // Empty: the default capture device (see default_config()).
    std::string pcm_config;
    // How fast the sink is drained; 8 × real time for 44,100 Hz stereo 16-bit.
    double bytes_per_second = 44100.0 * 4 * 8;
  };

  AlsaHarness();
  explicit AlsaHarness(Options options);
  ~AlsaHarness();
  AlsaHarness(const AlsaHarness&) = delete;
  AlsaHarness& operator=(const AlsaHarness&) = delete;

  // PCMs: default (playback into the capture, recording from input.raw), morrowgast_sink
  // (the playback side) and morrowgast_source (the recording side).
  static std::string default_config();

  const std::filesystem::path& dir() const { return dir_.path(); }
  std::filesystem::path capture_path() const { return dir() / "capture.raw"; }
  std::filesystem::path input_path() const { return dir() / "input.raw"; }

  // Replaces the data the recording side reads (raw, in the stream's sample format).
  void write_input(const void* data, std::size_t bytes) const;

  std::size_t captured_bytes() const;
  // True once the capture holds at least bytes (polls until timeout).
  bool wait_for_bytes(std::size_t bytes, std::chrono::milliseconds timeout =
                                             std::chrono::milliseconds(backstop_ms)) const;
  // The capture so far as samples of type T (a trailing partial sample dropped).
  template <typename T>
  std::vector<T> captured() const {
    const std::vector<char> raw = captured_raw();
    std::vector<T> out(raw.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * sizeof(T));
    return out;
  }

 private:
  std::vector<char> captured_raw() const;
  struct Reader;

  TempDir dir_;
  Options options_;
  std::string saved_config_path_, saved_jack_;
  bool had_config_path_ = false, had_jack_ = false;
  Reader* reader_ = nullptr;
};

}  // namespace testing_support

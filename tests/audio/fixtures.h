#pragma once
// Sound files written by the tests: WAV files of any header, and Ogg Vorbis files encoded
// from them with oggenc.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "audio/sound_table.h"

namespace audio_test {

struct WavFormat {
  int channels = 1;
  int rate = 44100;
  int bits = 16;
  bool extra_chunks = false;  // LIST chunks before "fmt ", between it and "data", and after
  bool open_ended = false;    // data size 0xFFFFFFFF, as a WAV written while streaming
  bool unfinished = false;    // data size 0, as a header its writer never completed
};

void write_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
               WavFormat format = {});

// Encodes a WAV file to Ogg Vorbis; false when oggenc failed.
bool write_ogg(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
               WavFormat format = {});

// 1, 2, 3, … n: every sample distinct and none silent.
std::vector<std::int16_t> ramp(int n, int start = 1);

// Interleaved stereo output of one mixer call.
std::vector<std::int16_t> mix(audio::SoundTable& table, std::size_t frames);

}  // namespace audio_test

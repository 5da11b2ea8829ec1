// Mixing 16 playing sounds into one 1,024-frame buffer (23 ms of sound at 44,100 Hz); the
// budget is 50 µs.  Half the sounds are stereo, half mono, all looping files long enough
// that refills (file reads, decoding) on the audio thread are part of the measured cost.
// The Ogg Vorbis case (encoded with oggenc, skipped without it) shows the decoding cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_table.h"

namespace {

std::filesystem::path write_fixture(const std::filesystem::path& dir, int n, int channels) {
  const auto path = dir / ("sound" + std::to_string(n) + ".wav");
  const int frames = 44100 * 2;
  const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(44100);
  u32(44100u * channels * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  for (int i = 0; i < frames * channels; ++i) u16(static_cast<std::uint16_t>(i * 37 + n));
  std::fclose(f);
  return path;
}

void mix16(benchmark::State& state, bool ogg) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("morrowgast-bench-audio-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  audio::SoundTable table;
  for (int i = 0; i < 16; ++i) {
    auto path = write_fixture(dir, i, i % 2 ? 1 : 2);
    if (ogg) {
      const auto encoded = std::filesystem::path(path).replace_extension(".ogg");
      const std::string command = "oggenc -Q -o '" + encoded.string() + "' '" + path.string() + "'";
      if (std::system(command.c_str()) != 0) {
        state.SkipWithError("oggenc failed");
        return;
      }
      path = encoded;
    }
    table.loop(table.load(path.string()));
  }
  if (table.count() != 16) state.SkipWithError("fixtures did not load");
  std::vector<std::int16_t> out(2 * 1024);
  for (auto _ : state) {
    table.mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
  table.stop_all();
  std::filesystem::remove_all(dir);
}

void BM_Mix16Wav(benchmark::State& state) {
  mix16(state, false);
}
void BM_Mix16Ogg(benchmark::State& state) {
  mix16(state, true);
}
BENCHMARK(BM_Mix16Wav)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix16Ogg)->Unit(benchmark::kMicrosecond);

}  // namespace

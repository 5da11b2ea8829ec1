// FastLZ decoding and encoding speed on the shapes of data the engine stores: one large
// picture with flat areas and many sprite-sized RGBA blocks, each beside a memcpy of the same
// bytes.  The picture comes from the shared FastLZ vectors (MORROWGAST_SHARED_DIR in the
// environment, else ../shared beside the checkout); the sprites are generated.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/fastlz.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A set variable is returned as it stands, without checking that the directory exists. Otherwise
// three path components are stripped from __FILE__ (the file name, bench and the checkout
// directory), which lands beside the checkout. A relative __FILE__ gives a path relative to the
// working directory.
std::filesystem::path shared_dir() {
  if (const char* env = std::getenv("MORROWGAST_SHARED_DIR")) return env;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shared";
}

// A file that can't be opened yields an empty vector rather than an error, because the iterator of
// a failed stream equals the end iterator. Callers test for empty() to mean "not found".
Bytes read_vector(const std::string& name) {
  std::ifstream f(shared_dir() / "fastlz-vectors" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// A w × h RGBA character on a transparent background: a shaded body, an outline and a few
// dithered pixels, as the game's sprites look.
Bytes make_sprite(int w, int h, uint64_t seed) {
  // The seed alone decides the size, colours and dither, so a given sprite has the same bytes in
  // every run.
  std::mt19937_64 rng(seed);
  // Pixels outside the body keep these zeros in all four channels, which gives the compressor long
  // runs.
  Bytes px(std::size_t(w * h * 4), 0);
  // The radii stay below half the block (at most about 0.449 of a side), so the body is never cut
  // off. A 16-pixel width gives rx between 4.8 and about 7.2.
  const double cx = w / 2.0, cy = h / 2.0, rx = w * (0.3 + 0.15 * double(rng() % 100) / 100.0),
               ry = h * (0.35 + 0.1 * double(rng() % 100) / 100.0);
  const uint8_t base[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Distance of the pixel's centre from the middle, scaled so that the ellipse's edge is at
      // exactly 1.0.
      const double d = std::hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry);
      if (d > 1.0) continue;
      uint8_t* p = &px[std::size_t((y * w + x) * 4)];
      // 0 is the outline, 2 the upper half and 1 the lower half. A base value of 200 becomes 50,
      // 200 and 100 in that order.
      const int shade = d > 0.85 ? 0 : (y < cy ? 2 : 1);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(shade == 0 ? base[c] / 4 : base[c] / (3 - shade));
      // About one body pixel in sixteen gets one bit of one colour channel flipped, which breaks
      // up the otherwise flat areas.
      if (rng() % 16 == 0) p[rng() % 3] ^= 0x20;
      p[3] = 255;
    }
  }
  return px;
}

// plain[i] and blocks[i] are the same sprite before and after compression. total counts plain
// bytes, and largest is the buffer size that holds any one decoded sprite.
struct Corpus {
  std::vector<Bytes> plain;
  std::vector<Bytes> blocks;
  std::size_t total = 0;
  std::size_t largest = 0;
};

// Built on the first call and kept for the whole process. The benchmarks call it ahead of their
// timing loops, so generating and compressing the sprites is not measured.
const Corpus& sprites() {
  static const Corpus corpus = [] {
    Corpus c;
    for (int i = 0; i < 400; ++i) {
      // The sizes repeat every six sprites: 32x32, 16x16, 16x32, 32x16, 16x32, 16x16.
      const int w = i % 3 == 0 ? 32 : 16;
      const int h = i % 2 == 0 ? 32 : 16;
      c.plain.push_back(make_sprite(w, h, uint64_t(i)));
    }
    // The reference sprite is optional: without the vectors the corpus has 400 sprites, with them
    // 401.
    const Bytes real = read_vector("sprite-16x32-rgba.in");
    if (!real.empty()) c.plain.push_back(real);
    for (const Bytes& p : c.plain) {
      // The compressor is given no output size, so the buffer must have the worst-case bound first
      // and is cut to the returned length afterwards.
      Bytes block(core::fastlz_compress_bound(p.size()));
      block.resize(core::fastlz_compress(p.data(), p.size(), block.data()));
      c.blocks.push_back(std::move(block));
      c.total += p.size();
      c.largest = std::max(c.largest, p.size());
    }
    return c;
  }();
  return corpus;
}

void BM_DecodePicture(benchmark::State& state, const char* file) {
  const Bytes block = read_vector(file);
  const Bytes expect = read_vector("picture-512x512-rgba.in");
  if (block.empty() || expect.empty()) {
    state.SkipWithError("FastLZ vectors not found (set MORROWGAST_SHARED_DIR)");
    return;
  }
  Bytes out(expect.size());
  for (auto _ : state) {
    // Without these two barriers the compiler could treat the decoded bytes as unused and drop
    // work from the loop.
    const std::size_t r =
        core::fastlz_decompress(block.data(), block.size(), out.data(), out.size());
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  // Checked once after the loop, so the comparison costs no measured time. A mismatch marks the
  // result as an error.
  if (out != expect) state.SkipWithError("decoded picture differs");
  // Throughput counts decoded bytes, not compressed ones, so it can be set beside the memcpy
  // figure.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(expect.size()));
}
BENCHMARK_CAPTURE(BM_DecodePicture, level1, "picture-512x512-rgba.l1.flz");
BENCHMARK_CAPTURE(BM_DecodePicture, level2, "picture-512x512-rgba.l2.flz");

void BM_MemcpyPicture(benchmark::State& state) {
  // 1 << 20 is 512 x 512 x 4 bytes, the same amount as an RGBA picture of that size.
  const Bytes src(1 << 20, 1);
  Bytes out(src.size());
  for (auto _ : state) {
    std::memcpy(out.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_MemcpyPicture);

void BM_DecodeSprites(benchmark::State& state) {
  const Corpus& c = sprites();
  // One buffer serves every block, so no allocation is timed. An iteration is a pass over the
  // whole corpus.
  Bytes out(c.largest);
  for (auto _ : state) {
    for (const Bytes& block : c.blocks) {
      const std::size_t r =
          core::fastlz_decompress(block.data(), block.size(), out.data(), out.size());
      benchmark::DoNotOptimize(r);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.total));
  state.counters["blocks"] = double(c.blocks.size());
}
BENCHMARK(BM_DecodeSprites);

// The single reference sprite block, decoded into a buffer of its exact size.
void BM_DecodeReferenceSprite(benchmark::State& state) {
  const Bytes block = read_vector("sprite-16x32-rgba.l1.flz");
  const Bytes expect = read_vector("sprite-16x32-rgba.in");
  if (block.empty() || expect.empty()) {
    state.SkipWithError("FastLZ vectors not found (set MORROWGAST_SHARED_DIR)");
    return;
  }
  Bytes out(expect.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        core::fastlz_decompress(block.data(), block.size(), out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  if (out != expect) state.SkipWithError("decoded sprite differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(expect.size()));
}
BENCHMARK(BM_DecodeReferenceSprite);

void BM_MemcpySprites(benchmark::State& state) {
  const Corpus& c = sprites();
  Bytes out(c.largest);
  for (auto _ : state) {
    for (const Bytes& p : c.plain) {
      std::memcpy(out.data(), p.data(), p.size());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.total));
}
BENCHMARK(BM_MemcpySprites);

void BM_CompressSprites(benchmark::State& state) {
  const Corpus& c = sprites();
  Bytes out(core::fastlz_compress_bound(c.largest));
  std::size_t packed = 0;
  for (auto _ : state) {
    // Reset on each pass, so the ratio describes one pass whatever the iteration count. A ratio of
    // 0.25 means that the blocks take a quarter of the plain size.
    packed = 0;
    for (const Bytes& p : c.plain) {
      packed += core::fastlz_compress(p.data(), p.size(), out.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.total));
  state.counters["ratio"] = double(packed) / double(c.total);
}
BENCHMARK(BM_CompressSprites);

void BM_CompressPicture(benchmark::State& state) {
  const Bytes in = read_vector("picture-512x512-rgba.in");
  if (in.empty()) {
    state.SkipWithError("FastLZ vectors not found (set MORROWGAST_SHARED_DIR)");
    return;
  }
  Bytes out(core::fastlz_compress_bound(in.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::fastlz_compress(in.data(), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_CompressPicture);

}  // namespace

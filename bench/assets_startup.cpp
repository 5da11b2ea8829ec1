// Start-up registration of every compiled-in asset (decoding about 64 MB of pixels into the
// texture table) beside decoding the same blocks alone.  Registration runs once per process,
// so it is measured first, with the peak resident set size it leaves.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "assets/asset_records.h"
#include "assets/assets.h"
#include "core/compress.h"

namespace {

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_RegisterAllAssets(benchmark::State& state) {
  for (auto _ : state) assets::assets_init();
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.counters["images"] = static_cast<double>(assets::image_assets().size());
}
BENCHMARK(BM_RegisterAllAssets)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same blocks decoded once and kept, as registration keeps them, but without the texture
// table: the floor that registration is compared with.
void BM_DecodeAllBlocks(benchmark::State& state) {
  std::size_t bytes = 0;
  std::vector<std::vector<std::uint8_t>> kept;
  for (auto _ : state) {
    kept.clear();
    kept.reserve(assets::generated::image_record_count);
    for (std::size_t i = 0; i < assets::generated::image_record_count; ++i) {
      const auto& r = assets::generated::image_records[i];
      kept.push_back(*core::u8vector_decompress({assets::generated::blob() + r.offset, r.z}));
      bytes += kept.back().size();
    }
  }
  state.counters["decoded_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_DecodeAllBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

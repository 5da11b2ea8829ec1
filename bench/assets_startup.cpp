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
  return u.ru_maxrss / 1024.0;
}

void BM_RegisterAllAssets(benchmark::State& state) {
  for (auto _ : state) assets::assets_init();
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.counters["images"] = static_cast<double>(assets::image_assets().size());
}
BENCHMARK(BM_RegisterAllAssets)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DecodeAllBlocks(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (std::size_t i = 0; i < assets::generated::image_record_count; ++i) {
      const auto& r = assets::generated::image_records[i];
      auto px = core::u8vector_decompress({assets::generated::blob() + r.offset, r.z});
      bytes += px->size();
      benchmark::DoNotOptimize(px->data());
    }
  }
  state.counters["decoded_MB"] = bytes / 1e6;
}
BENCHMARK(BM_DecodeAllBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

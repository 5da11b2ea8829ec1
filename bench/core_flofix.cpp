// fix and flo sit in the per-frame drawing paths of the GL core and the GUI toolkit.
#include <benchmark/benchmark.h>

#include "core/floatstring.h"
#include "core/flofix.h"

namespace {

void BM_FixOfFloat(benchmark::State& state) {
  double x = 123.75;
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::fix(x));
    x += 1.0;
  }
}
BENCHMARK(BM_FixOfFloat);

void BM_FloOfInteger(benchmark::State& state) {
  int i = 7;
  for (auto _ : state) benchmark::DoNotOptimize(core::flo(i++));
}
BENCHMARK(BM_FloOfInteger);

void BM_FloatToString(benchmark::State& state) {
  double x = 2.675;
  for (auto _ : state) benchmark::DoNotOptimize(core::float_to_string(x, 2));
}
BENCHMARK(BM_FloatToString);

}  // namespace

// Sorting and reading costs: the game sorts board cells by random keys every turn, and store
// files are read whole at every access.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/sort.h"
#include "core/value.h"

namespace {

void BM_SortRandomInts(benchmark::State& state) {
  std::mt19937 rng(1);
  std::vector<int> in(static_cast<std::size_t>(state.range(0)));
  for (int& x : in) x = static_cast<int>(rng());
  for (auto _ : state) benchmark::DoNotOptimize(core::sort(in, [](int a, int b) { return a < b; }));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortRandomInts)->Range(256, 300000)->Complexity(benchmark::oNLogN);

void BM_ReadStoreText(benchmark::State& state) {
  std::string text = "(";
  for (int i = 0; i < 200; ++i)
    text += "(key" + std::to_string(i) + " " + std::to_string(i * 1.5) + " \"v\") ";
  text += ")";
  for (auto _ : state) benchmark::DoNotOptimize(core::Value::read(text));
}
BENCHMARK(BM_ReadStoreText);

}  // namespace

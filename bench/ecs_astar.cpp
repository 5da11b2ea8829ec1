// A* on the game's 18 x 18 board with scattered walls: one search, and a monsters' turn of 60
// searches (the game resets the grid before each one).  Target: under 20 us per search.
#include <benchmark/benchmark.h>

#include <random>

#include "ecs/grid.h"

namespace {

ecs::Grid arena() {
  ecs::Grid g = ecs::make_grid(18, 18);
  std::mt19937 rng(1234);
  for (int i = 0; i < 50; ++i)
    ecs::grid_forbid_single(g, static_cast<int>(rng() % 18), static_cast<int>(rng() % 18));
  return g;
}

struct Search {
  int xs, ys, xf, yf;
};

std::vector<Search> searches(int n) {
  std::mt19937 rng(99);
  std::vector<Search> out;
  for (int i = 0; i < n; ++i)
    out.push_back({static_cast<int>(rng() % 18), static_cast<int>(rng() % 18),
                   static_cast<int>(rng() % 18), static_cast<int>(rng() % 18)});
  return out;
}

void run(ecs::Grid& walls, ecs::Grid& g, const Search& s) {
  g = walls;  // the game's grid_reset plus its forbids, in one copy
  ecs::grid_allow(g, {s.xs, s.ys, s.xf, s.yf});
  benchmark::DoNotOptimize(ecs::a(s.xs, s.ys, s.xf, s.yf, g));
}

void BM_AStarCornerToCorner(benchmark::State& state) {
  ecs::Grid walls = arena(), g;
  for (auto _ : state) run(walls, g, {0, 0, 17, 17});
}
BENCHMARK(BM_AStarCornerToCorner)->Unit(benchmark::kMicrosecond);

void BM_AStarMonsterTurn60(benchmark::State& state) {
  ecs::Grid walls = arena(), g;
  const auto all = searches(60);
  for (auto _ : state)
    for (const Search& s : all) run(walls, g, s);
  state.counters["us_per_search"] =
      benchmark::Counter(60.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AStarMonsterTurn60)->Unit(benchmark::kMicrosecond);

}  // namespace

// The game's frame on the headless driver: the empty game's frame procedure, and one dureme
// composition of the size a busy turn makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "game/headless.h"

namespace {

std::filesystem::path bench_folder() {
  auto p =
      std::filesystem::temp_directory_path() / ("morrowgast-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(p);
  return p;
}

void BM_EmptyGameFrame(benchmark::State& state) {
  const auto dir = bench_folder();
  {
    game::HeadlessGame h(1, dir.string());
    for (auto _ : state) h.frame();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EmptyGameFrame);

void BM_TurnSizedComposition(benchmark::State& state) {
  game::DuremeCensus census;
  for (auto _ : state) {
    std::vector<game::DuremePtr> members;
    for (int i = 0; i < 60; ++i) members.push_back(game::make_dureme_x(census));
    game::DuremePtr turn = game::in_parallel(
        census, {game::sequentially(census, {members.begin(), members.begin() + 30}),
                 game::in_parallel(census, {members.begin() + 30, members.end()})});
    game::start_x(turn);
    for (const auto& m : members) game::end_x(m);
    benchmark::DoNotOptimize(turn->ended);
  }
}
BENCHMARK(BM_TurnSizedComposition);

}  // namespace

// A walk over a system of 1,000 entities whose callback removes a few members on the way
// (the removed ones are added back outside the timing), reported per entity.
#include <benchmark/benchmark.h>

#include "ecs/registry.h"

namespace {

// Measures the walk while its own callback takes the component away from the entity being visited.
void BM_SystemWalk1000WithRemovals(benchmark::State& state) {
  ecs::reset_tolva();
  auto pos = ecs::component<int>("position");
  auto s = ecs::system(ecs::uses(pos));
  std::vector<ecs::Entity> all;
  for (int i = 0; i < 1000; ++i) all.push_back(ecs::entity({ecs::with(pos, i)}));
  long sum = 0;
  for (auto _ : state) {
    ecs::system_for_each_entity(
        [&](const ecs::Entity& e, int& v) {
          sum += v;
          // Matches the values 7, 207, 407, 607 and 807.
          if (v % 200 == 7) ecs::remove_component(e, pos);  // five removals per walk
        },
        s);
    // Entity i was created with value i, so the same five indexes restore the same values and
    // every walk starts with 1,000 members again.
    state.PauseTiming();
    for (int i = 7; i < 1000; i += 200) ecs::add_component(all[i], pos, i);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(sum);
  // Rate plus invert gives time per entity: a walk of 10 µs is shown as 10 ns.
  state.counters["ns_per_entity"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The handles are dropped before the reset, so none in this vector outlives it.
  all.clear();
  ecs::reset_tolva();
}
BENCHMARK(BM_SystemWalk1000WithRemovals)->Unit(benchmark::kMicrosecond);

void BM_SystemExecute1000(benchmark::State& state) {
  ecs::reset_tolva();
  auto pos = ecs::component<int>("position");
  auto vel = ecs::component<int>("velocity");
  // Each run adds the velocity of 1 to every position, so the callback reads one component and
  // writes another.
  auto s = ecs::system(ecs::uses(pos, vel),
                       {.every = [](const ecs::Entity&, int& p, int& v) { p += v; }});
  std::vector<ecs::Entity> all;
  for (int i = 0; i < 1000; ++i) all.push_back(ecs::entity({ecs::with(pos, i), ecs::with(vel, 1)}));
  for (auto _ : state) ecs::system_execute(s);
  state.counters["ns_per_entity"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  all.clear();
  ecs::reset_tolva();
}
BENCHMARK(BM_SystemExecute1000)->Unit(benchmark::kMicrosecond);

}  // namespace

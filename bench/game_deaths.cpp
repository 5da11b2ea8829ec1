// Memory under many deaths, with no turn played: a headless game whose board is filled with
// dummies again and again (up to 100 a round, on free cells), each killed at once, by die_x or
// by the game's own attack (attack_x with a blow that kills), then frames until the falls have
// played (20 frames of 16 ms).  The resident set size (VmRSS) is read after the engine's tables
// (the compiled-in pictures and fonts: the engine baseline of the same run), after N deaths and
// after 10 N; MB = 10^6 bytes.  Target: flat, that is what 9 N more deaths leave behind under 1 MB
// for N = 5,000 (a leak of 330 bytes a death would show as 15 MB).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/headless.h"
#include "game/monsters/spawners.h"
#include "game/world/store.h"
#include "game_long_play.h"

namespace {

using game_bench::resident_mb;

enum class Killer { die_x, attack };

// Fills the free cells with dummies (at most 100) and kills each; returns the deaths.
int kill_round(game::HeadlessGame& h, Killer killer) {
  game::Game& g = h.game();
  int deaths = 0;
  for (const game::Pos& p : game::empty_positions_on_board(g)) {
    if (deaths == 100) break;
    const game::Entity dummy = game::spawn_dummy_x(g, p.x, p.y);
    ecs::remove_component(dummy, game::c_death_hook);  // it would drop an eye each time
    if (killer == Killer::die_x) {
      game::start_x(game::die_x(g, dummy));
    } else {
      game::AttackOptions blow;
      blow.ersatz_attack = game::make_combat_data_x(0.0, 100.0, 0.0);
      game::start_x(game::attack_x(g, g.the_player, dummy, blow));
    }
    ++deaths;
  }
  for (int i = 0; i < 20; ++i) h.frame();
  return deaths;
}

void run(benchmark::State& state, Killer killer) {
  game::ensure_engine_tables();
  const double engine_mb = resident_mb();
  const int n = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "morrowgast-bench-deaths";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  game::db_set((dir / "db-tutorial").string(), core::Value::symbol("stage"),
               core::Value::keyword("done"));
  double at_n = 0.0, at_10n = 0.0;
  int deaths = 0;
  for (auto _ : state) {
    auto h = std::make_unique<game::HeadlessGame>(7, dir.string());
    h->settle();
    while (deaths < n) deaths += kill_round(*h, killer);
    at_n = resident_mb();
    while (deaths < 10 * n) deaths += kill_round(*h, killer);
    at_10n = resident_mb();
  }
  state.counters["deaths"] = deaths;
  state.counters["engine_MB"] = engine_mb;
  state.counters["resident_at_N_MB"] = at_n;
  state.counters["resident_at_10N_MB"] = at_10n;
  state.counters["growth_MB"] = at_10n - at_n;
  state.counters["bytes_per_death"] = (at_10n - at_n) * 1e6 / (9.0 * n);
  state.SetLabel(at_10n - at_n < 1.0 ? "flat" : "GROWS");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_DeathsByDieX(benchmark::State& state) {
  run(state, Killer::die_x);
}
void BM_DeathsByAttacks(benchmark::State& state) {
  run(state, Killer::attack);
}
BENCHMARK(BM_DeathsByDieX)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsByAttacks)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// A long game stays as fast as a short one: one seeded headless game of 10,000 turns in which
// the player's character, made invincible through the debug keys (and topped up when a crowd
// takes more than that gives back), walks, waits, fires bolts and raises columns (a fixed stream
// of choices).  Every input is the key press (or the two of a bolt or a column) and the game's
// frames (16 ms of game time each, drawn into a canvas that draws nothing) until it takes input
// again.  The processor time of the inputs (this thread's; the wall time beside it) is summed per
// window: turns 500 to 1,000 (early) and the last 500 turns (late), in the same run, so the early
// window is the late one's baseline.
// At turns 1,000 and 10,000: the live entities, those killed and not yet gone, the live duremes
// never started (live_counts) and the resident set size (VmRSS, MB = 10^6 bytes).
// The machine's baseline runs after every input (A* searches, baseline_seconds) and each window's
// time is counted in its units: late_over_early is (late / its baseline) / (early / its
// baseline); late_over_early_raw compares the bare times.
// Targets: late_over_early <= 1.2; entities at 10,000 within 1.5 x those at 1,000; RSS growth
// from 1,000 to 10,000 at most 5 MB.  The label says which hold.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "ecs/grid.h"
#include "ecs/registry.h"
#include "game/headless.h"
#include "game/world/body.h"
#include "game/world/dureme.h"
#include "game/world/store.h"
#include "game_long_play.h"

namespace {

using game_bench::resident_mb;

double load_average() {
  std::ifstream in("/proc/loadavg");
  double one = 0.0;
  in >> one;
  return one;
}

constexpr std::int64_t total_turns = 10000;
constexpr std::int64_t early_from = 500, early_to = 1000;
constexpr std::int64_t late_from = total_turns - 500;

// The processor time of this thread, in seconds: on a shared machine it moves far less with the
// load than the wall time does.
double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The machine's baseline, run after every input so that it shares each window's conditions
// (the speed of this shared machine moves by half within minutes): the engine's A* across a fixed
// 18 x 18 grid with a wall in it, 50 searches.  Returns the processor time they took.
double baseline_seconds(ecs::Grid& grid) {
  const double c0 = thread_cpu_seconds();
  for (int i = 0; i < 50; ++i) {
    ecs::grid_reset(grid);
    for (int y = 0; y < 16; ++y) ecs::grid_forbid_single(grid, 9, y);
    benchmark::DoNotOptimize(ecs::a(0, 0, 17, 0, grid));
  }
  return thread_cpu_seconds() - c0;
}

struct Window {
  double seconds = 0.0;  // processor time
  double wall_seconds = 0.0;
  double baseline_seconds = 0.0;
  std::int64_t turns = 0;
  long frames = 0;
  double ms_per_turn() const { return per_turn(seconds); }
  double wall_ms_per_turn() const { return per_turn(wall_seconds); }
  double per_turn(double s) const {
    return turns > 0 ? 1000.0 * s / static_cast<double>(turns) : 0.0;
  }
  double us_per_frame() const {
    return frames > 0 ? 1e6 * seconds / static_cast<double>(frames) : 0.0;
  }
  // A turn's time in baseline units: what the comparison of the windows uses.
  double per_baseline() const { return baseline_seconds > 0 ? seconds / baseline_seconds : 0.0; }
};

struct Snapshot {
  std::size_t entities = 0;
  std::size_t killed = 0;  // marked for deletion, not gone yet
  std::size_t never_started = 0;
  double rss_mb = 0.0;
};

Snapshot snapshot(game::Game& g) {
  const game::LiveCounts c = game::live_counts(g);
  return {c.entities, c.marked_for_deletion, c.never_started_duremes, resident_mb()};
}

void BM_TenThousandTurnsStayAsFast(benchmark::State& state) {
  game::ensure_engine_tables();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("morrowgast-bench-long-game-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  game::db_set((dir / "db-tutorial").string(), core::Value::symbol("stage"),
               core::Value::keyword("done"));
  Window early, late;
  Snapshot at_1000, at_end;
  std::int64_t turns = 0;
  int inputs = 0, not_idle = 0, new_games = 0;
  const double load_before = load_average();
  for (auto _ : state) {
    auto h = std::make_unique<game::HeadlessGame>(7, dir.string());
    game::Game& g = h->game();
    long frames = 0;
    auto press = [&](int code) {
      h->key(code);
      frames += h->settle(600);
      ++inputs;
    };
    h->settle();
    press('t');
    press('i');  // invincible mode
    const game::Entity player = g.the_player;
    std::mt19937 choose(11);
    ecs::Grid grid = ecs::make_grid(18, 18);
    while (g.turn_counter < total_turns && inputs < 20 * total_turns) {
      const std::int64_t before = g.turn_counter;
      const long frames_before = frames;
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = thread_cpu_seconds();
      game_bench::play_one_choice(choose, press);
      const double s = thread_cpu_seconds() - c0;
      const double wall =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double base = baseline_seconds(grid);
      not_idle += h->idle() ? 0 : 1;
      const std::int64_t after = g.turn_counter;
      Window* w = before >= early_from && after <= early_to ? &early
                  : before >= late_from                     ? &late
                                                            : nullptr;
      if (w) {
        w->seconds += s;
        w->wall_seconds += wall;
        w->baseline_seconds += base;
        w->turns += after - before;
        w->frames += frames - frames_before;
      }
      if (before < early_to && after >= early_to) at_1000 = snapshot(g);
      // A crowd can take more in one turn than invincible mode gives back at the next.
      if (ecs::entity_has_component_p(g.the_player, game::c_health) &&
          game::get_health(g.the_player) < 30.0)
        game::heal(g.the_player, 30.0 - game::get_health(g.the_player));
      if (g.the_player != player) ++new_games;  // must stay 0: one game throughout
    }
    turns = g.turn_counter;
    at_end = snapshot(g);
  }
  state.counters["turns"] = static_cast<double>(turns);
  state.counters["inputs"] = inputs;
  state.counters["new_games"] = new_games;
  state.counters["inputs_not_settled"] = not_idle;
  state.counters["early_ms_per_turn"] = early.ms_per_turn();
  state.counters["late_ms_per_turn"] = late.ms_per_turn();
  const double ratio = early.per_baseline() > 0 ? late.per_baseline() / early.per_baseline() : 0.0;
  state.counters["late_over_early"] = ratio;
  state.counters["late_over_early_raw"] =
      early.ms_per_turn() > 0 ? late.ms_per_turn() / early.ms_per_turn() : 0.0;
  state.counters["early_baseline_ms"] = 1000.0 * early.baseline_seconds;
  state.counters["late_baseline_ms"] = 1000.0 * late.baseline_seconds;
  state.counters["early_wall_ms_per_turn"] = early.wall_ms_per_turn();
  state.counters["late_wall_ms_per_turn"] = late.wall_ms_per_turn();
  state.counters["early_us_per_frame"] = early.us_per_frame();
  state.counters["late_us_per_frame"] = late.us_per_frame();
  state.counters["entities_1000"] = static_cast<double>(at_1000.entities);
  state.counters["entities_end"] = static_cast<double>(at_end.entities);
  state.counters["killed_1000"] = static_cast<double>(at_1000.killed);
  state.counters["killed_end"] = static_cast<double>(at_end.killed);
  state.counters["never_started_1000"] = static_cast<double>(at_1000.never_started);
  state.counters["never_started_end"] = static_cast<double>(at_end.never_started);
  state.counters["rss_1000_MB"] = at_1000.rss_mb;
  state.counters["rss_end_MB"] = at_end.rss_mb;
  state.counters["rss_growth_MB"] = at_end.rss_mb - at_1000.rss_mb;
  state.counters["load_before"] = load_before;
  state.counters["load_after"] = load_average();
  const bool time_ok = ratio <= 1.2;
  const bool entities_ok =
      static_cast<double>(at_end.entities) <= 1.5 * static_cast<double>(at_1000.entities);
  const bool rss_ok = at_end.rss_mb - at_1000.rss_mb <= 5.0;
  state.SetLabel(std::string(time_ok ? "time ok" : "time OVER 1.2x") + ", " +
                 (entities_ok ? "entities ok" : "entities OVER 1.5x") + ", " +
                 (rss_ok ? "rss ok" : "rss OVER 5 MB"));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_TenThousandTurnsStayAsFast)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

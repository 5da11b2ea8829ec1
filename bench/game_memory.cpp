// Peak memory over a 1,000-turn game on the headless driver: the player's character, made
// invincible through the debug keys, walks, waits, fires bolts and raises columns (a fixed
// stream of choices) until 1,000 turns have passed; should it die all the same, the kill
// screen is passed and play goes on in the new game; should a turn's animation not end (the
// game then takes no input), that is counted (frozen_games) and play goes on in a new game.  The
// peak resident set size (VmHWM) is read before anything starts, after the engine's tables (the
// compiled-in pictures and fonts, the GUI toolkit: the engine baseline of the same run) and after
// the 1,000 turns. MB = 10^6 bytes.  Target: the whole process's peak under 110 MB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "game/board/occupancy.h"
#include "game/headless.h"
#include "game/world/store.h"
#include "game_long_play.h"

namespace {

using game_bench::peak_mb;
using game_bench::resident_mb;

void BM_PeakMemoryOver1000Turns(benchmark::State& state) {
  const double process_mb = peak_mb();
  game::ensure_engine_tables();
  const double engine_mb = peak_mb();
  const auto dir = std::filesystem::temp_directory_path() / "morrowgast-bench-memory";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  game::db_set((dir / "db-tutorial").string(), core::Value::symbol("stage"),
               core::Value::keyword("done"));
  int turns = 0, games = 1, inputs = 0, frozen = 0;
  double end_mb = 0.0;
  for (auto _ : state) {
    std::uint64_t seed = 7;
    auto h = std::make_unique<game::HeadlessGame>(seed, dir.string());
    auto press = [&](int code) {
      h->key(code);
      h->settle(600);
      ++inputs;
    };
    auto start = [&] {
      h->settle();
      press('t');
      press('i');  // invincible mode
    };
    start();
    std::mt19937 choose(11);
    while (turns < 1000 && inputs < 20000) {
      game::Game& g = h->game();
      const std::int64_t before = g.turn_counter;
      game_bench::play_one_choice(choose, press);
      if (g.turn_counter > before) turns += static_cast<int>(g.turn_counter - before);
      if (!h->idle()) {
        // A turn whose animation has not ended after ten seconds of game time: the game
        // takes no more input.  Counted, and play goes on in a new game.
        ++frozen;
        ++games;
        h.reset();
        h = std::make_unique<game::HeadlessGame>(++seed, dir.string());
        start();
        continue;
      }
      // The score is stored and the kill screen opens a little after the last turn; it takes
      // a key after 300 ms, and the new game comes 300 ms after that.
      for (int i = 0; i < 20 && g.top_level_state != game::TopLevelState::kill_screen; ++i)
        if (!game::alive_p(g.the_player)) h->frame();
      if (g.top_level_state == game::TopLevelState::kill_screen) {
        for (int i = 0; i < 40; ++i) h->frame();
        h->key(' ');
        for (int i = 0; i < 40; ++i) h->frame();
        h->settle();
        press('t');
        press('i');
        ++games;
      }
    }
    end_mb = resident_mb();
  }
  const double peak = peak_mb();
  state.counters["turns"] = turns;
  state.counters["games"] = games;
  state.counters["frozen_games"] = frozen;
  state.counters["process_start_MB"] = process_mb;
  state.counters["engine_peak_MB"] = engine_mb;
  state.counters["peak_MB"] = peak;
  state.counters["game_above_engine_MB"] = peak - engine_mb;
  state.counters["resident_at_end_MB"] = end_mb;
  state.SetLabel(peak < 110.0 ? "memory ok" : "memory OVER 110 MB");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PeakMemoryOver1000Turns)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

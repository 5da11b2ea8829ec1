// One monsters' turn on a busy board: 60 monsters of every kind and 15 columns around the
// player's character, each monster deciding and building its move (update_monsters).  Every
// iteration starts from the same board and the same seed; building the board and playing the
// turn's animation out are not timed.  Target: under 0.5 ms per turn (median of the
// repetitions).  For comparison, the same turn's path searches alone (one A* per monster from
// its cell to the player's, on the grid of every living thing) in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/board/occupancy.h"
#include "game/combat/projectiles.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/monsters/bloat.h"
#include "game/monsters/monster.h"
#include "game/monsters/monsters_turn.h"
#include "game/monsters/spawners.h"
#include "game/world/positions.h"
#include "game/world/random.h"
#include "game_busy_board.h"

namespace {

using namespace game;

constexpr std::uint64_t seed = 20240611;

struct Board {
  FrameClock clock;
  SeededRng rules{seed};
  SeededRng cosmetic{seed + 1};
  NullCanvas canvas;
  RecordingSpeaker speaker;
  std::string dir;
  std::unique_ptr<Game> game;

  Board() {
    ensure_engine_tables();
    dir = (std::filesystem::temp_directory_path() / "morrowgast-bench-monsters").string();
    std::filesystem::create_directories(dir);
    clock.ms = 1000.0;
    game = std::make_unique<Game>(Seams{clock, rules, cosmetic, canvas, speaker}, GameOptions{dir});
    init_pool(*game);
    clock.ms += 16.0;
    do_game(*game);  // the first frame only starts the clock
  }

  Game& g() { return *game; }

  // The busy board (game_busy_board.h), with the rules stream restarted.
  void build() {
    rules = SeededRng(seed);
    game_bench::build_busy_board(g());
  }

  // Plays the turn's animation to its end so that pooled effect entities come back.
  void play_out(const DuremePtr& d) {
    start_x(d);
    for (int i = 0; i < 2000 && !d->ended; ++i) {
      clock.ms += 16.0;
      do_game(g());
    }
  }
};

void BM_MonstersTurn60(benchmark::State& state) {
  Board board;
  for (auto _ : state) {
    state.PauseTiming();
    board.build();
    DuremePtr player_move = trivial_dureme(board.g());
    state.ResumeTiming();
    DuremePtr turn = update_monsters(board.g(), player_move);
    state.PauseTiming();
    start_x(player_move);
    board.play_out(turn);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MonstersTurn60)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5);

// The path searches of the same board alone: from each monster's cell to the player's, on the
// shared grid with every living thing forbidden (reset and refilled before every search).
void BM_AStarOnTheTurnBoard60(benchmark::State& state) {
  Board board;
  board.build();
  Game& G = board.g();
  const std::vector<Pos> starts = game_bench::monster_cells(G);
  for (auto _ : state) game_bench::search_paths_to_player(G, starts);
  state.counters["us_per_search"] = benchmark::Counter(
      static_cast<double>(starts.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AStarOnTheTurnBoard60)->Unit(benchmark::kMicrosecond);

}  // namespace

// One whole world turn on a busy board (game_busy_board.h: 60 monsters, 15 columns): the
// player's key press queued as the event procedure queues it, then the game's frames (16 ms of
// game time each, drawn into a canvas that draws nothing) until the game takes input again:
// the chord and the player's action, the turn hooks, the spawn schedule, the monsters'
// decisions, the gates, health caps and markers, and every frame of the combined animation
// to its end, with the pick-up of items.  The game is built once (with its opening texts run
// out); each iteration replaces the board's creatures with the busy board on the same seed
// (monsters that the spawn schedule put into gates in earlier iterations stay there and come
// out in later ones, as in a real game).  The player's character has 20 health and invincible
// mode on, so that the turn is an ordinary one and never the last.  Building the game and the board
// is not timed; an ordinary frame of the board before the key press is.
// Counters: first_frame_ms, the frame that takes the key press; ordinary_frame_ms, the frame
// before it; world_turn_ms, their difference: the turn's rules without the drawing and the
// animation every frame has, turn or not.  Target: world_turn_ms under 0.5 ms (median of the
// repetitions).
//
// Engine baseline in the same run: one A* search per monster from its cell to the player's on
// the same board (the path finding a monsters' turn cannot do without).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/events.h"
#include "game/board/occupancy.h"
#include "game/flow/input.h"
#include "game/flow/new_game.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/monsters/monster.h"
#include "game/world/positions.h"
#include "game/world/random.h"
#include "game/world/store.h"
#include "game_busy_board.h"

namespace {

using namespace game;

constexpr std::uint64_t seed = 20240611;
constexpr double frame_ms = 16.0;

struct World {
  FrameClock clock;
  SeededRng rules{seed};
  SeededRng cosmetic{seed + 1};
  NullCanvas canvas;
  RecordingSpeaker speaker;
  std::filesystem::path dir;
  std::unique_ptr<Game> game;

  World() {
    ensure_engine_tables();
    dir = std::filesystem::temp_directory_path() / "morrowgast-bench-world-turn";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A player who has finished the tutorial: no cards, no tutorial hooks.
    db_set((dir / "db-tutorial").string(), core::Value::symbol("stage"),
           core::Value::keyword("done"));
    // Written in an earlier session, as a returning player's store is.
    std::filesystem::last_write_time(
        dir / "db-tutorial", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    clock.ms = 1000.0;
    game = std::make_unique<Game>(Seams{clock, rules, cosmetic, canvas, speaker},
                                  GameOptions{dir.string()});
    game_init_procedure(*game);
    for (int i = 0; i < 3200 / static_cast<int>(frame_ms); ++i) frame();
  }
  ~World() {
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  Game& g() { return *game; }
  void frame() {
    clock.ms += frame_ms;
    do_game(g());
  }
  bool idle() const { return game->flow.input_buffer.empty() && !game->flow.buffering_input; }

  // The busy board in the running game (its HUD, hearts, gates and floor stay), the same
  // streams every time; a few frames first so that the last turn's effects have gone.
  void build() {
    for (int i = 0; i < 30; ++i) frame();
    rules = SeededRng(seed);
    cosmetic = SeededRng(seed + 1);
    // Health for the hearts above the board, and invincible mode (which heals the player
    // before the monsters strike) so that no turn ends the game.
    game_bench::build_busy_board(g(), 20.0);
    g().invincible_mode = true;
    speaker.take();
  }
};

void BM_WholeWorldTurn60(benchmark::State& state) {
  World world;
  std::int64_t frames = 0, monsters = 0;
  double first_ns = 0.0, idle_ns = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    world.build();
    state.ResumeTiming();
    monsters += ecs::system_count_entities(world.g().sys.monsters);
    // An ordinary frame of the same board first: what every frame costs, turn or not.
    const auto t0 = std::chrono::steady_clock::now();
    world.frame();
    const auto t1 = std::chrono::steady_clock::now();
    queue_input_event(world.g(), core::EVENT_KEYPRESS, core::EVENT_KEYRIGHT, 0);
    world.frame();  // the input taken: the action and the world's answer built and started
    const auto t2 = std::chrono::steady_clock::now();
    idle_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    first_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    int n = 1;
    while (!world.idle() && n < 2000) {
      world.frame();
      ++n;
    }
    frames += n;
  }
  state.counters["frames_per_turn"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["monsters"] =
      static_cast<double>(monsters) / static_cast<double>(state.iterations());
  state.counters["turn_counter"] = static_cast<double>(world.g().turn_counter);
  // The turn's first frame alone (wall time), before the animation frames; less an ordinary
  // frame, the rules' own work: the world turn.
  const double n = static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = first_ns / 1e6 / n;
  state.counters["ordinary_frame_ms"] = idle_ns / 1e6 / n;
  state.counters["world_turn_ms"] = (first_ns - idle_ns) / 1e6 / n;
}
BENCHMARK(BM_WholeWorldTurn60)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The engine's share: the path searches of the same board, one per monster.
void BM_EngineAStarOnTheTurnBoard60(benchmark::State& state) {
  World world;
  world.build();
  Game& G = world.g();
  const std::vector<Pos> starts = game_bench::monster_cells(G);
  for (auto _ : state) game_bench::search_paths_to_player(G, starts);
  state.counters["searches"] = static_cast<double>(starts.size());
}
BENCHMARK(BM_EngineAStarOnTheTurnBoard60)->Unit(benchmark::kMillisecond);

}  // namespace

// One monsters' turn on a busy board: 60 monsters of every kind and 15 columns around the
// player's character, each monster deciding and building its move (update_monsters).  Every
// iteration starts from the same board and the same seed; building the board and playing the
// turn's animation out are not timed.  Target: under 0.5 ms per turn (median of the
// repetitions).  For comparison, the same turn's path searches alone (one A* per monster from
// its cell to the player's, on the grid of every living thing) in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/board/occupancy.h"
#include "game/combat/projectiles.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/monsters/bloat.h"
#include "game/monsters/monster.h"
#include "game/monsters/spawners.h"
#include "game/world/positions.h"
#include "game/world/random.h"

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

  // Removes every creature, then places the player, 15 columns and 60 monsters on the same
  // cells as every time, and restarts the rules stream.
  void build() {
    Game& G = g();
    std::vector<Entity> gone;
    ecs::system_for_each_entity([&](const Entity& e, PosRef&, double&) { gone.push_back(e); },
                                G.sys.living_on_board);
    ecs::system_for_each_entity([&](const Entity& e, PosRef&, ItemData&) { gone.push_back(e); },
                                G.sys.items_on_board);
    for (const Entity& e : gone) ecs::delete_(e);
    rules = SeededRng(seed);
    G.turn_counter = 500;
    G.the_player = spawn_player_x(G, 9, 9, {.health = 1e9, .max_health = 1e9, .inventory = {}});

    std::mt19937 place(7);
    std::vector<bool> taken(18 * 18, false);
    taken[9 + 18 * 9] = true;
    auto free_cell = [&] {
      for (;;) {
        const int x = static_cast<int>(place() % 18), y = static_cast<int>(place() % 18);
        if (!taken[static_cast<std::size_t>(x + 18 * y)]) {
          taken[static_cast<std::size_t>(x + 18 * y)] = true;
          return Pos{static_cast<double>(x), static_cast<double>(y)};
        }
      }
    };
    for (int i = 0; i < 15; ++i) {
      const Pos p = free_cell();
      ecs::entity({with(c_position, p.x, p.y), with(c_board_position, p.x, p.y),
                   with(c_sprite, G.tables.column_sprites[1]),
                   with(c_transform, Transform(game_pos_to_screen_pos_x)), with(c_health, 2.0),
                   with(t_impassable), with(t_blocking), with(t_column),
                   with(c_health_sprite_map, G.tables.column_sprites, 3), with(c_valence, 1.0),
                   with(c_defense, make_combat_data_x(0, 0, 0.75))});
    }
    using Spawn = Entity (*)(Game&, double, double);
    const std::pair<Spawn, int> kinds[] = {
        {[](Game& h, double x, double y) { return spawn_skeleton_x(h, x, y); }, 14},
        {[](Game& h, double x, double y) {
           return spawn_skeleton_x(h, x, y, {.health = 4, .speed = 2});
         },
         6},
        {spawn_brute_x, 6},
        {spawn_bloat_x, 5},
        {spawn_skeleton_archer_x, 5},
        {spawn_spectral_mage_x, 4},
        {spawn_tongue_amalgam_x, 4},
        {spawn_lithoxoos_x, 4},
        {[](Game& h, double x, double y) { return spawn_evil_column_x(h, x, y); }, 4},
        {spawn_lamb_x, 2},
        {[](Game& h, double x, double y) { return spawn_egg_x(h, x, y, ItemTag::skull); }, 2},
    };
    for (const auto& [spawn, n] : kinds)
      for (int i = 0; i < n; ++i) {
        const Pos p = free_cell();
        spawn(G, p.x, p.y);
      }
    for (int i = 0; i < 2; ++i) {
      const Pos v = free_cell(), k = free_cell();
      spawn_undead_knight_valkyrie(G, v.x, v.y, k.x, k.y);
    }
    // Drops are the item spawners' cost, not the monsters': the bodies leave nothing.
    std::vector<Entity> monsters;
    ecs::system_for_each_entity(
        [&](const Entity& e, MonsterPtr&, PosRef&, double&) { monsters.push_back(e); },
        G.sys.monsters);
    for (const Entity& e : monsters)
      if (ecs::entity_has_component_p(e, c_death_hook)) ecs::remove_component(e, c_death_hook);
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
  std::vector<Pos> starts;
  ecs::system_for_each_entity([&](const Entity& e, MonsterPtr&, PosRef&,
                                  double&) { starts.push_back(get_board_position_copy(e)); },
                              G.sys.monsters);
  const Pos goal = get_board_position_copy(G.the_player);
  for (auto _ : state)
    for (const Pos& s : starts) {
      ecs::Grid& grid = get_default_grid(G);
      ecs::grid_allow(grid, {cell_coordinate(s.x), cell_coordinate(s.y), cell_coordinate(goal.x),
                             cell_coordinate(goal.y)});
      benchmark::DoNotOptimize(find_path(s, goal, grid));
    }
  state.counters["us_per_search"] = benchmark::Counter(
      static_cast<double>(starts.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AStarOnTheTurnBoard60)->Unit(benchmark::kMicrosecond);

}  // namespace

#pragma once
// The busy board the game's benchmarks share: the player's character in (9, 9) with health to
// spare, 15 columns and 60 monsters of every kind on the same cells every time (a fixed
// placement stream), bodies that drop nothing.  Header only: each benchmark program that
// includes it builds its own board.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/monster.h"
#include "game/monsters/spawners.h"
#include "game/world/positions.h"

namespace game_bench {

// Removes every creature and item from the board, then places the player (with the given
// health, which is also the most it can have: the health markers draw one heart per point),
// the columns and the monsters.  The caller restarts the rules stream first when it wants the
// same turn.
inline void build_busy_board(game::Game& G, double health = 1e9) {
  using namespace game;
  std::vector<Entity> gone;
  ecs::system_for_each_entity([&](const Entity& e, PosRef&, double&) { gone.push_back(e); },
                              G.sys.living_on_board);
  ecs::system_for_each_entity([&](const Entity& e, PosRef&, ItemData&) { gone.push_back(e); },
                              G.sys.items_on_board);
  for (const Entity& e : gone) ecs::delete_(e);
  G.turn_counter = 500;
  G.the_player = spawn_player_x(G, 9, 9, {.health = health, .max_health = health, .inventory = {}});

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

// The cells of the board's monsters.
inline std::vector<game::Pos> monster_cells(game::Game& G) {
  using namespace game;
  std::vector<Pos> cells;
  ecs::system_for_each_entity([&](const Entity& e, MonsterPtr&, PosRef&,
                                  double&) { cells.push_back(get_board_position_copy(e)); },
                              G.sys.monsters);
  return cells;
}

// The path searches of a monsters' turn alone: from each of the cells to the player's, on the
// shared grid with every living thing forbidden (reset and refilled before every search, as
// the monsters do).
inline void search_paths_to_player(game::Game& G, const std::vector<game::Pos>& starts) {
  using namespace game;
  const Pos goal = get_board_position_copy(G.the_player);
  for (const Pos& s : starts) {
    ecs::Grid& grid = get_default_grid(G);
    ecs::grid_allow(grid, {cell_coordinate(s.x), cell_coordinate(s.y), cell_coordinate(goal.x),
                           cell_coordinate(goal.y)});
    benchmark::DoNotOptimize(find_path(s, goal, grid));
  }
}

}  // namespace game_bench

/*
 * Lays coloured tiles on the cells an item would reach in each direction, and removes them again.
 * Each set-up collects its tiles in a local list and stores it in g.combat.highlights; a list
 * being present there is what makes further set-ups return at once, until breakdown_highlights
 * resets it. The bolt, dash and column walks look up things in a table built once per set-up,
 * while the eyeball and shard marks use the dash's collision search.
 */
#include "game/combat/highlights.h"

#include <cmath>
#include <map>
#include <utility>

#include "game/board/columns.h"
#include "game/board/dust_mark.h"
#include "game/combat/attack.h"
#include "game/combat/dash.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

using Cell = std::pair<int, int>;
using Occupancy = std::map<Cell, Entity>;

// A whole-numbered position's cell; none for a position between cells.
std::optional<Cell> cell_of(const Pos& p) {
  if (p.x != std::floor(p.x) || p.y != std::floor(p.y)) return std::nullopt;
  return Cell{static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Every living thing by its cell (a later one on the same cell replaces an earlier one).
Occupancy occupancy_table(Game& g) {
  Occupancy table;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& at, double&) {
        if (auto c = cell_of(*at)) table[*c] = e;
      },
      g.sys.living_on_board);
  return table;
}

// Null means a free cell, but also a position between cells.
Entity occupant(const Occupancy& table, const Pos& p) {
  const auto c = cell_of(p);
  if (!c) return nullptr;
  auto it = table.find(*c);
  return it == table.end() ? nullptr : it->second;
}

// The walks' directions: up, down, right, left.
constexpr PosFunction walk_steps[] = {pos_up, pos_down, pos_right, pos_left};

using TileSpawner = Entity (*)(Game&, double, double, std::int64_t);

}  // namespace

void breakdown_highlights(Game& g) {
  if (!g.combat.highlights) return;
  for (const Entity& tile : *g.combat.highlights) ecs::delete_(tile);
  // The list is reset rather than emptied, because the set-ups test for its presence and even an
  // empty one would stop them.
  g.combat.highlights.reset();
}

void setup_bolt_highlights(Game& g) {
  if (g.combat.highlights) return;
  const Occupancy table = occupancy_table(g);
  const Pos start = get_position_copy(g.the_player);
  std::vector<Entity> tiles;
  for (PosFunction step : walk_steps) {
    Pos p = step(start);
    // The last argument of the tiles counts up along the walk: with range 6 the nearest cell gets
    // -6 and the farthest -1.
    for (int n = get_bolt_range(g); n > 0 && position_on_board_p(p); --n, p = step(p)) {
      const Entity thing = occupant(table, p);
      // This is also asked for free cells, so blocking_p must accept a null entity. A thing that
      // does not block gets a red tile and the walk goes on past it.
      if (blocking_p(thing)) break;  // the bolt stops there without striking it
      TileSpawner spawn = thing ? spawn_red_highlight_tile_x : spawn_highlight_tile_x;
      tiles.push_back(spawn(g, p.x, p.y, -n));
    }
  }
  g.combat.highlights = std::move(tiles);
}

void setup_dash_highlights(Game& g) {
  if (g.combat.highlights) return;
  const Occupancy table = occupancy_table(g);
  const Pos start = get_position_copy(g.the_player);
  const int length = player_on_dust_mark_p(g) ? 22 : 4;
  std::vector<Entity> tiles;
  for (PosFunction step : walk_steps) {
    Pos p = step(start);
    // With length 4, m runs 3, 2, 1, 0, which makes four cells.
    for (int m = length - 1;; --m, p = step(p)) {
      // Tested before the m == 0 case, so the last cell can be red too. At the board's edge the
      // red tile lies one cell outside the board.
      if (occupant(table, p) || !position_on_board_p(p)) {
        tiles.push_back(spawn_red_highlight_tile_x(g, p.x, p.y, -m));
        break;
      }
      if (m == 0) {
        tiles.push_back(spawn_highlight_tile_x(g, p.x, p.y, 0));
        break;
      }
      tiles.push_back(spawn_highlight_tile_x(g, p.x, p.y, -m));
    }
  }
  g.combat.highlights = std::move(tiles);
}

void setup_column_highlights(Game& g) {
  if (g.combat.highlights) return;
  const Occupancy table = occupancy_table(g);
  const Pos start = get_position_copy(g.the_player);
  const int run = player_on_dust_mark_p(g) ? 6 : 1;
  std::vector<Entity> tiles;
  for (PosFunction step : walk_steps) {
    Pos p = step(start);
    // Unlike the dash's walk, this one puts no tile on the cell that stops it.
    for (int n = run; n > 0 && position_on_board_p(p) && !occupant(table, p); --n, p = step(p))
      tiles.push_back(spawn_highlight_tile_x(g, p.x, p.y, -n));
  }
  g.combat.highlights = std::move(tiles);
}

void setup_eyeball_shard_highlights(Game& g, bool eyeball_mode) {
  if (g.combat.highlights) return;
  TileSpawner spawn = eyeball_mode ? spawn_blue_highlight_tile_x : spawn_red_highlight_tile_x;
  const Pos start = get_board_position_copy(g.the_player);
  std::vector<Entity> tiles;
  std::int64_t phase = 0;
  for (Direction d : all_directions) {
    const std::optional<Collision> r = get_thing_collided_with(g, start, d, 19.0);
    if (r && !r->wall()) {
      const Pos at = get_board_position_copy(r->thing);
      tiles.push_back(spawn(g, at.x, at.y, phase));
    }
    // Lowered even when the direction got no tile, so a direction's phase does not depend on what
    // the others found.
    --phase;
  }
  if (eyeball_mode) tiles.push_back(spawn_blue_highlight_tile_x(g, start.x, start.y, 0));
  g.combat.highlights = std::move(tiles);
}

Entity spawn_dust_circle_x(Game& g, double x, double y) {
  // The frame list must hold at least one frame, as the first one is the starting sprite. The
  // circle is handed to the caller and not added to the highlights, so breakdown_highlights leaves
  // it alone.
  const Frames& frames = g.tables.circle_frames;
  return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                      with(c_sprite, frames->front()), with(c_animation_cycle, frames, 500.0),
                      with(c_transform, &game_pos_to_screen_pos_x), with(c_offset, -10.0)});
}

}  // namespace game

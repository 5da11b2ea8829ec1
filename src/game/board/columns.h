#pragma once
// Columns (stone obstacles), runs of columns, and the animated highlight tiles.  A run walks a
// straight line of cells and puts a column on each free board cell of it; the runs' places and
// the columns' health come from the rules stream.  Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/geometry.h"

namespace game {

struct Game;

// A column of that health (its picture: health - 1, within the picture table).
Entity spawn_column_x(Game& g, double x, double y, double health);
using CellPredicate = std::function<bool(int, int)>;
// Visits (x, y) and the n cells that step reaches from it; each visited cell on the board with
// no living thing on it and accepted by pred (none: every cell) gets a column of health 1 or 2.
// Returns the columns in the order made.
std::vector<Entity> spawn_column_run_x(Game& g, int x, int y, PointFunction step, int n,
                                       const CellPredicate& pred = nullptr);
// 5 + (a random number below n) runs of 3 to 7 cells in random places and directions; n must
// be at least 1 (std::invalid_argument otherwise).
std::vector<Entity> spawn_column_runs_x(Game& g, int n, const CellPredicate& pred = nullptr);
// The highlight tiles' frames are turned by k (modulo 16), so consecutive k seem to flow.
Entity spawn_highlight_tile_x(Game& g, double x, double y, std::int64_t k);
Entity spawn_red_highlight_tile_x(Game& g, double x, double y, std::int64_t k);
Entity spawn_blue_highlight_tile_x(Game& g, double x, double y, std::int64_t k);

}  // namespace game

#pragma once
// Columns (stone obstacles), runs of columns, and the animated highlight tiles.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/geometry.h"

namespace game {

struct Game;

Entity spawn_column_x(Game& g, double x, double y, double health);
using CellPredicate = std::function<bool(int, int)>;
std::vector<Entity> spawn_column_run_x(Game& g, int x, int y, PointFunction step, int n,
                                       const CellPredicate& pred = nullptr);
std::vector<Entity> spawn_column_runs_x(Game& g, int n, const CellPredicate& pred = nullptr);
Entity spawn_highlight_tile_x(Game& g, double x, double y, std::int64_t k);
Entity spawn_red_highlight_tile_x(Game& g, double x, double y, std::int64_t k);
Entity spawn_blue_highlight_tile_x(Game& g, double x, double y, std::int64_t k);

}  // namespace game

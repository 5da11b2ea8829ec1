// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/board/columns.h"

namespace game {
Entity spawn_column_x(Game& g, double x, double y, double health) { throw_pending("spawn_column_x"); }
std::vector<Entity> spawn_column_run_x(Game& g, int x, int y, PointFunction step, int n, const CellPredicate& pred) { throw_pending("spawn_column_run_x"); }
std::vector<Entity> spawn_column_runs_x(Game& g, int n, const CellPredicate& pred) { return {}; }
}  // namespace game

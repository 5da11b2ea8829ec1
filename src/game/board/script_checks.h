#pragma once
// The board's checks for start-up scripts' procedures (the spawners, the teleport, the splash
// lines): each fails the call as a script error when what it asks would not fit.
#include "game/world/entity_model.h"
#include "game/world/script/script.h"

namespace game {

struct Game;

// Fails with "cell (9, 9) is taken" when something other than mover holds the cell or is
// stepping onto it (cell_holder, board/occupancy.h).
void check_cell_free(Game& g, const ScriptCall& c, const Pos& at, const Entity& mover = nullptr);
// Fails when script_splash_limit lines are waiting to be shown.
void check_splash_room(Game& g, const ScriptCall& c);

}  // namespace game

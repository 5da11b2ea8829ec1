/*
 * Guards a script call before it changes the board: a check that passes returns silently, one that
 * does not ends in the call's failure.
 */
#include "game/board/script_checks.h"

#include "game/board/effects.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/world/script/script_limits.h"

namespace game {

void check_cell_free(Game& g, const ScriptCall& c, const Pos& at, const Entity& mover) {
  const Entity holder = cell_holder(g, at);
  // With the default null mover, any holder counts as taken.
  if (holder && holder != mover)
    c.fail("cell (" + number_text(at.x) + ", " + number_text(at.y) + ") is taken");
}

void check_splash_room(Game& g, const ScriptCall& c) {
  check_room(c, g.board.splash_queue.size(), script_splash_limit, "lines waiting to be shown");
}

}  // namespace game

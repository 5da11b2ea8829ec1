#pragma once
// The end of a game: the last turn plays out with input refused, the score is stored (last,
// and best when beaten), and the kill screen shows the turns survived until any chord starts a
// new game.  Also the texts shown through the splash queue: failures and the control hints.
// Main thread only; a store that cannot be written raises its error.
#include <cstdint>
#include <exception>

#include "game/world/dureme.h"

namespace game {

struct Game;

// Input is refused at once; 100 ms after last_turn has ended the score is stored and the kill
// screen opens.  A null last_turn counts as already ended.
void end_game(Game& g, const DuremePtr& last_turn);
// Drops every entity and timeout, restarts the game clock at 0, shows the score; input is
// taken again after 300 ms.
void init_kill_screen(Game& g);
// Input refused; a new game 300 ms later.
void end_kill_screen(Game& g);
void splash_exception(Game& g, const std::exception& e);
// The five control hints, 2 s apart.
void splash_controls(Game& g);
double help_wait(int n);

// The turns stored under "last" and "best" in the settings store (a count beyond the range
// reads as its end); 0 when absent or not a number.
std::int64_t stored_last(Game& g);
std::int64_t stored_best(Game& g);

}  // namespace game

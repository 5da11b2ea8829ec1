#pragma once
// The end of a game: the score is stored at the death (last, and best when beaten), the last
// turn plays out with input refused, and the kill screen shows the turns survived and the best
// until any chord starts a new game.  Also the texts shown through the splash queue: failures
// and the control hints.  Main thread only.  A score that could not be stored is shown all the
// same, with a line that says so, and named in a WARNING; one that waits for the store's lock
// is shown without it (the line comes should it fail later).
#include <cstdint>
#include <exception>
#include <string>

#include "game/flow/state.h"
#include "game/world/dureme.h"

namespace game {

struct Game;

// The kill screen's line under the score when the score could not be stored.
inline constexpr const char* score_not_kept_text = "(THIS SCORE COULD NOT BE SAVED)";

// The score is stored and input refused at once; 100 ms after last_turn has ended the kill
// screen opens.  A null last_turn counts as already ended.
void end_game(Game& g, const DuremePtr& last_turn);
// Once per frame, before the frame's input: a player found dead while the game is in play (on
// the board or in the lore viewer, which is not moving) ends the game now, whatever killed it --
// a turn ends its game itself, but a start-up script's timeout can kill between turns -- and the
// turn that plays, if one does, plays out first.
void end_game_of_a_dead_player(Game& g);
// Stores a game of `turns` turns in the settings store db (Stores::keep_score: last, and best when
// it beats the best stored when the change is made, in one replacement under the store's lock,
// so the best of two games ending at once in one folder is the higher).  The answer is what the
// kill screen shows: this game's turns and the higher of them and the best that can be read now
// (what waits included), and the change's fate.
FinalScore keep_score(Stores& stores, const std::string& db, std::int64_t turns);
// Drops every entity and timeout, restarts the game clock at 0, shows the score kept at the
// death (or, when none was, the stored one); input is taken again after 300 ms.
void init_kill_screen(Game& g);
// Once per frame: a kill screen whose score has failed for good since it opened gains the line
// that says so.
void update_kill_screen(Game& g);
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

#pragma once
// Building games: the game part of the program's init procedure, a new game in a running
// program, the board set-up and the restart after the kill screen.
namespace game {

struct Game;

// After the window exists: pools, the pre-init script, the first game.
void game_init_procedure(Game& g);
void init_game(Game& g);
void reinit_game(Game& g);
void setup_board(Game& g);
bool position_in_bottom_half_of_arena(int x, int y);

}  // namespace game

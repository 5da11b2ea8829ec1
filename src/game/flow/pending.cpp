// Procedures of this area that are not built yet: they throw.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/flow/new_game.h"

namespace game {
void game_init_procedure(Game& g) { throw_pending("game_init_procedure"); }
void init_game(Game& g) { throw_pending("init_game"); }
void reinit_game(Game& g) { throw_pending("reinit_game"); }
void setup_board(Game& g) { throw_pending("setup_board"); }
bool position_in_bottom_half_of_arena(int x, int y) { throw_pending("position_in_bottom_half_of_arena"); }
}  // namespace game

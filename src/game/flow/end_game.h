#pragma once
// The end of a game, the kill screen, and the texts shown through the splash queue: failures
// and the control hints.
#include <exception>

#include "game/world/dureme.h"

namespace game {

struct Game;

void end_game(Game& g, const DuremePtr& last_turn);
void init_kill_screen(Game& g);
void end_kill_screen(Game& g);
void splash_exception(Game& g, const std::exception& e);
void splash_controls(Game& g);
double help_wait(int n);

}  // namespace game

#pragma once
// The tutorial: nine cards led by the game's hooks, its progress kept in db-tutorial.
#include "game/world/names.h"

namespace game {

struct Game;

// Installs the tutorial's hook callbacks and resets an unfinished tutorial to its first stage.
void install_tutorial(Game& g);
// True once the stored stage is done:.
bool tutorial_done_p(Game& g);

}  // namespace game

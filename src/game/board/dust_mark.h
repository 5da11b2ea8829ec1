#pragma once
// The dust mark: a marked cell the player can teleport back to or heal on.
#include "game/world/entity_model.h"

namespace game {

struct Game;

void clear_dust_mark(Game& g);
bool player_on_dust_mark_p(Game& g);

}  // namespace game

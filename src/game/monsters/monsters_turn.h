#pragma once
// The monsters' part of a turn: every living monster acts once, in a fixed order, and the
// monsters that died are deleted once the animations have played.  Main thread only.
#include "game/world/entity_model.h"

namespace game {

struct Game;

// Every monster acts once (the animates-first group first; in a group the newest first); the
// result is their combined animation followed by the deletion of the monsters that died.
DuremePtr update_monsters(Game& g, const DuremePtr& player_dureme);
// When it starts: deletes the monsters marked for deletion, and the killed things whose fall
// can no longer play (see delete_when_fallen, board/occupancy.h).
DuremePtr get_monster_deletion_dureme(Game& g);

}  // namespace game

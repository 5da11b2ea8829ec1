#pragma once
// The 72 gates around the board: new monsters wait in a gate for three release passes, hopping,
// then walk onto the free edge cell in front of it.
#include "game/world/entity_model.h"

namespace game {

struct Game;

void init_gates(Game& g);
// The gate the monster now waits in, or null when every gate is full (the monster then stays
// where its spawner made it).
Entity put_monster_in_gate(Game& g, const Entity& monster);
struct GateRelease {
  bool near = false;  // the last monster released landed close to the player
  DuremePtr dureme;
};
GateRelease gate_release_dureme(Game& g);

}  // namespace game

#pragma once
// The 72 gates around the board: new monsters wait in a gate for three release passes, hopping,
// then walk onto the free edge cell in front of it.  A waiting monster has no board position
// and no health, so nothing on the board sees it.  Gate ids are drawn from the rules stream.
// Positions off the four gate rows raise "Match failed:".  Main thread only.
#include "game/world/entity_model.h"

namespace game {

struct Game;

// The release passes a new monster waits before it may enter.
inline constexpr int gate_delay = 3;

// The sprites of a gate position (x = 18, x = -1, y = -1, y = 18, tested in that order).
Sprite gate_position_to_open_sprite(Game& g, double x, double y);
Sprite gate_position_to_sprite(Game& g, double x, double y);
Sprite monolithic_gate_position_to_sprite(Game& g, double x, double y);

// A closed gate: position, offset -19, no sprite.
Entity spawn_gate_x(Game& g, double x, double y);
// A wall piece framing one side of the arena.
Entity spawn_monolithic_gate_x(Game& g, double x, double y);
// A gate with a fresh id, recorded in the table and among the empty gates.
Entity init_gate(Game& g, int x, int y);
// The four wall pieces and the 72 empty gates of a new game.
void init_gates(Game& g);
// The gate the monster now waits in, or null when every gate is full (the monster then stays
// where its spawner made it).
Entity put_monster_in_gate(Game& g, const Entity& monster);
// The board cell in front of the gate.
Pos gate_to_board_position(const Entity& gate);
// Hides the gate's open picture 2,000 ms after it starts; ends at once.
DuremePtr gate_close_dureme(Game& g, const Entity& gate);
// Shows the gate's open picture when it starts; ends at once.
DuremePtr gate_open_dureme(Game& g, const Entity& gate);

struct GateRelease {
  bool near = false;  // the last monster released landed close to the player
  DuremePtr dureme;
};
// Once per turn, after the monsters have acted: every waiting monster hops, or enters when its
// wait is over and its cell is free; a column on the cell takes the gate's blow (bash 4).
GateRelease gate_release_dureme(Game& g);

}  // namespace game

#pragma once
// The turn driver: one taken input event becomes chord symbols, the chord is read, and an
// action that took a turn gets the world's answer (turn hooks, spawns, monsters, gates, health
// caps, health markers), all played as one animation that holds input back until it ends.
namespace game {

struct Game;

void handle_input(Game& g, int t, int x, int y);

}  // namespace game

#pragma once
// The top level's procedures as start-up scripts see them (game.<name>): the spawners, which
// make a creature only on a free cell of the board, the gates, which take only a monster, the
// splash line and the turn counter's step.  Bound once, when the game module loads; main thread
// only.
namespace game {

struct Game;

void bind_game(Game& g);

}  // namespace game

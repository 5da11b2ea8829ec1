#pragma once
// The combat area's and the effects' procedures as start-up scripts see them (game.<name>).
// Scripts hold no duremes: a procedure that returns an animation starts it at once.
namespace game {

struct Game;

void bind_combat(Game& g);

}  // namespace game

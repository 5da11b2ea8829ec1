#pragma once
// The screens' procedures that start-up scripts reach as game.<name>: the compiled-in lore
// books (their text, or added to the viewer's collection as a book), the collection's counts and
// found pages, the tutorial's stage and the direction hints.  Bound once, when the game module
// loads; main thread only.
namespace game {

struct Game;

void bind_screens(Game& g);

}  // namespace game

#pragma once
// The tutorial: nine cards that slide in when the player first starts a game, moves, places a
// column, fires the bolt, bumps into something and uses an item, led by the game's hooks; its
// stage is kept in db-tutorial.  An unfinished tutorial starts again from its first card at the
// next program start.  The cards that give way to the next on their own do so after 5 s of game
// time in sight; one waiting so when a game ends is shown again by the next game of the run.
// Main thread only.
#include <optional>
#include <string>

#include "game/screens/state.h"
#include "game/world/names.h"

namespace game {

struct Game;

std::string to_string(TutorialStage s);
std::optional<TutorialStage> tutorial_stage_from_string(std::string_view s);

// Installs the tutorial's hook callbacks and resets an unfinished tutorial to its first stage
// (when the game module loads).
void install_tutorial(Game& g);
// True once the stored stage is done:.
bool tutorial_done_p(Game& g);

// The stored stage: begin: when the store or the key is missing; none for a value that is not
// a stage.
std::optional<TutorialStage> get_tutorial_stage(Game& g);
void set_tutorial_stage_x(Game& g, TutorialStage stage);
// The stage after s; none after done:.
std::optional<TutorialStage> next_tutorial_stage(TutorialStage s);
// Stores the stage after the stored one, with a log line; nothing after done: or an unknown
// stage.
void advance_tutorial_stage(Game& g);
// Shows the card (replacing one on screen), sliding in from the left over 300 ms over the half
// of the arena away from the player (during a turn, once the turn has been shown).
void place_card(Game& g, const Sprite& card);
// Once a frame, after the clock and the timers, before the drawing: keeps the card clear of the
// player, of what stands next to it, of the aiming prompt and of what a turn shows, and counts
// its time in sight.  The card stands over the half of the arena away from the player.  While
// the player crosses from one half to the other, and while an action waits for its direction
// (its arrows and marked cells on the screen), the card is gone at once.  A card gone so, or
// new, slides in from the left where it is clear once the last turn's animation and the effects
// that outlast it (the hits' numbers, health particles, the lightning) have ended.  The time
// of a card that the next follows on its own runs only while it stands in its place (or first
// slides in) and the lore viewer is closed.
void update_tutorial_card(Game& g);

}  // namespace game

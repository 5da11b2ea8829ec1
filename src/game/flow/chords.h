#pragma once
// Interpreting the current chord by the top-level state: gameplay, lore reading, kill screen.
#include "game/world/dureme.h"

namespace game {

struct Game;

struct ChordResult {
  bool took_turn = false;
  DuremePtr animation;      // the action's animation, not started, or null
  bool sequential = false;  // the monsters wait for the player's animation
  bool nothing() const { return !took_turn && !animation && !sequential; }
};

ChordResult handle_current_chord(Game& g);
ChordResult handle_current_chord_gameplay(Game& g);
ChordResult handle_current_chord_lore_reading(Game& g);
ChordResult handle_current_chord_kill_screen(Game& g);

}  // namespace game

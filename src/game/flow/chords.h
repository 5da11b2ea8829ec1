#pragma once
// Interpreting the current chord by the top-level state: gameplay (the chord table), lore
// reading (a direction slides the viewer) and the kill screen (any chord leaves it).  Called
// once after every taken input event.  Main thread only.
#include <optional>
#include <vector>

#include "game/world/dureme.h"
#include "game/world/names.h"

namespace game {

struct Game;

// What reading a chord gave the turn driver.
struct ChordResult {
  bool took_turn = false;
  DuremePtr animation;      // the action's animation, not started, or null
  bool sequential = false;  // the monsters wait for the player's animation
  // False for the readings of the lore viewer and the kill screen, which run no action.
  bool from_gameplay = true;
  bool nothing() const { return !took_turn && !animation && !sequential; }
};

ChordResult chord_result(bool took_turn, DuremePtr animation, bool sequential = false);

ChordResult handle_current_chord(Game& g);
// The gameplay chord table: its clauses are tried in order and the first that matches runs.
ChordResult handle_current_chord_gameplay(Game& g);
ChordResult handle_current_chord_lore_reading(Game& g);
ChordResult handle_current_chord_kill_screen(Game& g);

// The action that the next direction would aim: the chord's newest symbol when it waits for a
// direction, or the one under a debug prefix (spawn:) that waits for its command; none
// otherwise.
std::optional<ChordSymbol> waiting_action(const std::vector<ChordSymbol>& chord);

// Marks anew the cells of the action waiting for its direction (none when nothing waits), for
// the board as it stands: after a turn that passed while the action waited (a skull, the dust
// mark's heal or teleport), its old marks would show what it no longer reaches.
void show_waiting_action_marks(Game& g);

}  // namespace game

#pragma once
// The current chord (the player's input symbols, most recent first) and the top-level state
// that decides how a chord is read.
#include <vector>

#include "game/world/names.h"

namespace game {

struct ChordState {
  std::vector<ChordSymbol> chord;  // most recent first
  TopLevelState top_level_state = TopLevelState::gameplay;
  // Gameplay's chord while another state reads input (the lore viewer is open).
  std::vector<ChordSymbol> gameplay_chord_aside;
};

bool reset_chord(ChordState& c);
void extend_chord(ChordState& c, ChordSymbol s);
void pop_chord(ChordState& c);

// Changes the top-level state.  Leaving gameplay sets its chord aside, so that the other state
// reads from an empty chord; coming back to gameplay gives it back.  An action that waited for
// its direction when the lore viewer opened waits again when it closes.
void set_top_level_state(ChordState& c, TopLevelState s);

}  // namespace game

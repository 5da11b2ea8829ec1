#pragma once
// The current chord (the player's input symbols, most recent first) and the top-level state
// that decides how a chord is read.
#include <vector>

#include "game/world/names.h"

namespace game {

struct ChordState {
  std::vector<ChordSymbol> chord;  // most recent first
  TopLevelState top_level_state = TopLevelState::gameplay;
};

bool reset_chord(ChordState& c);
void extend_chord(ChordState& c, ChordSymbol s);
void pop_chord(ChordState& c);

}  // namespace game

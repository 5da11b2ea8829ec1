#pragma once
// The current chord (the player's input symbols, most recent first) and the top-level state
// that decides how a chord is read.
#include <optional>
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

// The symbols of the actions that wait for a direction: column:, bolt:, dust:, chip:,
// entrails:, cloudy-eye:.
bool waiting_symbol_p(ChordSymbol s);
// The action that the next direction would aim: the chord's newest symbol when it waits for a
// direction, or the one under a debug prefix (spawn:) that waits for its command; none
// otherwise.
std::optional<ChordSymbol> waiting_action(const std::vector<ChordSymbol>& chord);

}  // namespace game

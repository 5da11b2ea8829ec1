/*
 * Edits the chord at its front, where the newest symbol sits, and swaps chords when gameplay is
 * left or resumed.
 */
#include "game/world/chord.h"

#include <utility>

namespace game {

bool reset_chord(ChordState& c) {
  c.chord.clear();
  return true;
}
void extend_chord(ChordState& c, ChordSymbol s) {
  c.chord.insert(c.chord.begin(), s);
}
void pop_chord(ChordState& c) {
  if (!c.chord.empty()) c.chord.erase(c.chord.begin());
}

void set_top_level_state(ChordState& c, TopLevelState s) {
  const bool was_gameplay = c.top_level_state == TopLevelState::gameplay;
  const bool is_gameplay = s == TopLevelState::gameplay;
  // A change that neither leaves nor enters gameplay matches neither test, so both chords stay
  // untouched.
  if (was_gameplay && !is_gameplay) c.gameplay_chord_aside = std::exchange(c.chord, {});
  if (!was_gameplay && is_gameplay) c.chord = std::exchange(c.gameplay_chord_aside, {});
  c.top_level_state = s;
}

}  // namespace game

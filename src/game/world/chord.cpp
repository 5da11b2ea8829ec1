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
  if (was_gameplay && !is_gameplay) c.gameplay_chord_aside = std::exchange(c.chord, {});
  if (!was_gameplay && is_gameplay) c.chord = std::exchange(c.gameplay_chord_aside, {});
  c.top_level_state = s;
}

bool waiting_symbol_p(ChordSymbol s) {
  switch (s) {
    case ChordSymbol::column:
    case ChordSymbol::bolt:
    case ChordSymbol::dust:
    case ChordSymbol::chip:
    case ChordSymbol::entrails:
    case ChordSymbol::cloudy_eye:
      return true;
    default:
      return false;
  }
}

std::optional<ChordSymbol> waiting_action(const std::vector<ChordSymbol>& chord) {
  std::size_t i = 0;
  if (i < chord.size() && chord[i] == ChordSymbol::spawn) ++i;
  if (i < chord.size() && waiting_symbol_p(chord[i])) return chord[i];
  return std::nullopt;
}

}  // namespace game

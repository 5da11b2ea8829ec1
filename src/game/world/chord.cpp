#include "game/world/chord.h"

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

}  // namespace game

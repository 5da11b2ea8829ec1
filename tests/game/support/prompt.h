#pragma once
// The aiming prompt of a game, read from its state and its entities by the tests' own rules:
// while an action waits for its direction, four hint arrows, the cells it would reach marked on
// the board, the wait button showing CANCEL and the space bar meaning cancel.
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"

namespace game_testing {

// The action the next direction would aim, as a player reads the chord: its newest symbol when
// that is column:, bolt:, dust:, chip:, entrails: or cloudy-eye:, or the one under a debug
// prefix (spawn:) that waits for its command.
std::optional<game::ChordSymbol> awaited_action(const std::vector<game::ChordSymbol>& chord);

// The whole prompt shows: four live hint arrows, the marks (a list, possibly empty), the cancel
// picture on the wait button and the space bar meaning cancel.
bool prompt_shown(game::Game& g);

// What disagrees, or "" when nothing does: the prompt shows whole or not at all; no hint arrow
// or mark lives that the game's state does not hold; and in gameplay the prompt shows exactly
// when the chord awaits a direction.
std::string prompt_disagreement(game::Game& g);

}  // namespace game_testing

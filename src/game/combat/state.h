#pragma once
// The combat area's part of a game's state.
#include <optional>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct CombatState {
  // The target highlight tiles on screen; none while nothing is marked.
  std::optional<std::vector<Entity>> highlights;
  DuremePtr and_then_player_turn;
};

}  // namespace game

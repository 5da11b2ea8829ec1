#pragma once
// The screens' part of a game's state: the HUD buttons, the direction hints, the lore viewer
// and the tutorial.
#include <optional>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct ScreenState {
  Entity column_button, wait_button, bolt_button, skull_button, dust_button, chip_button,
      entrails_button, eyeball_button, lore_button, mute_button;
  Entity turn_counter_entity;
  std::optional<std::vector<Entity>> cardinal_hints;
  bool waiting_cancel = false;
};

}  // namespace game

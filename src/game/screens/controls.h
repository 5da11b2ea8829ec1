#pragma once
// The heads-up display below the arena: item and action buttons with their counters, the
// turn counter, the wait button that turns into cancel, the direction hints, the lore button.
#include "game/world/entity_model.h"

namespace game {

struct Game;

Entity init_turn_counter_entity(Game& g, std::int64_t n = 0);
void init_column_button(Game& g);
void init_bolt_button(Game& g);
void init_wait_button(Game& g);
void init_skull_button(Game& g);
void init_dust_button(Game& g);
void init_chip_button(Game& g);
void init_entrails_button(Game& g);
void init_eyeball_button(Game& g);
void init_lore_button(Game& g);
void wait_button_to_cancel_button(Game& g);
void cancel_button_to_wait_button(Game& g);
void cue_cardinal_hints(Game& g, double x, double y);
void kill_cardinal_hints(Game& g);

}  // namespace game

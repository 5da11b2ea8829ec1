#pragma once
// The heads-up display below the arena: item and action buttons with their counters, the
// turn counter, the wait button that turns into cancel, the direction hints, the lore button.
// A button acts on a tap's release by adding its symbol to the current chord; the counters read
// the inventory whenever they are drawn.  Main thread only; the builders are called by every
// game set-up.
#include <cstdint>

#include "game/world/entity_model.h"

namespace game {

struct Game;

// Sets the turn counter to n and returns the "SURVIVED: n" text, which follows the counter at
// every turn.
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
// Shows the four direction arrows flying out from (x, y) (board cells) to the board's edges,
// replacing hints already showing, and turns the wait button into cancel.
void cue_cardinal_hints(Game& g, double x, double y);
// Removes the hints (if any) and turns cancel back into the wait button.
void kill_cardinal_hints(Game& g);

}  // namespace game

#pragma once
// Target highlights: while an item waits for a direction, the cells it would reach are marked
// in all four directions; and the dust mark's animated circle.
#include "game/world/entity_model.h"

namespace game {

struct Game;

void breakdown_highlights(Game& g);
void setup_bolt_highlights(Game& g);
void setup_dash_highlights(Game& g);
void setup_column_highlights(Game& g);
void setup_eyeball_shard_highlights(Game& g, bool eyeball_mode = false);
Entity spawn_dust_circle_x(Game& g, double x, double y);

}  // namespace game

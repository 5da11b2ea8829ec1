#pragma once
// Target highlights: while an item waits for a direction, the cells it would reach are marked
// in all four directions (a red mark where it would strike a thing); and the dust mark's
// animated circle.  Marks are plain drawn entities: they block nothing.  Main thread only.
#include "game/world/entity_model.h"

namespace game {

struct Game;

// Deletes every mark; nothing is marked afterwards.
void breakdown_highlights(Game& g);
// Each set-up does nothing while marks are shown (until breakdown_highlights), so marks are
// never doubled.  Walks start at the player's cell.
// The bolt's cells (range 6, 9 on the dust mark), stopping before a thing that blocks it.
void setup_bolt_highlights(Game& g);
// The dash's cells (4, 22 on the dust mark); the thing or wall cell it would strike in red.
void setup_dash_highlights(Game& g);
// The column's cells (1, a run of 6 on the dust mark) up to the first occupied cell.
void setup_column_highlights(Game& g);
// The nearest living thing on each line (red for a chip, blue for a cloudy eye); in eye mode
// also the player's own cell.
void setup_eyeball_shard_highlights(Game& g, bool eyeball_mode = false);
Entity spawn_dust_circle_x(Game& g, double x, double y);

}  // namespace game

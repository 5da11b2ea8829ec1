#pragma once
// The row of hearts: one outline per point of the health cap, one filled heart per point of
// health.  Hearts come from the pool, glide into their slots and are parked off the board when
// not needed; the moves start at once and never hold a turn back.
#include "game/world/entity_model.h"

namespace game {

struct Game;

Entity create_full_marker(Game& g);
Entity create_empty_marker(Game& g);
void reset_health_marker_entity(Game& g, const Entity& marker);
void init_health_markers(Game& g);
void update_full_health_markers(Game& g);
void update_empty_health_markers(Game& g);

}  // namespace game

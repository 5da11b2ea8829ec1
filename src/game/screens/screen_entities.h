#pragma once
// Simple screen entities: the direction arrows, the kill screen's full-screen button and the
// full-screen pictures of the lore viewer.
#include "assets/assets.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

Entity spawn_ui_arrow(Game& g, Direction d, double x, double y);
Entity spawn_kill_screen_button(Game& g);
Entity spawn_full_screen_entity(Game& g, const assets::ImageDescriptor& image);

}  // namespace game

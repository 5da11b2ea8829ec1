#pragma once
// Simple screen entities: the direction arrows, the kill screen's full-screen button and the
// full-screen pictures of the lore viewer.  The buttons act on a button release only, by
// extending the current chord.  Main thread only.
#include "assets/assets.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

// An arrow control on (x, y) in board cells; a tap on it extends the chord with its direction.
Entity spawn_ui_up(Game& g, double x, double y);
Entity spawn_ui_down(Game& g, double x, double y);
Entity spawn_ui_left(Game& g, double x, double y);
Entity spawn_ui_right(Game& g, double x, double y);
Entity spawn_ui_arrow(Game& g, Direction d, double x, double y);
// Covers the screen; a tap on it extends the chord (with left:), which ends the kill screen.
Entity spawn_kill_screen_button(Game& g);
// The picture over the whole screen, above everything, as a page of the lore viewer.
Entity spawn_full_screen_entity(Game& g, const assets::ImageDescriptor& image);

}  // namespace game

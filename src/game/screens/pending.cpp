// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/screens/screen_entities.h"

namespace game {
Entity spawn_ui_arrow(Game& g, Direction d, double x, double y) { throw_pending("spawn_ui_arrow"); }
Entity spawn_kill_screen_button(Game& g) { throw_pending("spawn_kill_screen_button"); }
Entity spawn_full_screen_entity(Game& g, const assets::ImageDescriptor& image) { throw_pending("spawn_full_screen_entity"); }
}  // namespace game

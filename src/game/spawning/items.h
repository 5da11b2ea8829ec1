#pragma once
// Item spawners (what dying monsters drop, heart containers, tomes) with their pickups, and
// the general builder of text entities.  An item lies on a board cell until the player steps
// on it; its pickup then runs once, drawing its amounts from the rules stream at that moment.
// Each spawner answers the item entity: a new one, or the one of its kind already on the cell,
// which now counts one more (board/items.h).  Main thread only.
#include <functional>
#include <string>

#include "assets/assets.h"
#include "core/color.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

Entity spawn_skull(Game& g, double x, double y);
Entity spawn_dust_and_chips(Game& g, double x, double y);
Entity spawn_entrails(Game& g, double x, double y);
Entity spawn_cloudy_eye(Game& g, double x, double y);
Entity spawn_heart_container_x(Game& g, double x, double y);
// A tome whose pickup finds the next page of lore book `book`.
Entity spawn_tome_x(Game& g, double x, double y, int book);
// The item spawner for an item tag (unknown raises "Match failed:"); a tome belongs to the
// book of the current turn.
Entity spawn_item_of(Game& g, ItemTag tag, double x, double y);

// An item made at once but hidden until the returned dureme starts (when it still lies there).
using ItemSpawner = std::function<Entity(Game&, double, double)>;
DuremePtr spawn_item_dureme(Game& g, const ItemSpawner& spawner, double x, double y);
// A death hook that does the same on the dying entity's board cell.
DeathHook spawn_item_death_callback(Game& g, ItemSpawner spawner);

enum class Justify { left, right, center };
struct TextOptions {
  Transform transform = game_pos_to_screen_pos_x;
  Justify justify = Justify::left;
  double offset = 0;
  core::PackedColor colour = core::White;
  const assets::FontTable* font = &assets::ascii_18_fnt;
};
// A text sprite entity; a justification outside the three raises std::invalid_argument
// "Unknown justification for text entity.".
Entity spawn_text(Game& g, double x, double y, const std::string& text, const TextOptions& o = {});

}  // namespace game

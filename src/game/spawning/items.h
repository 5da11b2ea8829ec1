#pragma once
// Item spawners (what dying monsters drop, heart containers, tomes) with their pickups, and
// the general builder of text entities.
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
Entity spawn_tome_x(Game& g, double x, double y, int book);
// The item spawner for an item tag (unknown raises "Match failed:").
Entity spawn_item_of(Game& g, ItemTag tag, double x, double y);

enum class Justify { left, right, center };
struct TextOptions {
  Transform transform = game_pos_to_screen_pos_x;
  Justify justify = Justify::left;
  double offset = 0;
  core::PackedColor colour = core::White;
  const assets::FontTable* font = &assets::ascii_18_fnt;
};
Entity spawn_text(Game& g, double x, double y, const std::string& text,
                  const TextOptions& o = {});

}  // namespace game

#pragma once
// The lore viewer: the lore button opens a book of pages that slide with swipes and arrows.
#include "game/world/entity_model.h"

namespace game {

struct Game;

void lore_slide(Game& g, Direction d);
void store_lore_indexes(Game& g);
void periodically_refresh_text(Game& g, const std::string& path, double period);

}  // namespace game

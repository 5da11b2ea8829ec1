#pragma once
// The lore viewer: the lore button opens a book of pages that slide with swipes and arrows.
#include "game/world/entity_model.h"

namespace game {

struct Game;

void lore_slide(Game& g, Direction d);
void store_lore_indexes(Game& g);
void periodically_refresh_text(Game& g, const std::string& path, double period);

// The number of books in the game's lore collection.
int lore_data_fragment_count(Game& g);
// Marks the first page of the book that is not yet found as found (and stores it); false when
// every page of the book is found already.
bool mark_next_unfound_page_found(Game& g, int fragment);

}  // namespace game

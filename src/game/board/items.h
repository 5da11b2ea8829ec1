#pragma once
// Items on the board (picked up when the player stands on them), health caps (health above the
// cap is pulled back once per turn) and sticky cells (mucus holds living things).
#include <cstdint>
#include <functional>

#include "game/world/entity_model.h"

namespace game {

struct Game;

// Items of one kind on one cell are one entity that counts them (ItemData::count), so that what
// lies on the board stays bounded (at most one entity per kind and cell) however many things die
// there; each counted item is picked up, laid and counted as one.  Tomes are never counted
// together: each opens the book it was made for.

// Runs the pickups of every item on the player's cell (each counted item's), then deletes those
// items.
void update_items_on_board(Game& g);
using ItemPredicate = std::function<bool(const Entity&, const PosRef&, const ItemData&)>;
// The items (each counted one) that satisfy the predicate.
int number_of_items_on_board(Game& g, const ItemPredicate& pred = nullptr);
Entity get_item_at(Game& g, double x, double y);
// The item of tag on cell (x, y), counting one more; null when there is none (or tag is a
// tome's), and the caller makes the item.
Entity count_one_more_item_at(Game& g, double x, double y, ItemTag tag);
// One of the items the entity counts goes: the entity with the last.
void take_one_item(const Entity& item);

double calc_health_cap_decrement(double health, double cap);
void health_capped_every(Game& g, const Entity& e, PosRef& position, double& health, double& cap);

// Mucus on a cell: sticky 3 (holds a living thing that steps on it), animated, no health.
Entity spawn_mucus_x(Game& g, double x, double y);
Entity sticky_thing_at(Game& g, double x, double y);
int stickyness_at(Game& g, double x, double y);
bool decrease_stickyness_at(Game& g, double x, double y);

}  // namespace game

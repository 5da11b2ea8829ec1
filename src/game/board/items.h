#pragma once
// Items on the board (picked up when the player stands on them), health caps (health above the
// cap is pulled back once per turn) and sticky cells (mucus holds living things).
#include <cstdint>
#include <functional>

#include "game/world/entity_model.h"

namespace game {

struct Game;

// Runs the pickups of every item on the player's cell, then deletes those items.
void update_items_on_board(Game& g);
using ItemPredicate = std::function<bool(const Entity&, const PosRef&, const ItemData&)>;
int number_of_items_on_board(Game& g, const ItemPredicate& pred = nullptr);
Entity get_item_at(Game& g, double x, double y);

double calc_health_cap_decrement(double health, double cap);
void health_capped_every(Game& g, const Entity& e, PosRef& position, double& health, double& cap);

// Mucus on a cell: sticky 3 (holds a living thing that steps on it), animated, no health.
Entity spawn_mucus_x(Game& g, double x, double y);
Entity sticky_thing_at(Game& g, double x, double y);
int stickyness_at(Game& g, double x, double y);
bool decrease_stickyness_at(Game& g, double x, double y);

}  // namespace game

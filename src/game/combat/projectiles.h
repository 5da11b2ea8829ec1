#pragma once
// The bone chip, the cloudy eye and the teleport, and the entity pool's types.
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct Game;

DuremePtr bone_chip_single_x(Game& g, const Entity& thrower, Direction d, double speed);
DuremePtr bone_chip_x(Game& g, const Entity& thrower, const std::vector<Direction>& ds,
                      double speed);
DuremePtr cloudy_eye_simple_x(Game& g, const Entity& e, Direction d, bool explode = false);
DuremePtr cloudy_eye_x(Game& g, const Entity& e, Direction d);
DuremePtr teleport_x(Game& g, const Entity& caster, const Entity& e, const Pos& destination);
// A fresh pool with the five types (absorb, empty-health, full-health, pop, tween).
void init_pool(Game& g);

}  // namespace game

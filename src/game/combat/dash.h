#pragma once
// Dashes: an entity moves in a straight line over several cells and what it meets decides the
// end (a living thing, or the board's edge).
#include <functional>
#include <optional>

#include "game/world/entity_model.h"

namespace game {

struct Game;

// The first living thing on the line within length, or the wall; stop is the cell before it.
struct Collision {
  Entity thing;  // null: the wall
  Pos stop;
  bool wall() const { return !thing; }
};
std::optional<Collision> get_thing_collided_with(Game& g, const Pos& p, Direction d,
                                                 double length);

using WallHandler = std::function<DuremePtr(Game&, const Entity&, Direction, double length,
                                            double speed, const Pos& stop)>;
using EntityHandler = std::function<DuremePtr(Game&, const Entity&, Direction, double length,
                                              double speed, const Entity& thing,
                                              const Pos& stop)>;
DuremePtr dash_wall_collision_handler_null(Game& g, const Entity& e, Direction d, double length,
                                           double speed, const Pos& stop);
DuremePtr dash_wall_collision_handler_damage(Game& g, const Entity& e, Direction d, double length,
                                             double speed, const Pos& stop);
DuremePtr dash_entity_collision_handler_null(Game& g, const Entity& e, Direction d, double length,
                                             double speed, const Entity& thing, const Pos& stop);
DuremePtr dash_entity_collision_handler_entrails(Game& g, const Entity& e, Direction d,
                                                 double length, double speed, const Entity& thing,
                                                 const Pos& stop);
DuremePtr dash_x(Game& g, const Entity& e, Direction d, double length, double speed,
                 const WallHandler& wall = dash_wall_collision_handler_null,
                 const EntityHandler& entity = dash_entity_collision_handler_null);
Pos direction_to_wall_position(Direction d, const Pos& p);
// Free cells in front of the entity (17 when nothing is within 19 cells).
double get_push_clearance(Game& g, const Entity& e, Direction d);

}  // namespace game

#pragma once
// Dashes: an entity moves in a straight line over several cells and what it meets decides the
// end (a living thing, or the board's edge).  The collision search also serves the chip, the
// cloudy eye and the push clearance.  Board cells change when a dash is built; only the glide
// waits for the dureme.  Main thread only.
#include <functional>
#include <optional>

#include "game/board/occupancy.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

// The first thing that holds a cell on the line within length (cell_holder, board/occupancy.h:
// alive, marked for deletion or at health 0), or the wall; stop is the cell before it.  The cell
// a step is going to counts as the wall.
struct Collision {
  Entity thing;  // null: the wall
  Pos stop;
  bool wall() const { return !thing; }
};
// None when the way is free for the whole length.
std::optional<Collision> get_thing_collided_with(Game& g, const Pos& p, Direction d, double length);
// Scores a thing that holds its cell on the line from (x, y) in direction d within length by
// 1 / distance (the nearest scores highest); anything else scores nothing.
LivingScore direction_to_dash_hit_predicate(Direction d, double x, double y, double length);

using WallHandler = std::function<DuremePtr(Game&, const Entity&, Direction, double length,
                                            double speed, const Pos& stop)>;
using EntityHandler = std::function<DuremePtr(Game&, const Entity&, Direction, double length,
                                              double speed, const Entity& thing, const Pos& stop)>;
DuremePtr dash_wall_collision_handler_null(Game& g, const Entity& e, Direction d, double length,
                                           double speed, const Pos& stop);
DuremePtr dash_wall_collision_handler_damage(Game& g, const Entity& e, Direction d, double length,
                                             double speed, const Pos& stop);
DuremePtr dash_entity_collision_handler_null(Game& g, const Entity& e, Direction d, double length,
                                             double speed, const Entity& thing, const Pos& stop);
// The player's dash: with room behind the thing the dasher takes its cell and pushes it one on;
// otherwise the dasher stops next to it; either way both exchange a bash-1 blow.  A thing held
// fast by a sticky cell cannot be pushed.
DuremePtr dash_entity_collision_handler_entrails(Game& g, const Entity& e, Direction d,
                                                 double length, double speed, const Entity& thing,
                                                 const Pos& stop);
// The same push-or-stop with bash-1 blows (kept for scripts).
DuremePtr dash_entity_collision_handler_undead_knight(Game& g, const Entity& e, Direction d,
                                                      double length, double speed,
                                                      const Entity& thing, const Pos& stop);
DuremePtr dash_x(Game& g, const Entity& e, Direction d, double length, double speed,
                 const WallHandler& wall = dash_wall_collision_handler_null,
                 const EntityHandler& entity = dash_entity_collision_handler_null);
// The cell just outside the board in direction d from p.
Pos direction_to_wall_position(Direction d, const Pos& p);
// Free cells in front of the entity (17 when nothing is within 19 cells).
double get_push_clearance(Game& g, const Entity& e, Direction d);

}  // namespace game

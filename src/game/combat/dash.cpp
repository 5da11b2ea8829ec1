/*
 * Moves an entity along a straight line and decides what happens where the line is blocked. dash_x
 * asks get_thing_collided_with for the first obstacle, then builds a plain glide or calls the wall
 * handler or the entity handler with the stop cell, the last one before the obstacle. The handlers
 * that push share push_or_stop, which runs the same search again from the struck thing to see how
 * much room is behind it. Moves and blows are built in statement order, and later statements read
 * the health and cells that earlier ones leave, so that order matters.
 */
#include "game/combat/dash.h"

#include <cmath>

#include "game/board/items.h"
#include "game/board/movement.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

// Alive and standing on a sticky cell: a move would be refused.
bool held_fast_p(Game& g, const Entity& e) {
  if (!alive_p(e)) return false;
  const Pos at = get_board_position_copy(e);
  return stickyness_at(g, at.x, at.y) > 0;
}

// Follows blows made with defer_death, whose deaths are left to the caller. The component test
// comes first, so health_zero_p is asked only about things that have health.
DuremePtr death_if_health_zero(Game& g, const Entity& e) {
  if (ecs::entity_has_component_p(e, c_health) && health_zero_p(e)) return die_x(g, e);
  return trivial_dureme(g);
}

// Push-or-stop with bash-1 blows: the entrails dash's collision.
DuremePtr push_or_stop(Game& g, const Entity& e, Direction d, double speed, const Entity& thing,
                       const Pos& stop) {
  const CombatData blow = make_combat_data_x(0.0, 1.0, 0.0);
  AttackOptions options;
  options.ersatz_attack = blow;
  options.defer_death = true;
  const double run = pos_distance(get_board_position_copy(e), stop);
  // A held thing has no room whatever lies behind it, so it takes the same branch as a thing with
  // its back to the wall.
  const double room = held_fast_p(g, thing) ? 0.0 : get_push_clearance(g, thing, d);
  if (room < 1.0) {
    // With the dasher at x = 2 and the thing at x = 5, stop is 4 and run is 2, so the glide lasts
    // 2 / speed. Both blows are built before either death check, so the checks see the health left
    // by both.
    DuremePtr move = move_pos_x(g, e, run / speed, stop);
    DuremePtr a1 = attack_x(g, e, thing, options);
    DuremePtr a2 = attack_x(g, thing, e, options);
    DuremePtr dasher_death = death_if_health_zero(g, e);
    DuremePtr thing_death = death_if_health_zero(g, thing);
    return sequentially(g, {move, in_parallel(g, {a1, a2, dasher_death, thing_death})});
  }
  // The dasher goes one past stop, onto the thing's own cell: run 2 becomes a glide of 3 cells.
  DuremePtr move = move_pos_x(g, e, (run + 1.0) / speed, offset_position(stop, d, 1.0));
  DuremePtr a1 = attack_x(g, e, thing, options);
  // A thing that the first blow killed does not strike back.
  DuremePtr a2 = alive_p(thing) ? attack_x(g, thing, e, options) : trivial_dureme(g);
  DuremePtr dasher_death = death_if_health_zero(g, e);
  // Looked at only after the blows: a thing at health 0 dies where it is, and one that still has
  // health is pushed.
  DuremePtr outcome;
  if (health_zero_p(thing)) {
    outcome = die_x(g, thing);
  } else {
    const Pos at = get_board_position_copy(thing);
    outcome = move_pos_x(g, thing, 1.0 / speed, offset_position(at, d, 1.0));
  }
  return sequentially(g, {move, in_parallel(g, {a1, a2, dasher_death, outcome})});
}

// 1 / distance for a cell on the line from (x, y) in direction d within length; none otherwise.
std::optional<double> line_score(Direction d, double x, double y, double length, const Pos& b) {
  if (pos_diff_to_direction({x, y}, b) != d) return std::nullopt;  // not ahead on the line
  const double dist = std::fabs(distance(b.x, b.y, x, y));
  // A cell exactly length away still counts. Cells 2 and 5 away score 0.5 and 0.2, so the nearer
  // one wins.
  if (dist > length) return std::nullopt;
  return 1.0 / dist;
}

}  // namespace

LivingScore direction_to_dash_hit_predicate(Direction d, double x, double y, double length) {
  return [d, x, y, length](const Entity& e, const PosRef& b, double) -> std::optional<double> {
    if (!holds_cell_p(e)) return std::nullopt;
    return line_score(d, x, y, length, *b);
  };
}

// Up and left end at -1, down and right at board_size, so one step back from the result is the
// edge cell itself.
Pos direction_to_wall_position(Direction d, const Pos& p) {
  switch (d) {
    case Direction::up:
      return {p.x, -1.0};
    case Direction::down:
      return {p.x, static_cast<double>(board_size)};
    case Direction::left:
      return {-1.0, p.y};
    case Direction::right:
      return {static_cast<double>(board_size), p.y};
  }
  return p;
}

std::optional<Collision> get_thing_collided_with(Game& g, const Pos& p, Direction d,
                                                 double length) {
  Entity t = best_living_thing_satisfying(g, direction_to_dash_hit_predicate(d, p.x, p.y, length));
  // The cell a step is going to stops the way as the board's edge does (its entity, still on
  // the cell it leaves, is not what the mover meets there).
  if (const auto& step = g.board.arriving) {
    const std::optional<double> s = line_score(d, p.x, p.y, length, step->cell);
    // The step's cell wins only when it is strictly nearer; at equal distance the thing itself is
    // reported.
    if (s && (!t || *s > *line_score(d, p.x, p.y, length, get_board_position_copy(t))))
      return Collision{nullptr, offset_position(step->cell, reverse_direction(d), 1.0)};
  }
  if (t) {
    const Pos b = get_board_position_copy(t);
    return Collision{t, offset_position(b, reverse_direction(d), 1.0)};
  }
  const Pos w = direction_to_wall_position(d, p);
  // From x = 3 going left the wall is at -1, 4 away: a length of 3 ends freely on cell 0, while a
  // length of 4 is a collision with stop 0.
  if (length < distance(p.x, p.y, w.x, w.y)) return std::nullopt;
  return Collision{nullptr, offset_position(w, reverse_direction(d), 1.0)};
}

DuremePtr dash_x(Game& g, const Entity& e, Direction d, double length, double speed,
                 const WallHandler& wall, const EntityHandler& entity) {
  const Pos b = get_board_position_copy(e);
  const std::optional<Collision> r = get_thing_collided_with(g, b, d, length);
  if (!r) return move_pos_x(g, e, length / speed, offset_position(b, d, length));
  if (r->wall()) return wall(g, e, d, length, speed, r->stop);
  return entity(g, e, d, length, speed, r->thing, r->stop);
}

// Counts from the entity's own cell to the stop cell: at x = 5 facing right with a thing at x = 8,
// stop is 7 and the clearance 2; a direct neighbour gives 0.
double get_push_clearance(Game& g, const Entity& e, Direction d) {
  const Pos b = get_board_position_copy(e);
  const std::optional<Collision> r = get_thing_collided_with(g, b, d, 19.0);
  if (!r) return 17.0;
  return pos_distance(b, r->stop);
}

// The time comes from the distance really covered, not from the dash's length, so an early stop
// does not slow the glide.
DuremePtr dash_wall_collision_handler_null(Game& g, const Entity& e, Direction, double,
                                           double speed, const Pos& stop) {
  return move_pos_x(g, e, pos_distance(get_board_position_copy(e), stop) / speed, stop);
}

DuremePtr dash_wall_collision_handler_damage(Game& g, const Entity& e, Direction, double,
                                             double speed, const Pos& stop) {
  DuremePtr move = move_pos_x(g, e, pos_distance(get_board_position_copy(e), stop) / speed, stop);
  AttackOptions options;
  options.ersatz_attack = make_combat_data_x(0.0, 2.0, 0.0);
  options.defer_death = e == g.the_player;  // the turn plays the player's death
  // The entity is both attacker and target. The blow is struck even when it already stands at the
  // wall and the glide covers no distance.
  DuremePtr hit = attack_x(g, e, e, options);
  return sequentially(g, {move, hit});
}

DuremePtr dash_entity_collision_handler_null(Game& g, const Entity& e, Direction, double,
                                             double speed, const Entity&, const Pos& stop) {
  return move_pos_x(g, e, pos_distance(get_board_position_copy(e), stop) / speed, stop);
}

DuremePtr dash_entity_collision_handler_entrails(Game& g, const Entity& e, Direction d, double,
                                                 double speed, const Entity& thing,
                                                 const Pos& stop) {
  return push_or_stop(g, e, d, speed, thing, stop);
}

DuremePtr dash_entity_collision_handler_undead_knight(Game& g, const Entity& e, Direction d, double,
                                                      double speed, const Entity& thing,
                                                      const Pos& stop) {
  return push_or_stop(g, e, d, speed, thing, stop);
}

}  // namespace game

/*
 * Drives a column that stands still until the player is the nearest living thing on one of its
 * four straight lines. It then remembers the direction and hops, and the next time it acts it
 * dashes that way. The two collision handlers build what follows a dash that hits a wall or a
 * living thing.
 */
#include "game/monsters/evil_column.h"

#include <array>

#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/walk.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

// A full charge of 20 cells at 0.025 cells per ms lasts 800 ms.
constexpr double charge_length = 20;
constexpr double charge_speed = 0.025;  // cells per ms

// The nearest living thing on each of the four lines from p (up, down, left, right; the first in
// the living things' order of equally near ones), as the dash's collision search finds it (a
// body not alive any more hides nothing), read in one walk.
std::array<Entity, 4> nearest_on_lines(Game& g, const Pos& p) {
  std::array<Entity, 4> nearest;
  // Storing the inverse lets 0 mean nothing found: a thing 2 cells away scores 0.5 and beats one 5
  // away at 0.2. The strict comparison below keeps the first of equals.
  std::array<double, 4> best{};  // 1 / distance; 0: none yet
  for_each_living_position(g, [&](const Entity& e, const Pos& b) {
    if (!alive_p(e)) return;
    int line = -1;
    double d = 0;
    if (b.x == p.x && b.y < p.y) line = 0, d = p.y - b.y;
    if (b.x == p.x && b.y > p.y) line = 1, d = b.y - p.y;
    if (b.y == p.y && b.x < p.x) line = 2, d = p.x - b.x;
    if (b.y == p.y && b.x > p.x) line = 3, d = b.x - p.x;
    // A body on p's own cell or off all four lines leaves line at -1.
    if (line < 0 || d > charge_length) return;
    const auto i = static_cast<std::size_t>(line);
    if (1.0 / d > best[i]) {
      best[i] = 1.0 / d;
      nearest[i] = e;
    }
  });
  return nearest;
}

}  // namespace

DuremePtr evil_column_wall_collision_handler_damage(Game& g, const Entity& column, Direction,
                                                    double, double speed, const Pos& stop) {
  // Distance over speed gives the slide's time: 5 cells at 0.025 take 200 ms.
  const double d = pos_distance(get_board_position_copy(column), stop);
  DuremePtr slide = move_pos_x(g, column, d / speed, stop);
  AttackOptions bash1;
  bash1.ersatz_attack = make_combat_data_x(0, 1, 0);
  DuremePtr blow = attack_x(g, column, column, bash1);
  return sequentially(g, {slide, blow});
}

DuremePtr evil_column_dash_entity_collision_handler(Game& g, const Entity& column, Direction dir,
                                                    double, double speed, const Entity& thing,
                                                    const Pos& stop) {
  const double d = pos_distance(get_board_position_copy(column), stop);
  DuremePtr slide = move_x(g, column, d / speed, stop.x, stop.y);
  DuremePtr shaken = shake_x(g, column);
  AttackOptions bash4;
  bash4.ersatz_attack = make_combat_data_x(0, 4, 0);
  // Death is deferred because this handler settles it below: a survivor is sent dashing on in the
  // same direction, a dead thing gets its die_x only after the slide and blow. The alive_p test
  // therefore has to stay after the attack_x call.
  bash4.defer_death = true;
  DuremePtr blow = attack_x(g, column, thing, bash4);
  DuremePtr first = in_parallel(g, {slide, shaken, blow});
  DuremePtr outcome = alive_p(thing) ? dash_x(g, thing, dir, charge_length, charge_speed,
                                              dash_wall_collision_handler_damage,
                                              dash_entity_collision_handler_entrails)
                                     : die_x(g, thing);
  DuremePtr own = dead_p(column) ? die_x(g, column) : trivial_dureme(g);
  return sequentially(g, {first, outcome, own});
}

EvilColumn::EvilColumn(Game& g, Entity entity, const EvilColumnOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, o.speed, o.state) {}

Pos EvilColumn::get_target_position() {
  return get_my_position();
}

DuremePtr EvilColumn::act_arrived() {
  if (const std::optional<Direction> line = get_state()) {
    // Cleared before the dash, so the next action looks for the player afresh. The dash keeps the
    // remembered direction even if the player has left that line.
    set_state(std::nullopt);
    return dash_x(g_, entity_, *line, charge_length, charge_speed,
                  evil_column_wall_collision_handler_damage,
                  evil_column_dash_entity_collision_handler);
  }
  const std::array<Entity, 4> seen = nearest_on_lines(g_, get_my_position());
  for (std::size_t i = 0; i < 4; ++i)
    if (seen[i] && seen[i] == g_.the_player) {
      // The index is shared with nearest_on_lines, so its order of up, down, left, right must
      // match all_directions.
      set_state(all_directions[i]);
      return hop_x(g_, entity_);
    }
  return trivial_dureme(g_);
}

}  // namespace game

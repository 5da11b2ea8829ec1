#include "game/monsters/evil_column.h"

#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

constexpr double charge_length = 20;
constexpr double charge_speed = 0.025;  // cells per ms

}  // namespace

DuremePtr evil_column_wall_collision_handler_damage(Game& g, const Entity& column, Direction,
                                                    double, double speed, const Pos& stop) {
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
    set_state(std::nullopt);
    return dash_x(g_, entity_, *line, charge_length, charge_speed,
                  evil_column_wall_collision_handler_damage,
                  evil_column_dash_entity_collision_handler);
  }
  const Pos me = get_my_position();
  for (const Direction d : all_directions) {
    const auto seen = get_thing_collided_with(g_, me, d, charge_length);
    if (seen && seen->thing && seen->thing == g_.the_player) {
      set_state(d);
      return hop_x(g_, entity_);
    }
  }
  return trivial_dureme(g_);
}

}  // namespace game

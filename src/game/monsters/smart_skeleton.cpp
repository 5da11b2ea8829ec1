/*
 * Runs each step as a cascade of attempts. act clears the turn's state and loops act_once, which
 * starts with act_once_default; an attempt that finds no path or meets a creature hands over to
 * the next one through with_state. The state set there is what get_grid and get_next_position
 * read, so the same stepping code plans differently in each attempt.
 */
#include "game/monsters/smart_skeleton.h"

#include <stdexcept>

#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/walk.h"
#include "game/world/body.h"

namespace game {

SmartSkeleton::SmartSkeleton(Game& g, Entity entity, const SmartSkeletonOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, o.speed, o.state) {}

DuremePtr SmartSkeleton::act() {
  reset();
  return step_loop([this] { return act_once(); });
}

void SmartSkeleton::reset() {
  set_path_cache(std::nullopt);
  ecs::grid_reset(g_.monsters.pathfinding_grid);
  set_turn(0);
}

DuremePtr SmartSkeleton::act_entity(const Entity& thing) {
  return attack_x(g_, entity_, thing);
}

ecs::Grid& SmartSkeleton::get_grid_desperate() {
  return get_empty_grid(g_);
}

ecs::Grid& SmartSkeleton::get_grid_blocked() {
  return grid_forbidding(g_, [](const Entity&) { return true; });
}

ecs::Grid& SmartSkeleton::get_grid() {
  switch (get_state()) {
    case SkeletonState::normal:
      return PlainMonster::get_grid();
    case SkeletonState::blocked:
      return get_grid_blocked();
    case SkeletonState::desperate:
      return get_grid_desperate();
    case SkeletonState::give_up:
      break;
  }
  // The give-up step never searches.
  throw std::logic_error("A smart skeleton has no grid in state give-up:.");
}

std::optional<Pos> SmartSkeleton::get_next_position() {
  if (get_state() != SkeletonState::desperate) {
    // The grid depends on the state, so a path cached by the previous attempt must not be followed
    // in this one.
    init_path_cache();
    return FastMonster::get_next_position();
  }
  const Pos t = get_target_position();
  const Pos m = get_my_position();
  // From (2, 5) to a target at (4, 3) the steps are (3, 5), (4, 5), (4, 4), (4, 3); on the target
  // itself the result is its own cell, which counts as arrival.
  if (m.x < t.x) return make_pos_x(m.x + 1, m.y);
  if (m.x > t.x) return make_pos_x(m.x - 1, m.y);
  if (t.y > m.y) return make_pos_x(m.x, m.y + 1);
  if (t.y < m.y) return make_pos_x(m.x, m.y - 1);
  return t;
}

DuremePtr SmartSkeleton::act_once_or_fallback(SkeletonState fallback_state,
                                              const std::function<DuremePtr()>& fallback) {
  const std::optional<Pos> next = get_next_position();
  if (!next) return with_state(fallback_state, fallback);
  if (pos_eq(*next, get_my_position())) return act_arrived();
  const Occupant o = living_thing_at_pos(g_, *next);
  if (o.out_of_bounds()) return act_out_of_bounds();
  if (o.none()) return act_none(*next);
  // Tested before the state, so a player in the next cell goes to act_player in any attempt and
  // never causes a fallback.
  if (player_p(o.entity)) return act_player(o.entity);
  if (get_state() == SkeletonState::desperate) return act_entity(o.entity);
  return with_state(fallback_state, fallback);
}

DuremePtr SmartSkeleton::act_once_default() {
  return act_once_or_fallback(SkeletonState::blocked, [this] { return act_once_blocked(); });
}

DuremePtr SmartSkeleton::act_once_blocked() {
  return act_once_or_fallback(SkeletonState::desperate, [this] { return act_once_desperate(); });
}

DuremePtr SmartSkeleton::act_once_desperate() {
  return act_once_or_fallback(SkeletonState::give_up, [this] { return trivial_dureme(g_); });
}

DuremePtr SmartSkeleton::act_once() {
  return act_once_default();
}

}  // namespace game

/*
 * Reads and writes the position records of entities and works out where tweens start and end.
 * Setters change the existing record in place, so whoever holds the same PosRef sees the new
 * values; the plain getters return that shared record and the copy variants a separate value.
 */
#include "game/world/positions.h"

#include <algorithm>

namespace game {

void set_position_pair(const Entity& e, double x, double y) {
  pos_set(*ecs::entity_component(e, c_position), x, y);
}
void set_position(const Entity& e, double x, double y) {
  set_position_pair(e, x, y);
}
void set_position(const Entity& e, const Pos& p) {
  set_position_pair(e, p.x, p.y);
}
const PosRef& get_position(const Entity& e) {
  return ecs::entity_component(e, c_position);
}
Pos get_position_copy(const Entity& e) {
  return *get_position(e);
}
void set_offset_position_pair(const Entity& e, double x, double y) {
  pos_set(*ecs::entity_component(e, c_offset_position), x, y);
}
void set_offset_position(const Entity& e, const Pos& p) {
  set_offset_position_pair(e, p.x, p.y);
}
const PosRef& get_offset_position(const Entity& e) {
  return ecs::entity_component(e, c_offset_position);
}
Pos get_offset_position_copy(const Entity& e) {
  return *get_offset_position(e);
}
void set_board_position_pair(const Entity& e, double x, double y) {
  pos_set(*ecs::entity_component(e, c_board_position), x, y);
}
void set_board_position(const Entity& e, const Pos& p) {
  set_board_position_pair(e, p.x, p.y);
}
const PosRef& get_board_position(const Entity& e) {
  return ecs::entity_component(e, c_board_position);
}
Pos get_board_position_copy(const Entity& e) {
  return *get_board_position(e);
}

// An offset that is already there keeps its values; x and y matter only when the component is
// added.
const PosRef& ensure_offset_position(const Entity& e, double x, double y) {
  if (!ecs::entity_has_component_p(e, c_offset_position))
    ecs::add_component(e, c_offset_position, x, y);
  return get_offset_position(e);
}

void set_sprite(const Entity& e, Sprite s) {
  ecs::entity_component_set(e, c_sprite, std::move(s));
}

// The facing component is read only when a sprite exists, so an entity with a sprite needs both.
void face_left(const Entity& e) {
  if (ecs::entity_has_component_p(e, c_sprite))
    set_sprite(e, ecs::entity_component(e, c_facing).left);
}
void face_right(const Entity& e) {
  if (ecs::entity_has_component_p(e, c_sprite))
    set_sprite(e, ecs::entity_component(e, c_facing).right);
}

// An entity end is looked up anew at each call, so a tween can follow a moving target.
Pos resolve_tween_end(const TweenEnd& end) {
  if (const auto* p = std::get_if<Pos>(&end)) return *p;
  if (const auto* e = std::get_if<Entity>(&end)) return get_position_copy(*e);
  return std::get<std::function<Pos()>>(end)();
}

Pos ensure_clean_position(const TweenEnd& end) {
  return resolve_tween_end(end);
}
Pos ensure_position_tween_from(const Tween& tw) {
  return resolve_tween_end(tw.from);
}
Pos ensure_position_tween_to(const Tween& tw) {
  return resolve_tween_end(tw.to);
}

// A tween started at 1000 with duration 200 gives 0.25 at 1050, and at 1300 the raw 1.5 is capped
// to 1. A time before the start gives a negative fraction.
double tween_endured(const Tween& tw, double now_ms) {
  if (!tw.start_time) return 0.0;
  // Avoids dividing by zero: a started tween without length is complete at once.
  if (tw.duration <= 0.0) return 1.0;
  return std::min((now_ms - *tw.start_time) / tw.duration, 1.0);
}

bool entity_tweening_p(const Entity& e) {
  return ecs::entity_has_component_p(e, c_tween);
}
const PosRef& entity_tween_position(const Entity& e) {
  return ecs::entity_component(e, c_tween).position;
}

}  // namespace game

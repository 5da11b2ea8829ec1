#pragma once
// Reading and writing an entity's position components, its facing, and resolving a tween's
// moving endpoints.  The component errors of the engine apply when a component is missing.
#include "game/world/entity_model.h"

namespace game {

void set_position_pair(const Entity& e, double x, double y);
void set_position(const Entity& e, double x, double y);
void set_position(const Entity& e, const Pos& p);  // copies; the record is not shared
const PosRef& get_position(const Entity& e);
Pos get_position_copy(const Entity& e);
void set_offset_position_pair(const Entity& e, double x, double y);
void set_offset_position(const Entity& e, const Pos& p);
const PosRef& get_offset_position(const Entity& e);
Pos get_offset_position_copy(const Entity& e);
void set_board_position_pair(const Entity& e, double x, double y);
void set_board_position(const Entity& e, const Pos& p);
const PosRef& get_board_position(const Entity& e);
Pos get_board_position_copy(const Entity& e);
// Adds an offset position (x, y) unless there is one; returns the entity's offset record.
const PosRef& ensure_offset_position(const Entity& e, double x, double y);
void set_sprite(const Entity& e, Sprite s);
// Shows the facing's left (right) sprite; an entity without a sprite is left alone.
void face_left(const Entity& e);
void face_right(const Entity& e);

// The position a tween end stands for now (a copy: the entity's current position, the
// position itself, or the procedure's result).
Pos resolve_tween_end(const TweenEnd& end);
Pos ensure_clean_position(const TweenEnd& end);
Pos ensure_position_tween_from(const Tween& tw);
Pos ensure_position_tween_to(const Tween& tw);
// The elapsed fraction of a started tween, at most 1.
double tween_endured(const Tween& tw, double now_ms);
bool entity_tweening_p(const Entity& e);
const PosRef& entity_tween_position(const Entity& e);

}  // namespace game

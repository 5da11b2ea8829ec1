#pragma once
// Drawing: every entity with a sprite and a position is drawn once per frame through the
// game's canvas, ordered by the y of its position plus its c-offset (larger drawn later, on top;
// equal keys: the entity that entered the system first on top).  Texts are placed on whole
// units (ties to even); every sprite leaves the current colour as it found it; a sprite whose
// position or size is not a finite number is skipped and logged once.  Also the
// sprite-changing systems: health-indexed sprites, frame cycles and rotation.  Main thread only.
#include "game/world/entity_model.h"

namespace game {

struct Game;

void draw_sprite(Game& g, double x, double y, const Sprite& s);
void draw_normal_sprite(Game& g, double x, double y, const Picture& p);
void drawn_sprites_every(Game& g, const Entity& e, Sprite& s, PosRef& position);
void drawn_sprites_post(Game& g);

// A dureme whose start shows the entity's health on its sprite (when it has a health map).
DuremePtr show_damage(Game& g, const Entity& e);
void shows_damage_every(Game& g, const Entity& e, double& health, Sprite& s, HealthMapData& map);
void simply_animated_every(Game& g, const Entity& e, Sprite& s, AnimationCycle& cycle);
void rotating_every(Game& g, const Entity& e, Sprite& s, RotationData& r);

// (Re)creates the floor entity.
void init_floor(Game& g);

}  // namespace game

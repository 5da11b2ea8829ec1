#pragma once
// Hops (a parabola up and down) and shakes (random jitter): animations of where an entity is
// drawn, never of its position.  Each runs on a carrier entity of its own and changes the
// entity's offset position, which the offset system clears every frame.  Both are duremes,
// returned not started (the *_now_x forms start them).
#include "game/world/entity_model.h"

namespace game {

struct Game;

HopPtr hop_x(Game& g, const Entity& e, double h = 0.5, double duration = 200.0);
HopPtr hop_now_x(Game& g, const Entity& e, double h = 0.5, double duration = 200.0);
ShakePtr shake_x(Game& g, const Entity& e, double duration = 200.0, double magnitude = 0.5);
ShakePtr shake_now_x(Game& g, const Entity& e, double duration = 200.0, double magnitude = 0.5);

double hop_arc(double t, double max_y);
double random_zero_centered(Game& g, double m);  // the cosmetic stream
// One frame of the animation (dt: the frame's clamped length); false while not started.  A
// step that reaches the duration ends the hop or shake.
bool hop_step(Game& g, const HopPtr& hop);
bool shake_step(Game& g, const ShakePtr& shake);
// The hopping and shaking systems' hooks.
void hopping_pre(Game& g);
void hopping_every(Game& g, const Entity& carrier, HopPtr& hop);
void hopping_post(Game& g);
void shaking_pre(Game& g);
void shaking_every(Game& g, const Entity& carrier, ShakePtr& shake);
void shaking_post(Game& g);

}  // namespace game

#pragma once
// Moves: the entity's board cell changes at once and its drawn position glides to the target
// over the given milliseconds (cubic ease-in), carried by a pooled tween entity.  A living
// entity on a sticky cell does not move: it shakes and shows "STUCK!".  Every procedure returns
// the move's dureme, not started.
#include <optional>

#include "game/world/entity_model.h"

namespace game {

struct Game;

DuremePtr move_x(Game& g, const Entity& e, double duration, double x, double y);
DuremePtr move_pos_x(Game& g, const Entity& e, double duration, const Pos& p);
DuremePtr move_pos_regardless_of_stickyness_x(Game& g, const Entity& e, double duration,
                                              const Pos& p);
DuremePtr move_regardless_of_stickyness_x(Game& g, const Entity& e, double duration,
                                          const TweenEnd& target);
DuremePtr move_x_pos_case(Game& g, const Entity& e, double duration, const TweenEnd& target,
                          std::optional<Pos> from = std::nullopt);
// The target is the entity's apparent position plus offset, taken when the move starts.
DuremePtr move_relative_pos_x(Game& g, const Entity& e, double duration, const Pos& offset);

// The same move with a sideways swirl on the way (it still arrives exactly at the target).
DuremePtr spiral_move_x(Game& g, const Entity& e, double duration, const Pos& target);

double interp(double a, double b, double t);
Pos& interp_pos(Pos& position, const Pos& from, const Pos& to, double t);
// The straight interpolation plus a sideways offset that is 0 at t = 0 and at t = 1.
Pos& interp_pos_spiral(Pos& position, const Pos& from, const Pos& to, double t);

// The tween pool type and the tweening system's hooks.
Entity make_tween_entity(Game& g);
struct TweenArgs {
  PosRef position;
  TweenEnd from, to;
  double duration = 0.0;
  DuremePtr dureme;
  bool spiral_p = false;
};
void reinit_tween(Game& g, const Entity& e, const TweenArgs& args);
void deinit_tween(Game& g, const Entity& e);
void tweening_pre(Game& g);
void tweening_every(Game& g, const Entity& e, Tween& tw);

}  // namespace game

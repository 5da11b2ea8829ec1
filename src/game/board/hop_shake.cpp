/*
 * Animates where entities are drawn by adding small displacements to their offset positions. The
 * factories put a hop or shake on a new carrier entity and hand back the component, which does
 * nothing until it is started. Each frame the pre hook empties a list on the board, the every hook
 * advances one animation and notes its carrier once it has ended, and the post hook strips the
 * component from the noted carriers. Removal waits for the post hook so that a system's members do
 * not change while it is being walked.
 */
#include "game/board/hop_shake.h"

#include <algorithm>

#include "game/game.h"
#include "game/world/positions.h"

namespace game {

HopPtr hop_x(Game&, const Entity& e, double h, double duration) {
  const PosRef& offset = ensure_offset_position(e, 0.0, 0.0);
  // The carrier lives in the hopping system until the hop has ended.
  const Entity carrier = ecs::entity({with(c_hop, offset, h, duration)});
  return ecs::entity_component(carrier, c_hop);
}

HopPtr hop_now_x(Game& g, const Entity& e, double h, double duration) {
  HopPtr hop = hop_x(g, e, h, duration);
  start_x(hop);
  return hop;
}

ShakePtr shake_x(Game&, const Entity& e, double duration, double magnitude) {
  const PosRef& offset = ensure_offset_position(e, 0.0, 0.0);
  const Entity carrier = ecs::entity({with(c_shake, offset, duration, magnitude)});
  return ecs::entity_component(carrier, c_shake);
}

ShakePtr shake_now_x(Game& g, const Entity& e, double duration, double magnitude) {
  ShakePtr shake = shake_x(g, e, duration, magnitude);
  start_x(shake);
  return shake;
}

// The parabola is 0 at t = 0 and t = 1 and reaches -max_y halfway: with max_y 0.5, t = 0.5 gives
// -4 * 0.5 * 0.25 = -0.5.
double hop_arc(double t, double max_y) {
  return -4.0 * max_y * (t - t * t);
}

// Shifts the draw by half the range: with m = 0.5, a draw of 0 gives -0.25 and a draw of 0.5 gives
// 0.
double random_zero_centered(Game& g, double m) {
  return g.cosmetic.random_real() * m - m / 2.0;
}

namespace {
// The elapsed fraction; a hop without duration is over at once.
double fraction(double age, double duration) {
  return duration > 0.0 ? age / duration : 1.0;
}
}  // namespace

bool hop_step(Game& g, const HopPtr& hop) {
  if (!hop->age) return false;
  // The age is held at the duration so that the last step lands exactly on t = 1, where the arc is
  // 0: age 190 plus a 16 ms frame counts as 200, not 206.
  const double age = std::min(*hop->age + g.dt, hop->duration);
  hop->age = age;
  hop->y = hop_arc(fraction(age, hop->duration), hop->max_y);
  // Added, not assigned, so that several hops and shakes on one entity sum within a frame.
  if (hop->what) hop->what->y += hop->y;
  if (age >= hop->duration) end_x(hop);
  return true;
}

bool shake_step(Game& g, const ShakePtr& shake) {
  if (!shake->age) return false;
  const double age = std::min(*shake->age + g.dt, shake->duration);
  shake->age = age;
  // Both axes are drawn afresh each frame, so the jitter has no path and the last step can still
  // be off centre; the entity is back in place once its offset is cleared.
  shake->pos.x = random_zero_centered(g, shake->magnitude);
  shake->pos.y = random_zero_centered(g, shake->magnitude);
  if (shake->what) {
    shake->what->x += shake->pos.x;
    shake->what->y += shake->pos.y;
  }
  if (shake->duration <= age) end_x(shake);
  return true;
}

void hopping_pre(Game& g) {
  g.board.hop_to_delete.clear();
}

void hopping_every(Game& g, const Entity& carrier, HopPtr& hop) {
  const HopPtr h = hop;  // the step's end hooks may change the carrier
  hop_step(g, h);
  if (h->ended) g.board.hop_to_delete.insert(g.board.hop_to_delete.begin(), carrier);
}

void hopping_post(Game& g) {
  const std::vector<Entity> done = std::move(g.board.hop_to_delete);
  g.board.hop_to_delete.clear();
  // The component is looked for again because a carrier may have lost it since it was noted.
  for (const Entity& carrier : done)
    if (ecs::entity_has_component_p(carrier, c_hop)) ecs::remove_component(carrier, c_hop);
}

void shaking_pre(Game& g) {
  g.board.remove_shake_list.clear();
}

void shaking_every(Game& g, const Entity& carrier, ShakePtr& shake) {
  const ShakePtr s = shake;
  shake_step(g, s);
  if (s->ended) g.board.remove_shake_list.insert(g.board.remove_shake_list.begin(), carrier);
}

void shaking_post(Game& g) {
  const std::vector<Entity> done = std::move(g.board.remove_shake_list);
  g.board.remove_shake_list.clear();
  for (const Entity& carrier : done)
    if (ecs::entity_has_component_p(carrier, c_shake)) ecs::remove_component(carrier, c_shake);
}

}  // namespace game

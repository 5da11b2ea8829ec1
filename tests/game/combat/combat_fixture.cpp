/*
 * Builds the entities the combat tests use and drives the game clock for them. Players and columns
 * start as plain creatures and get further components on top. step draws one frame, run_for
 * repeats it for a given time and play repeats it until a dureme has ended.
 */
#include "game/combat/combat_fixture.h"

#include "assets/images.h"
#include "game/combat/highlights.h"
#include "game/combat/projectiles.h"
#include "game/world/positions.h"

namespace game_testing {

using namespace game;

CombatTest::CombatTest() {
  init_pool(g());
  frame();  // the first frame only starts the clock
}

// Both positions start equal. They part later: the board position changes as soon as a move is
// decided, while c-position follows the animation, which is why cell and drawn are separate.
Entity CombatTest::creature(double x, double y, double health, CombatData attack,
                            CombatData defense) {
  return ecs::entity({with(c_sprite, Sprite(sprite_x(assets::morsin_skeleton_img))),
                      with(c_position, x, y), with(c_board_position, x, y),
                      with(c_transform, &game_pos_to_screen_pos_x), with(c_health, health),
                      with(c_attack, attack), with(c_defense, defense)});
}

Entity CombatTest::player(double x, double y, double health) {
  Entity p = creature(x, y, health, make_combat_data_x(1.0), {});
  ecs::add_component(p, t_player);
  ecs::add_component(p, t_health_absorbing);
  ecs::add_component(p, t_impassable);
  // A second call makes another entity and points the_player at it; the earlier one stays on the
  // board.
  g().the_player = p;
  return p;
}

Entity CombatTest::column(double x, double y, double health) {
  Entity c = creature(x, y, health, {}, make_combat_data_x(0.0, 0.0, 0.75));
  set_sprite(c, sprite_x(assets::morsin_columnNew_img));
  ecs::add_component(c, t_impassable);
  ecs::add_component(c, t_blocking);
  ecs::add_component(c, t_column);
  ecs::add_component(c, c_valence, 1.0);
  return c;
}

void CombatTest::dust_mark(double x, double y) {
  g().board.dust_mark = spawn_dust_circle_x(g(), x, y);
}

void CombatTest::on_death(const Entity& e, std::string name) {
  ecs::add_component(e, c_death_hook, std::vector<DeathHook>{[this, name](const Entity&) {
                       deaths.push_back(name);
                       // An empty dureme means that the hook adds nothing to play.
                       return DuremePtr();
                     }});
}

void CombatTest::step(double ms) {
  canvas.calls.clear();
  frame(ms);
}

void CombatTest::run_for(double total, double ms) {
  // The end is fixed beforehand and only whole frames are run, so the clock can overshoot by less
  // than one: 100 ms in frames of 16 takes 7 frames, or 112 ms.
  const double until = g().now_ms + total;
  while (g().now_ms < until) step(ms);
}

// A dureme that ends on starting gives 0. Reaching the limit is not reported as a failure; the
// caller notices it by comparing the returned time with an upper bound.
double CombatTest::play(const DuremePtr& d, double limit) {
  const double t0 = g().now_ms;
  start_x(d);
  while (!d->ended && g().now_ms - t0 < limit) step(10.0);
  return g().now_ms - t0;
}

double CombatTest::now() const {
  return game->now_ms;
}

Pos CombatTest::cell(const Entity& e) {
  return get_board_position_copy(e);
}

Pos CombatTest::drawn(const Entity& e) {
  return get_position_copy(e);
}

}  // namespace game_testing

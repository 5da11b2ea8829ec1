#pragma once
// A headless game for the board's tests: the pool types the board's animations take entities
// from (tween carriers, heart markers) registered on the game's pool, the clock primed so that
// the next frame advances it by exactly the time asked for, and small entity builders.
#include <any>

#include "game/board/health_markers.h"
#include "game/board/movement.h"
#include "game/support/fixture.h"
#include "game/world/positions.h"

namespace game_testing {

// In the game's order: the outlines are made before the filled hearts.
inline void add_board_pools(game::Game& g) {
  using namespace game;
  add_pool_type(
      g.pool, PoolType::tween, [&g] { return make_tween_entity(g); },
      [&g](const Entity& e, const std::any& a) {
        reinit_tween(g, e, std::any_cast<const TweenArgs&>(a));
      },
      30, [&g](const Entity& e) { deinit_tween(g, e); });
  add_pool_type(
      g.pool, PoolType::empty_health, [&g] { return create_empty_marker(g); },
      [&g](const Entity& e, const std::any&) { reset_health_marker_entity(g, e); }, 40,
      [&g](const Entity& e) { reset_health_marker_entity(g, e); });
  add_pool_type(
      g.pool, PoolType::full_health, [&g] { return create_full_marker(g); },
      [&g](const Entity& e, const std::any&) { reset_health_marker_entity(g, e); }, 40,
      [&g](const Entity& e) { reset_health_marker_entity(g, e); });
}

class BoardTest : public GameTest {
 protected:
  BoardTest() {
    add_board_pools(g());
    frame(0.0);  // the first frame only starts the clock
  }

  // A picture entity drawn in board cells.
  game::Entity board_sprite(double x, double y, int texture = 1) {
    using namespace game;
    return ecs::entity({with(c_sprite, Sprite(Picture{16, 24, texture, 0, 0, 1, 1, 0.0, {}})),
                        with(c_position, x, y),
                        with(c_transform, Transform(game_pos_to_screen_pos_x))});
  }
  // A living thing on a board cell (health and board position), drawn there.
  game::Entity living(double x, double y, double health = 3) {
    using namespace game;
    game::Entity e = board_sprite(x, y);
    ecs::add_component(e, c_board_position, x, y);
    ecs::add_component(e, c_health, health);
    return e;
  }
};

}  // namespace game_testing

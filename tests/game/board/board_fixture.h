#pragma once
// A headless game for the board's tests: the game's entity pools (tween carriers, hearts, pop
// texts), the clock primed so that the next frame advances it by exactly the time asked for,
// and small entity builders.
#include "game/combat/projectiles.h"
#include "game/support/fixture.h"
#include "game/world/positions.h"

namespace game_testing {

class BoardTest : public GameTest {
 protected:
  BoardTest() {
    init_pool(g());  // the game's pools, in the game's order
    frame(0.0);      // the first frame only starts the clock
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

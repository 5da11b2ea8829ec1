#include "game/support/fixture.h"

#include "game/headless.h"

namespace game_testing {

void ensure_assets() {
  game::ensure_engine_tables();
}

GameTest::GameTest() {
  ensure_assets();
  game = std::make_unique<game::Game>(game::Seams{clock, rules, cosmetic, canvas, sound},
                                      game::GameOptions{dir.path().string()});
}

GameTest::~GameTest() {
  game.reset();
}

game::Game& GameTest::g() {
  return *game;
}

void GameTest::frame(double ms) {
  clock.ms += ms;
  game::do_game(*game);
}

void GameTest::run_for(double total, double ms) {
  const double until = game->now_ms + total;
  while (game->now_ms < until) frame(ms);
}

}  // namespace game_testing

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

bool shows(const game::Sprite& s, const assets::ImageDescriptor& image) {
  const auto* p = std::get_if<game::Picture>(&s);
  return p && *p == game::sprite_x(image);
}

}  // namespace game_testing

/*
 * Runs a whole game on fakes by moving a clock by hand. The constructor registers the pictures and
 * then builds the game on the fixture's own fakes and folder; each frame sets the time forward and
 * runs one game step, and longer runs repeat that. The free functions compare pictures and inspect
 * or empty the board.
 */
#include "game/support/fixture.h"

#include <set>
#include <utility>
#include <vector>

#include "ecs/registry.h"
#include "game/board/occupancy.h"
#include "game/headless.h"
#include "game/world/body.h"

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
  // The game goes first, while the fakes and the folder it was built on still exist.
  game.reset();
}

game::Game& GameTest::g() {
  return *game;
}

void GameTest::frame(double ms) {
  // Time moves before the step, so the frame already sees the new time.
  clock.ms += ms;
  game::do_game(*game);
}

std::optional<core::Value> GameTest::stored_in_file(const std::string& db, const core::Value& key) {
  // Each frame writes at least the first store that waits (three at most).
  for (int i = 0; i < 8 && game->stores.waiting(db); ++i) game->stores.retry_waiting_changes();
  return game::db_ref(db, key);
}

void GameTest::run_for(double total, double ms) {
  // Measured on the game's own time, not the fake clock. If both advance alike, a total of 100 in
  // 16 ms frames takes seven frames, 112 ms.
  const double until = game->now_ms + total;
  while (game->now_ms < until) frame(ms);
}

bool shows(const game::Sprite& s, const assets::ImageDescriptor& image) {
  const auto* p = std::get_if<game::Picture>(&s);
  return p && *p == game::sprite_x(image);
}

std::string shared_cell(game::Game& g) {
  const std::optional<game::Pos> p = game::doubly_held_cell(g);
  return p ? std::to_string(p->x) + "," + std::to_string(p->y) : "";
}

void clear_board_but_the_player(game::Game& g, bool keep_columns) {
  // Gathered first and deleted afterwards, so the system is not changed while it is being walked.
  std::vector<game::Entity> others;
  ecs::system_for_each_entity(
      [&](const game::Entity& e, game::PosRef&, double&) {
        if (e != g.the_player && !(keep_columns && game::column_p(e))) others.push_back(e);
      },
      g.sys.living_on_board);
  for (const game::Entity& e : others) ecs::delete_(e);
}

}  // namespace game_testing

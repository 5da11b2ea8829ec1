#pragma once
// A headless game for the spawning tests: the entity pools, the player's character on (9, 9),
// the gates of a new game, and helpers that fill cells and gates, read what waits in the gates
// and play an animation to its end.
#include <string>
#include <vector>

#include "game/support/fixture.h"
#include "game/world/entity_model.h"

namespace game_testing {

class SpawningTest : public GameTest {
 protected:
  SpawningTest();

  game::Entity player() { return g().the_player; }
  // A living thing with no behaviour on (x, y).
  game::Entity blocker(double x, double y, double health = 5);
  // Blockers on every free edge cell, or on every free cell of the board.
  void fill_edge();
  void fill_board();
  // Puts a plain creature into every empty gate.
  void fill_gates();
  // Builds the gates anew with ids that make the gates of these creation indices (0 to 71:
  // (i, -1), then (-1, i), (i, 18), (18, i)) the first to fill, in the order given.
  void init_gates_filling_first(const std::vector<int>& indices);

  // The kinds of the monsters waiting in the gates, in the order they were put there.
  std::vector<std::string> waiting_kinds();
  std::vector<game::Entity> waiting_monsters();
  // The tags of the items lying on the board (each counted one), oldest first.
  std::vector<game::ItemTag> items_on_board();
  // Living things (alive) on the board, the player included.
  int living_count();

  // Starts d and runs 10 ms frames until it has ended (at most 10 s of game time).
  void play(const game::DuremePtr& d);
  // One release pass, played to its end.
  game::GateRelease release();
};

// The image a sprite shows (compared by texture and texture rectangle).
bool shows(const game::Entity& e, const assets::ImageDescriptor& img);

}  // namespace game_testing

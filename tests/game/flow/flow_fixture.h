#pragma once
// A headless game whose flow runs against small fakes of the other areas: every procedure the
// flow asks of them (FlowServices) is replaced by a stand-in that writes one line to `calls`
// and does the least the flow relies on (occupancy and bolt lines read the living entities,
// moves change the board cell, animations last their stated time on the game clock).
#include <string>
#include <vector>

#include "game/support/fixture.h"
#include "game/world/entity_model.h"

namespace game_testing {

class FlowTest : public GameTest {
 protected:
  FlowTest();
  // Throws the game away and starts a fresh one with the fakes (and a fresh call list).
  void restart();

  // Queues an event and runs one frame.
  void key(int k, double ms = 16.0);
  void press(int x, int y, int button = 1);
  void release(int x, int y, int button = 1);
  // Frames until the turn's animation has ended (at most limit ms of game time).
  void settle(double limit = 5000.0);

  // A living thing (health, board cell, no defence) on the board.
  game::Entity thing(double x, double y, double health = 2.0);
  game::Entity column(double x, double y);
  game::Pos player_cell();
  double player_health();
  game::Inventory inventory();
  // Lines of `calls` that begin with prefix.
  std::vector<std::string> calls_of(const std::string& prefix) const;
  bool called(const std::string& prefix) const { return !calls_of(prefix).empty(); }

  std::vector<std::string> calls;
  // Game-time length of the animations the fakes make (moves, dash, chips; hops and shakes
  // last their given duration).
  double action_ms = 100.0;
  // The monsters' combined animation, when set; otherwise one that ends at once.
  game::DuremePtr monsters_dureme;
  bool gates_near = false;
  game::Entity button_mark;  // a stand-in for the HUD buttons (shaken by the chord table)

 private:
  void install();
};

// A dureme that ends ms of game time after it starts.
game::DuremePtr timed_dureme(game::Game& g, double ms);

}  // namespace game_testing

#pragma once
// A headless game with the entity pools filled and small builders for the things combat
// works on: creatures with chosen health and combat data, the player, columns, and a way to
// play a dureme on the game clock.
#include <string>
#include <vector>

#include "game/support/fixture.h"
#include "game/world/entity_model.h"

namespace game_testing {

class CombatTest : public GameTest {
 protected:
  CombatTest();

  // A living thing on (x, y): position, board cell, a picture, health, attack and defence.
  game::Entity creature(double x, double y, double health, game::CombatData attack = {},
                        game::CombatData defense = {});
  // The player's character (magic 1, health-absorbing) on (x, y), as g().the_player.
  game::Entity player(double x, double y, double health = 10);
  // A column: blocking, defence slice 0.75, valence 1.
  game::Entity column(double x, double y, double health = 3);
  // The dust mark on (x, y).
  void dust_mark(double x, double y);
  // Records the entity's name in deaths when its death hooks run.
  void on_death(const game::Entity& e, std::string name);
  std::vector<std::string> deaths;

  // Runs frames of ms until the game clock has advanced by total (the drawing record is
  // dropped before each frame, which keeps long runs cheap).
  void run_for(double total, double ms = 16.0);
  void step(double ms = 10.0);
  // Starts d and runs 10 ms frames until it has ended (at most limit ms of game time); returns
  // the game time that took.
  double play(const game::DuremePtr& d, double limit = 10000.0);
  // The game time since the fixture was made.
  double now() const;

  static game::Pos cell(const game::Entity& e);   // its board cell
  static game::Pos drawn(const game::Entity& e);  // its c-position
};

}  // namespace game_testing

#pragma once
// A headless game on fake seams in a fresh folder.  The compiled-in pictures are registered
// once per test process (their descriptors are needed, their pixels are not drawn).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/game.h"
#include "game/support/fakes.h"
#include "game/world/sprite.h"
#include "support/temp_dir.h"

namespace game_testing {

// Registers the engine's pictures and fonts once per process.
void ensure_assets();

class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // Advances the fake clock by ms and runs one frame.
  void frame(double ms = 16.0);
  // Runs frames of ms until the game's clock has advanced by at least total.
  void run_for(double total, double ms = 16.0);
  // What the store file db holds under key once the game's stores have written what waits for
  // it: a store is written once a frame, so a change asked after its store was written in the
  // frame (a second tap, a stage advanced in the turn) reaches the file in the next.
  std::optional<core::Value> stored_in_file(const std::string& db, const core::Value& key);

  testing_support::TempDir dir;
  FakeClock clock;
  ScriptedRng rules{11};
  ScriptedRng cosmetic{12};
  RecordingCanvas canvas;
  RecordingSound sound;
  std::unique_ptr<game::Game> game;
  game::Game& g();
};

// The image a sprite shows (the same texture and texture rectangle).
bool shows(const game::Sprite& s, const assets::ImageDescriptor& image);

// A cell two things share, as "x,y" (game::doubly_held_cell: things with health, marked for
// deletion or not); "" when each has a cell of its own.
std::string shared_cell(game::Game& g);

// Deletes every thing on the board (monsters, columns) but the player; with keep_columns, every
// monster.
void clear_board_but_the_player(game::Game& g, bool keep_columns = false);

}  // namespace game_testing

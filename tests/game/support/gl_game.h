#pragma once
// A game drawn for real: a Game on the program's GL canvas, rendering into a Mesa context (a
// pbuffer on the display of $DISPLAY, Xvfb in the tests), its frames run as the program runs
// them (the host's set-up, then the GL core's frame entry, which runs the game's frame
// procedure) and read back.  A test is skipped without a display; `game` is then null.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/game.h"
#include "game/platform/seams.h"
#include "game/support/fakes.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace game_testing {

class GlGameTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 480;

  void SetUp() override;
  void TearDown() override;
  // Advances the fake clock by ms, runs one frame and reads it back (RGB, bottom row first).
  std::vector<std::uint8_t> frame(double ms);

  testing_support::GlContext ctx{kWidth, kHeight};
  testing_support::TempDir dir;
  FakeClock clock;
  ScriptedRng rules{1}, cosmetic{2};
  game::GlCanvas gl;
  RecordingSound sound;
  std::unique_ptr<game::Game> game;
};

}  // namespace game_testing

#pragma once
// A headless game for the screens' tests: its stores can be written before a game is made
// (restart makes a new Game in the same folder, as a new program start would), and a game can
// be built the way the init procedure builds the first one.
#include <string>
#include <vector>

#include "core/value.h"
#include "game/support/fixture.h"

namespace game_testing {

// True when the sprite is the picture of that image (any other form is not).
// True when both are the same picture.
bool same_picture(const game::Sprite& a, const game::Sprite& b);

class ScreensTest : public GameTest {
 protected:
  // A new Game in the same folder on the same fakes (the stores stay; the speaker's record of
  // calls is cleared).
  void restart();
  // Builds a game as the init procedure does (pools, scripts, init_game).
  void start_game();
  // The paths of the three stores.
  std::string db() { return g().db; }
  std::string lore_db() { return g().lore_db; }
  std::string tutorial_db() { return g().tutorial_db; }

  // Names played, looped and stopped since the last clear, as "play zap", "loop deathloop",
  // "stop quietmgtheme".
  std::vector<std::string> heard() const;
  void clear_heard() { sound.calls.clear(); }

  // Entities currently drawn (in the drawing system).
  int drawn_count();
};

}  // namespace game_testing

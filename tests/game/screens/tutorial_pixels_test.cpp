// The tutorial's cards drawn for real over a first game (the program's GL canvas into a Mesa
// context under Xvfb, read back): every card leaves the lower arena (rows 9 to 17, with the
// player's start cell and the head of the character standing on it), the turn counter, the
// buttons and the hearts exactly as the game draws them, and shows its panel above them.
// Each card over the game is saved as tutorial-card-<name>.png in $MORROWGAST_GAME_SHOTS when
// that is set.  Skipped without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "assets/assets.h"
#include "ecs/registry.h"
#include "game/flow/new_game.h"
#include "game/screens/tutorial.h"
#include "game/support/gl_game.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

class TutorialPixels : public GlGameTest {
 protected:
  // Rows counted from the top of the screen.  Board row y covers rows 17 + 16 y to 33 + 16 y,
  // and a character standing in it reaches 8 rows higher: the character on the start cell
  // (9, 9) begins at row 153.
  static constexpr int kGameFrom = 153;  // from here down: board rows 9-17, counter, buttons
  static constexpr int kHeartsTo = 10;   // the hearts above the arena: rows 0-9
  static constexpr int kPanelFrom = 24, kPanelTo = 140;

  // Pixels that differ between a and b in the rows [top, bottom) counted from the top.
  static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                       int top, int bottom) {
    int n = 0;
    for (int row = top; row < bottom; ++row) {
      const int y = kHeight - 1 - row;
      for (int x = 0; x < kWidth; ++x) {
        const auto i = static_cast<std::size_t>((y * kWidth + x) * 3);
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
      }
    }
    return n;
  }
};

TEST_F(TutorialPixels, EveryCardLeavesTheLowerArenaTheCounterAndTheButtonsInSight) {
  // A first game, as a new player starts it: the tutorial lays its columns in rows 10 to 17.
  game::game_init_procedure(*game);
  ASSERT_TRUE(game::pos_equal_p(game::get_position_copy(game->the_player), game::Pos{9, 9}));
  for (int i = 0; i < 40; ++i) frame(20.0);  // the opening, the hearts and card 1 settle

  // The game's nine cards, and the other wordings of cards 1, 2, 3 and 8.
  struct Card {
    std::string name;
    game::Sprite sprite;
  };
  std::vector<Card> cards;
  for (std::size_t i = 0; i < game->screens.tutorial.cards.size(); ++i)
    cards.push_back({std::to_string(i + 1), game->screens.tutorial.cards[i]});
  for (const char* other :
       {"tutorial-001", "tutorial-002", "tutorial-003", "tutorial-008", "tutorial-008-pc"}) {
    const assets::ImageAsset* a = assets::image_asset(other);
    ASSERT_NE(a, nullptr) << other;
    cards.push_back({other, game::Sprite(game::sprite_x(a->img))});
  }

  game::TutorialState& t = game->screens.tutorial;
  for (const Card& card : cards) {
    SCOPED_TRACE(card.name);
    game::place_card(*game, card.sprite);
    for (int i = 0; i < 20; ++i) frame(20.0);  // the slide (300 ms) has ended
    ASSERT_EQ(game::get_position_copy(t.card).x, 0.0);
    const auto with_card = frame(0.0);
    if (const char* folder = std::getenv("MORROWGAST_GAME_SHOTS")) {
      const std::string path = std::string(folder) + "/tutorial-card-" + card.name + ".png";
      ASSERT_TRUE(testing_support::write_png_bottom_up(path, with_card, kWidth, kHeight));
    }
    // The same moment without the card (the clock stands still).
    ecs::delete_(t.card);
    t.card.reset();
    const auto without = frame(0.0);

    EXPECT_EQ(differing(with_card, without, kGameFrom, kHeight), 0);
    EXPECT_EQ(differing(with_card, without, 0, kHeartsTo), 0);
    // The card is there: its panel covers the upper arena.
    EXPECT_GT(differing(with_card, without, kPanelFrom, kPanelTo),
              kWidth * (kPanelTo - kPanelFrom) * 8 / 10);
  }
  EXPECT_EQ(ctx.gl_error(), 0u);
}

}  // namespace
}  // namespace game_testing

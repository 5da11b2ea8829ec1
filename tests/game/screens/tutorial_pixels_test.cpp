// The tutorial's cards drawn for real over a first game (the program's GL canvas into a Mesa
// context under Xvfb, read back).  With the player on its start cell (9, 9), in the arena's
// lower half, every card shows its panel over the upper half and leaves the lower arena (rows 9
// to 17, the player and the head of a thing standing above it), the turn counter, the buttons
// and the hearts exactly as the game draws them.  With the player one row up, on (9, 8), the
// card shows over the lower half and leaves the hearts, the upper arena, the player, the row
// below it, the turn counter and the buttons as they are.
// Each card over the game is saved as tutorial-card-<name>-<half>.png in
// $MORROWGAST_GAME_SHOTS when that is set.  Skipped without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "ecs/registry.h"
#include "game/flow/new_game.h"
#include "game/screens/tutorial.h"
#include "game/support/gl_game.h"
#include "game/world/pos.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

class TutorialPixels : public GlGameTest {
 protected:
  // Rows counted from the top of the screen.  Board row y covers rows 17 + 16 y to 33 + 16 y,
  // and a character standing in it reaches 8 rows higher.
  struct Rows {
    int from, to;
  };
  struct Half {
    const char* name;
    game::Pos player;
    Rows panel;                  // covered by the card's panel
    std::vector<Rows> as_drawn;  // the same with the card as without it
  };
  static constexpr int kHeartsTo = 10;  // the hearts above the arena: rows 0-9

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

TEST_F(TutorialPixels, EveryCardLeavesThePlayersHalfTheCounterAndTheButtonsInSight) {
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

  // On (9, 9) the player reaches up to row 153 and a thing above it to row 137; on (9, 8) the
  // cell below the player ends at row 177.  The counter and the buttons begin at row 319.
  const Half halves[] = {
      {"player-below", {9, 9}, {24, 130}, {{0, kHeartsTo}, {137, kHeight}}},
      {"player-above", {9, 8}, {199, 305}, {{0, 177}, {319, kHeight}}},
  };
  game::TutorialState& t = game->screens.tutorial;
  for (const Half& half : halves) {
    SCOPED_TRACE(half.name);
    game::set_board_position_pair(game->the_player, half.player.x, half.player.y);
    game::set_position_pair(game->the_player, half.player.x, half.player.y);
    for (const Card& card : cards) {
      SCOPED_TRACE(card.name);
      game::place_card(*game, card.sprite);
      for (int i = 0; i < 20; ++i) frame(20.0);  // the slide (300 ms) has ended
      ASSERT_EQ(game::get_position_copy(t.card).x, 0.0);
      const auto with_card = frame(0.0);
      if (const char* folder = std::getenv("MORROWGAST_GAME_SHOTS")) {
        const std::string path =
            std::string(folder) + "/tutorial-card-" + card.name + "-" + half.name + ".png";
        ASSERT_TRUE(testing_support::write_png_bottom_up(path, with_card, kWidth, kHeight));
      }
      // The same moment without the card (the clock stands still).
      ecs::delete_(t.card);
      t.card.reset();
      const auto without = frame(0.0);

      for (const Rows& r : half.as_drawn)
        EXPECT_EQ(differing(with_card, without, r.from, r.to), 0)
            << "rows " << r.from << " to " << r.to;
      // The card is there: its panel covers the other half.
      EXPECT_GT(differing(with_card, without, half.panel.from, half.panel.to),
                kWidth * (half.panel.to - half.panel.from) * 8 / 10);
    }
  }
  EXPECT_EQ(ctx.gl_error(), 0u);
}

}  // namespace
}  // namespace game_testing

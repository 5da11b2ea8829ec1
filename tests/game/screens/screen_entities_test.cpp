/*
 * Checks the entities that screens lay over the board: direction arrows, a full-screen button and
 * a full-screen picture. Each test spawns its entities in the fixture's game and reads their
 * components back. Where taps matter, press() runs the button callbacks directly, and the symbols
 * that reach the game's chord show which events count.
 */
#include "game/screens/screen_entities.h"

#include <gtest/gtest.h>

#include "assets/images.h"
#include "core/events.h"
#include "game/board/buttons.h"
#include "game/spawning/spawning_fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

class ScreenEntities : public GameTest {
 protected:
  // Runs the button's callbacks with an event of type t.
  void press(const Entity& button, int t) {
    // Held by value, so the loop keeps its own list even if a callback changes the button.
    const std::vector<ButtonCallback> callbacks = ecs::entity_component(button, c_button);
    for (const ButtonCallback& f : callbacks) f(button, t, 0, 0);
  }
};

TEST_F(ScreenEntities, ArrowsExtendTheChordOnARelease) {
  struct Row {
    Direction d;
    const assets::ImageDescriptor& look;
    ChordSymbol symbol;
  } rows[] = {{Direction::up, assets::ui_arrow_up_img, ChordSymbol::up},
              {Direction::down, assets::ui_arrow_down_img, ChordSymbol::down},
              {Direction::left, assets::ui_arrow_left_img, ChordSymbol::left},
              {Direction::right, assets::ui_arrow_right_img, ChordSymbol::right}};
  for (const Row& r : rows) {
    SCOPED_TRACE(to_string(r.d));
    // All rows share one game; without this the symbols of the row before would still be in the
    // chord.
    g().chord.clear();
    const Entity a = spawn_ui_arrow(g(), r.d, 3, 19);
    EXPECT_TRUE(shows(a, r.look));
    EXPECT_TRUE(pos_equal_p(get_position_copy(a), Pos{3, 19}));
    EXPECT_EQ(ecs::entity_component(a, c_transform), Transform(game_pos_to_screen_pos_x));
    EXPECT_EQ(ecs::entity_component(a, c_offset), 0.0);
    press(a, core::EVENT_BUTTON1DOWN);
    press(a, core::EVENT_KEYPRESS);
    EXPECT_TRUE(g().chord.empty());
    press(a, core::EVENT_BUTTON1UP);
    // Button 3's release counts like button 1's, so the chord ends with the symbol twice, e.g. up,
    // up.
    press(a, core::EVENT_BUTTON3UP);
    EXPECT_EQ(g().chord, (std::vector<ChordSymbol>{r.symbol, r.symbol}));
  }
}

TEST_F(ScreenEntities, TheKillScreenButtonCoversTheScreenAndAnyTapEndsIt) {
  const Entity b = spawn_kill_screen_button(g());
  EXPECT_TRUE(shows(b, assets::empty_screen_img));
  EXPECT_EQ(ecs::entity_component(b, c_transform), Transform(null_transform_x));
  press(b, core::EVENT_BUTTON1DOWN);
  EXPECT_TRUE(g().chord.empty());
  // A tap anywhere reaches it through the button system.
  EXPECT_TRUE(buttons_handle_press(g(), core::EVENT_BUTTON1UP, 160, 300));
  // The direct press above added nothing, so this single left comes from the tap at (160, 300).
  EXPECT_EQ(g().chord, std::vector<ChordSymbol>{ChordSymbol::left});
}

TEST_F(ScreenEntities, AFullScreenPictureIsAPageOfTheLoreViewerOnTop) {
  const Entity p = spawn_full_screen_entity(g(), assets::ostrel_help_page_02_img);
  EXPECT_TRUE(shows(p, assets::ostrel_help_page_02_img));
  EXPECT_TRUE(part_of_lore_viewer_p(p));
  EXPECT_EQ(ecs::entity_component(p, c_offset), 400.0);
  EXPECT_TRUE(pos_equal_p(get_position_copy(p), Pos{0, 0}));
  // The entry has to exist for this read; it holds the variant's first alternative, which the flag
  // lookup reads as false.
  EXPECT_EQ(get_meta_data(p, MetaKey::persistent)->index(), 0u);
  EXPECT_FALSE(get_meta_flag(p, MetaKey::persistent));
}

}  // namespace
}  // namespace game_testing

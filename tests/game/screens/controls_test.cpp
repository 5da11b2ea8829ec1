// The heads-up display of a new game: where each control sits and on which layer, what a tap
// on it does, the counters, the turn counter, the wait/cancel swap and the direction hints.
#include "game/screens/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "core/events.h"
#include "ecs/registry.h"
#include "game/board/buttons.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "screens_fixture.h"

namespace game_testing {
namespace {

using game::ChordSymbol;
using game::Entity;

// Starts a game in the constructor, so a test body begins with a fresh display and starting
// inventory.
class ControlsTest : public ScreensTest {
 protected:
  ControlsTest() { start_game(); }

  // The screen position of an entity (its transform applied).
  game::Pos screen_pos(const Entity& e) {
    game::Pos at;
    // The transform component is called with the stored position and writes the result into its
    // second argument. The controls stored in board-like units come out at x = 16 * (x + 1) and y
    // = 447 - 16 * y, so the wait button at {5, 24} is drawn at {96, 63}. The lore and sound
    // buttons come out unchanged.
    ecs::entity_component(e, game::c_transform)(game::get_position_copy(e), at);
    return at;
  }
  // The middle of an entity's sprite box on the screen.
  game::Pos middle(const Entity& e) {
    const auto box =
        game::get_c_sprite_rectangle(screen_pos(e), ecs::entity_component(e, game::c_sprite));
    // The box holds x, y, width and height, so half the size is added to the corner. Taps aimed
    // here land inside the sprite wherever its transform puts it.
    return {box[0] + box[2] / 2, box[1] + box[3] / 2};
  }
  std::vector<ChordSymbol> chord() { return g().chord; }
  // Counts what the buttons system holds, which lets the tests notice extra or left-over tappable
  // entities.
  int buttons() { return ecs::system_count_entities(g().sys.buttons); }
};

struct HudRow {
  const char* name;
  // A pointer to member, since this table is built before a game exists; a test resolves it
  // against its own game with g().screens.*row.button.
  Entity game::ScreenState::*button;
  game::Pos position;  // as stored
  game::Pos screen;    // where it is drawn
  double layer;
  const assets::ImageDescriptor& image;
  // Empty for lore and sound, which the tap test therefore skips.
  std::optional<ChordSymbol> symbol;  // what a tap adds to the chord
};

// clang-format off
const HudRow hud[] = {
    {"column",   &game::ScreenState::column_button,   {1.0, 24.0},    {32.0, 63.0},   0.0,
     assets::ostrel_column_button_PC_img,   ChordSymbol::cue_column},
    {"wait",     &game::ScreenState::wait_button,     {5.0, 24.0},    {96.0, 63.0},   0.0,
     assets::wait_button_quenbal_pc_img,    ChordSymbol::pass},
    {"bolt",     &game::ScreenState::bolt_button,     {13.0, 24.0},   {224.0, 63.0},  0.0,
     assets::ostrel_bolt_button_PC_img,     ChordSymbol::cue_bolt},
    {"skull",    &game::ScreenState::skull_button,    {-1.0, 28.0},   {0.0, -1.0},    0.0,
     assets::ostrel_skull_button_PC_img,    ChordSymbol::cue_skull},
    {"dust",     &game::ScreenState::dust_button,     {3.0, 28.0},    {64.0, -1.0},   0.0,
     assets::dust_button_quenbal_pc_img,    ChordSymbol::cue_dust},
    {"chip",     &game::ScreenState::chip_button,     {7.0, 28.0},    {128.0, -1.0},  0.0,
     assets::chip_button_quenbal_pc_img,    ChordSymbol::cue_chip},
    {"entrails", &game::ScreenState::entrails_button, {11.0, 28.0},   {192.0, -1.0},  0.0,
     assets::entrails_button_quenbal_pc_img, ChordSymbol::cue_entrails},
    {"eyeball",  &game::ScreenState::eyeball_button,  {15.0, 28.0},   {256.0, -1.0},  0.0,
     assets::ostrel_eyeball_button_PC_img,  ChordSymbol::cue_cloudy_eye},
    {"lore",     &game::ScreenState::lore_button,     {0.0, 456.0},   {0.0, 456.0},   2000.0,
     assets::lore_button_help_version_img,  std::nullopt},
    {"sound",    &game::ScreenState::mute_button,     {296.0, 456.0}, {296.0, 456.0}, 200.0,
     assets::sound_and_music_button_img,    std::nullopt},
};
// clang-format on

TEST_F(ControlsTest, EachControlSitsInItsPlaceOnItsLayer) {
  for (const HudRow& row : hud) {
    SCOPED_TRACE(row.name);
    const Entity& e = g().screens.*row.button;
    // Fatal on failure, because the checks below read components of this entity.
    ASSERT_TRUE(e);
    EXPECT_EQ(game::get_position_copy(e).x, row.position.x);
    EXPECT_EQ(game::get_position_copy(e).y, row.position.y);
    EXPECT_EQ(screen_pos(e).x, row.screen.x);
    EXPECT_EQ(screen_pos(e).y, row.screen.y);
    EXPECT_EQ(ecs::entity_component(e, game::c_offset), row.layer);
    EXPECT_TRUE(shows(ecs::entity_component(e, game::c_sprite), row.image));
    // A single handler, so one tap can't trigger two actions.
    EXPECT_EQ(ecs::entity_component(e, game::c_button).size(), 1u);
  }
  // Nothing else is a button in a new game.
  EXPECT_EQ(buttons(), static_cast<int>(std::size(hud)));
  EXPECT_FALSE(g().screens.help_button);
}

// The three press events are reported as handled yet leave the chord empty; the release of button
// 1 at the same point is what adds the symbol.
TEST_F(ControlsTest, TapActsOnTheReleaseOnly) {
  for (const HudRow& row : hud) {
    if (!row.symbol) continue;
    SCOPED_TRACE(row.name);
    // Clears the symbol left by the previous row, so the final check sees this row's alone.
    game::reset_chord(g());
    const game::Pos m = middle(g().screens.*row.button);
    const int x = static_cast<int>(m.x), y = static_cast<int>(m.y);
    for (int press : {core::EVENT_BUTTON1DOWN, core::EVENT_BUTTON2DOWN, core::EVENT_BUTTON3DOWN})
      EXPECT_TRUE(game::buttons_handle_press(g(), press, x, y));
    EXPECT_TRUE(chord().empty());
    EXPECT_TRUE(game::buttons_handle_press(g(), core::EVENT_BUTTON1UP, x, y));
    EXPECT_THAT(chord(), testing::ElementsAre(*row.symbol));
  }
}

TEST_F(ControlsTest, PressWithoutReleaseThroughTheInputDoesNothing) {
  const game::Pos m = middle(g().screens.column_button);
  game::queue_input_event(g(), core::EVENT_BUTTON1DOWN, static_cast<int>(m.x),
                          static_cast<int>(m.y));
  // Runs several frames so that the queued press has been through the input handling; checking
  // straight away could pass merely because nothing had been read yet.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(chord().empty());
  // A column cue would also have switched the wait button to cancel, so this flag shows that no
  // cue began.
  EXPECT_FALSE(g().screens.waiting_cancel);
}

TEST_F(ControlsTest, CountersFollowTheInventoryWithoutAnUpdate) {
  // The counters' texts as drawn, by their screen x (all at y = 2).
  const auto counters = [this] {
    // Forgets earlier draw calls, so the map describes the single frame drawn next.
    canvas.calls.clear();
    frame();
    std::map<double, std::string> out;
    for (const DrawCall& c : canvas.calls)
      if (c.kind == DrawCall::Kind::renderstring && c.y == 2.0) out[c.x] = c.text;
    return out;
  };
  using Counts = std::map<double, std::string>;
  // skulls, dust, chips, entrails, eyeballs of a new game: 0, 10, 5, 1, 2.
  EXPECT_EQ(counters(),
            (Counts{{2.0, "0"}, {66.0, "10"}, {130.0, "5"}, {194.0, "1"}, {258.0, "2"}}));
  // No turn is played between these changes and the next frame, so the texts have to follow the
  // inventory by themselves: 0 + 3 = 3, 10 - 10 = 0 and 2 + 12 = 14, with chips and entrails
  // untouched.
  game::incr_skulls(g().the_player, 3);
  game::decr_dust(g().the_player, 10);
  game::incr_eyeballs(g().the_player, 12);
  EXPECT_EQ(counters(),
            (Counts{{2.0, "3"}, {66.0, "0"}, {130.0, "5"}, {194.0, "1"}, {258.0, "14"}}));
}

TEST_F(ControlsTest, TurnCounterShowsTheTurnsAfterEachTurn) {
  const Entity& counter = g().screens.turn_counter_entity;
  // Reads the sprite afresh at every call, so later checks see the current text and not a copy
  // taken at the start.
  const auto text = [&counter] {
    return std::get<game::AlignedText>(ecs::entity_component(counter, game::c_sprite));
  };
  EXPECT_EQ(text().text, "SURVIVED: 0");
  EXPECT_EQ(text().alignment, game::Alignment::center_aligned);
  EXPECT_EQ(screen_pos(counter).x, 160.0);
  EXPECT_EQ(screen_pos(counter).y, 143.0);
  // Kept to show that the width is measured again with the text: four digits need more room than
  // one, and an old width would put the centred text off its middle.
  const double narrow = text().w;
  g().turn_counter = 1042;
  EXPECT_EQ(text().text, "SURVIVED: 0");  // only a turn changes it
  // Runs the per-turn hooks directly instead of playing a turn. They refresh the text but don't
  // advance the counter, which is still 1042 below.
  ecs::system_execute(g().sys.turn_hooked);
  EXPECT_EQ(text().text, "SURVIVED: 1042");
  EXPECT_GT(text().w, narrow);
  EXPECT_EQ(g().turn_counter, 1042);
  // Setting up the counter again also zeroes the count, so a new game doesn't inherit the old
  // total.
  game::init_turn_counter_entity(g());
  EXPECT_EQ(g().turn_counter, 0);
}

TEST_F(ControlsTest, WaitButtonTurnsIntoCancelAndBack) {
  const Entity& wait = g().screens.wait_button;
  // Measured once, before the swap. Both taps use this same point, so the cancel picture must
  // still cover it and the symbol must change with the picture.
  const game::Pos m = middle(wait);
  const auto tap = [&] {
    game::reset_chord(g());
    game::buttons_handle_press(g(), core::EVENT_BUTTON1UP, static_cast<int>(m.x),
                               static_cast<int>(m.y));
    return chord();
  };
  game::wait_button_to_cancel_button(g());
  EXPECT_TRUE(
      same_picture(ecs::entity_component(wait, game::c_sprite), g().screens.cancel_button_sprite));
  EXPECT_THAT(tap(), testing::ElementsAre(ChordSymbol::cancel));
  // Killing hints that are not there still turns it back.
  g().screens.waiting_cancel = true;
  // The flag was set by hand and there are no arrows, so this covers the path where the button has
  // to be restored although nothing is there to remove.
  game::kill_cardinal_hints(g());
  EXPECT_FALSE(g().screens.waiting_cancel);
  EXPECT_TRUE(
      same_picture(ecs::entity_component(wait, game::c_sprite), g().screens.wait_button_sprites));
  EXPECT_THAT(tap(), testing::ElementsAre(ChordSymbol::pass));
}

TEST_F(ControlsTest, HintsFlyFromTheButtonToTheEdgesAndASecondCueReplacesThem) {
  // The later counts are compared with this one, so the test doesn't depend on how many controls
  // the display has.
  const int before = buttons();
  game::cue_cardinal_hints(g(), 1.0, 24.0);
  EXPECT_TRUE(g().screens.waiting_cancel);
  EXPECT_TRUE(same_picture(ecs::entity_component(g().screens.wait_button, game::c_sprite),
                           g().screens.cancel_button_sprite));
  ASSERT_TRUE(g().screens.cardinal_hints);
  ASSERT_EQ(g().screens.cardinal_hints->size(), 4u);
  for (const Entity& arrow : *g().screens.cardinal_hints) {
    // The arrows start at the position passed to the cue, which here is where the column button is
    // stored.
    EXPECT_EQ(game::get_position_copy(arrow).x, 1.0);
    EXPECT_EQ(game::get_position_copy(arrow).y, 24.0);
  }
  // Gives the arrows time to finish their flight; the exact positions below hold once they have
  // arrived.
  run_for(200.0);
  // Left, right, up, down.
  const game::Pos edges[] = {{0.0, 10.0}, {15.0, 10.0}, {7.5, 3.0}, {7.5, 17.0}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const game::Pos at = game::get_position_copy((*g().screens.cardinal_hints)[i]);
    EXPECT_DOUBLE_EQ(at.x, edges[i].x);
    EXPECT_DOUBLE_EQ(at.y, edges[i].y);
  }
  // Each arrow, tapped, gives its direction.
  const ChordSymbol dirs[] = {ChordSymbol::left, ChordSymbol::right, ChordSymbol::up,
                              ChordSymbol::down};
  for (std::size_t i = 0; i < 4; ++i) {
    game::reset_chord(g());
    // Measured after the flight, so the tap also proves that an arrow can be hit where it ended
    // up.
    const game::Pos m = middle((*g().screens.cardinal_hints)[i]);
    game::buttons_handle_press(g(), core::EVENT_BUTTON1UP, static_cast<int>(m.x),
                               static_cast<int>(m.y));
    EXPECT_THAT(chord(), testing::ElementsAre(dirs[i]));
  }

  game::cue_cardinal_hints(g(), 13.0, 24.0);
  // Four more than at the start, not eight: the second cue removed the first set before adding its
  // own.
  EXPECT_EQ(buttons(), before + 4);
  EXPECT_EQ(g().screens.cardinal_hints->size(), 4u);
  game::kill_cardinal_hints(g());
  EXPECT_EQ(buttons(), before);
  // The optional itself is emptied, not left holding a list of dead arrows.
  EXPECT_FALSE(g().screens.cardinal_hints);
  EXPECT_TRUE(same_picture(ecs::entity_component(g().screens.wait_button, game::c_sprite),
                           g().screens.wait_button_sprites));
}

}  // namespace
}  // namespace game_testing

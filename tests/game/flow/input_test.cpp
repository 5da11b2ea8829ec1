#include "game/flow/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/events.h"
#include "flow_fixture.h"
#include "game/game.h"

namespace game_testing {
namespace {

using namespace game;
using C = ChordSymbol;

class Input : public FlowTest {};

TEST_F(Input, QueueHoldsPressesReleasesAndKeysAtMostTwo) {
  Game& gm = g();
  gm.flow.buffering_input = true;  // nothing is taken out meanwhile
  for (int t : {core::EVENT_MOTION, core::EVENT_REDRAW, core::EVENT_KEYRELEASE, core::EVENT_IDLE})
    queue_input_event(gm, t, 1, 2);
  EXPECT_TRUE(gm.flow.input_buffer.empty());
  queue_input_event(gm, core::EVENT_BUTTON3DOWN, 5, 6);
  queue_input_event(gm, core::EVENT_KEYPRESS, 'z', 0);
  queue_input_event(gm, core::EVENT_KEYPRESS, 'c', 0);  // a third: dropped
  ASSERT_EQ(gm.flow.input_buffer.size(), 2u);
  EXPECT_EQ(gm.flow.input_buffer[0].t, core::EVENT_BUTTON3DOWN);
  EXPECT_EQ(gm.flow.input_buffer[1].x, 'z');

  reset_input_buffer(gm);
  gm.flow.accepting_input = false;
  queue_input_event(gm, core::EVENT_KEYPRESS, 'z', 0);
  EXPECT_TRUE(gm.flow.input_buffer.empty());  // lost, not kept for later
}

TEST_F(Input, OneEventPerFrameAndNoneWhileBuffering) {
  Game& gm = g();
  queue_input_event(gm, core::EVENT_KEYPRESS, 'z', 0);
  queue_input_event(gm, core::EVENT_KEYPRESS, 'c', 0);
  gm.flow.buffering_input = true;
  frame();
  EXPECT_EQ(gm.flow.input_buffer.size(), 2u);
  stop_buffering_input(gm);
  frame();
  EXPECT_EQ(gm.flow.input_buffer.size(), 1u);
  EXPECT_EQ(gm.chord, (std::vector<C>{C::bolt}));
  frame();
  EXPECT_TRUE(gm.flow.input_buffer.empty());
  EXPECT_EQ(gm.chord, (std::vector<C>{C::column, C::bolt}));
}

// Three key presses while a turn's animation runs: the first two are played afterwards, one
// per frame; the third is dropped.
TEST_F(Input, KeysDuringALongAnimationWaitAndTheThirdIsDropped) {
  Game& gm = g();
  monsters_dureme = timed_dureme(gm, 1000.0);
  key(' ');  // wait a turn; the monsters take a second
  ASSERT_EQ(gm.turn_counter, 1);
  ASSERT_TRUE(gm.flow.buffering_input);
  monsters_dureme = nullptr;
  key(' ');
  key(' ');
  key(' ');
  EXPECT_EQ(gm.flow.input_buffer.size(), 2u);
  run_for(500.0);
  EXPECT_EQ(gm.turn_counter, 1);  // still held back
  settle();
  EXPECT_FALSE(gm.flow.buffering_input);
  // The last frame of the animation took nothing; each following frame takes one event.
  std::vector<std::int64_t> turns;
  for (int i = 0; i < 4; ++i) {
    frame();
    turns.push_back(gm.turn_counter);
    settle();
  }
  EXPECT_EQ(turns, (std::vector<std::int64_t>{2, 3, 3, 3}));
}

TEST(ArcSpanned, GrowsWithTheAngleAndIsPiFromARightAngleOn) {
  const Pos up{0.0, 1.0};
  EXPECT_DOUBLE_EQ(arc_spanned({0.0, 5.0}, up), 0.0);
  EXPECT_NEAR(arc_spanned({1.0, 1.0}, up), std::acos(std::sqrt(2.0) - 1.0), 1e-12);
  EXPECT_NEAR(arc_spanned({1.0, 3.0}, up), std::acos(2.0 * 3.0 / std::sqrt(10.0) - 1.0), 1e-12);
  EXPECT_DOUBLE_EQ(arc_spanned({1.0, 0.0}, up), std::numbers::pi);
  EXPECT_DOUBLE_EQ(arc_spanned({1.0, -1.0}, up), std::numbers::pi);
  EXPECT_DOUBLE_EQ(arc_spanned({0.0, -1.0}, up), std::numbers::pi);
}

// A press and a release: a drag along an axis within about 21.09 degrees is a swipe; any
// other drag, and one shorter than 15 units, is a tap at the release point.
TEST_F(Input, SwipeOrTapByLengthAndAngle) {
  struct Row {
    int dx, dy;
    std::optional<C> swipe;  // none: a tap
  };
  const Row rows[] = {
      {0, 15, C::up},      {0, 14, {}},         {0, -15, C::down},   {-15, 0, C::left},
      {15, 0, C::right},   {10, 10, {}},        // 14.1 units: short
      {38, 100, C::up},    // 20.8 degrees off the axis
      {39, 100, {}},       // 21.3 degrees
      {100, -38, C::right}, {-100, 39, {}},
      {50, 50, {}},        // 45 degrees between up and right
      {-30, -30, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.dx) + "," + std::to_string(r.dy));
    reset_chord(g());
    calls.clear();
    handle_touch(g(), core::EVENT_BUTTON1DOWN, 100, 200);
    handle_touch(g(), core::EVENT_BUTTON1UP, 100 + r.dx, 200 + r.dy);
    if (r.swipe) {
      EXPECT_EQ(g().chord, (std::vector<C>{*r.swipe}));
      EXPECT_FALSE(called("tap"));
    } else {
      EXPECT_TRUE(g().chord.empty());
      EXPECT_EQ(calls_of("tap"), (std::vector<std::string>{
                                     "tap 4 " + std::to_string(100 + r.dx) + " " +
                                     std::to_string(200 + r.dy)}));
    }
  }
}

TEST_F(Input, EveryButtonSwipesAndAReleaseMeasuresFromTheLastPress) {
  handle_touch(g(), core::EVENT_BUTTON2DOWN, 50, 50);
  handle_touch(g(), core::EVENT_BUTTON2UP, 50, 90);
  EXPECT_EQ(g().chord, (std::vector<C>{C::up}));
  reset_chord(g());
  handle_touch(g(), core::EVENT_BUTTON3UP, 50, 10);  // no new press: measured from (50, 50)
  EXPECT_EQ(g().chord, (std::vector<C>{C::down}));
  handle_touch(g(), core::EVENT_KEYPRESS, 50, 10);  // not a touch: nothing
  EXPECT_EQ(g().chord, (std::vector<C>{C::down}));
}

TEST_F(Input, AReleaseWithNoPressIsIgnored) {
  release(100, 100);
  release(100, 160);
  EXPECT_TRUE(g().chord.empty());
  EXPECT_FALSE(called("tap"));
  EXPECT_FALSE(g().flow.button_down.has_value());
}

TEST_F(Input, KeyTable) {
  struct Row {
    int key;
    std::vector<C> chord;
  };
  const Row rows[] = {
      {core::EVENT_KEYRIGHT, {C::right}}, {core::EVENT_KEYLEFT, {C::left}},
      {core::EVENT_KEYUP, {C::up}},       {core::EVENT_KEYDOWN, {C::down}},
      {core::EVENT_KEYESCAPE, {C::cancel}}, {' ', {C::pass}},
      {'+', {C::cue_plus}},  {'-', {C::cue_minus}},  {'0', {C::cue_0}},
      {'1', {C::cue_skull}}, {'2', {C::cue_dust}},   {'3', {C::cue_chip}},
      {'4', {C::cue_entrails}}, {'5', {C::cue_cloudy_eye}}, {'6', {C::cue_6}},
      {'7', {C::cue_7}},     {'8', {C::cue_8}},      {'9', {C::cue_9}},
      {'?', {C::help}},      {'b', {C::cue_b}},      {'c', {C::cue_column}},
      {'d', {C::cue_d}},     {'i', {C::cue_i}},      {'l', {C::cue_l}},
      {'p', {C::print_profile}}, {'t', {C::cue_spawn}}, {'z', {C::cue_bolt}},
      // No entry: other letters, capitals, other keys and codes out of the table.
      {'a', {}}, {'x', {}}, {'Z', {}}, {'C', {}}, {'T', {}}, {'!', {}},
      {core::EVENT_KEYENTER, {}}, {core::EVENT_KEYBACKSPACE, {}}, {core::EVENT_KEYHOME, {}},
      {0, {}}, {123, {}}, {200, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    reset_chord(g());
    calls.clear();
    handle_key(g(), core::EVENT_KEYPRESS, r.key);
    EXPECT_EQ(g().chord, r.chord);
    EXPECT_EQ(called("splash"), r.key == 't');
  }
  EXPECT_EQ(key_to_direction('a'), std::nullopt);
}

TEST_F(Input, SpaceCancelsWhileAnItemWaits) {
  g().screens.waiting_cancel = true;
  handle_key(g(), core::EVENT_KEYPRESS, ' ');
  EXPECT_EQ(g().chord, (std::vector<C>{C::cancel}));
  EXPECT_EQ(calls_of("splash"), std::vector<std::string>{});
  reset_chord(g());
  handle_key(g(), core::EVENT_KEYPRESS, 't');
  EXPECT_EQ(calls_of("splash"), (std::vector<std::string>{"splash Spawn/Toggle what?"}));
}

}  // namespace
}  // namespace game_testing

/*
 * Checks the two short motions that shift an entity's drawn offset while its position stays put: a
 * hop along an arc and a random shake. Each is a handle that is built, started and then aged by
 * frames until it ends, while a separate carrier entity holds it in the hopping or shaking system.
 * The tests step the clock by hand and read the offset after each frame. They also cover the
 * carrier's removal, the end callback and use inside a sequence.
 */
#include "game/board/hop_shake.h"

#include <gtest/gtest.h>

#include "game/board/board_fixture.h"

namespace game_testing {
namespace {

using namespace game;

class HopShake : public BoardTest {
 protected:
  Pos offset(const Entity& e) { return *get_offset_position(e); }
  int carriers(ecs::SystemId s) { return ecs::system_count_entities(s); }
};

TEST_F(HopShake, HopArcWith50MsFrames) {
  Entity e = board_sprite(4, 4);
  HopPtr hop = hop_now_x(g(), e);  // 0.5 cells high, 200 ms
  // The arc fits -0.5 * 4 * t * (1 - t) with t = age / 200. At 50 ms t is 0.25, which gives -0.5 *
  // 0.75 = -0.375; the top comes at t = 0.5 and the landing at t = 1.
  const double expected[] = {-0.375, -0.5, -0.375, 0.0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Checked before each frame, so the hop has to end in the fourth frame and no sooner.
    EXPECT_FALSE(hop->ended);
    frame(50);
    EXPECT_DOUBLE_EQ(offset(e).y, expected[i]);
    EXPECT_DOUBLE_EQ(hop->y, expected[i]);
    EXPECT_EQ(offset(e).x, 0.0);
  }
  EXPECT_TRUE(hop->ended);
  EXPECT_EQ(carriers(g().sys.hopping), 0);
  // Hops move only the drawn picture.
  EXPECT_EQ(get_position_copy(e).y, 4.0);
}

TEST_F(HopShake, AgeStopsAtTheDuration) {
  Entity e = board_sprite(4, 4);
  HopPtr hop = hop_now_x(g(), e, 0.5, 200.0);
  frame(150);
  EXPECT_FALSE(hop->ended);
  frame(100);  // age 250 is held at 200: the hop lands in this frame
  // With an age of 250 the arc would give -0.5 * 4 * 1.25 * (1 - 1.25) = 0.625 and leave the
  // entity displaced on the far side of its resting place.
  EXPECT_EQ(*hop->age, 200.0);
  EXPECT_TRUE(hop->ended);
  EXPECT_DOUBLE_EQ(offset(e).y, 0.0);
}

TEST_F(HopShake, HopsOnOneEntityAddUp) {
  Entity e = board_sprite(4, 4);
  hop_now_x(g(), e);
  hop_now_x(g(), e);
  frame(100);
  // Both hops are at their top of -0.5 after 100 ms. The sum of -1.0 shows that a hop adds to the
  // offset instead of overwriting the other's share.
  EXPECT_DOUBLE_EQ(offset(e).y, -1.0);
}

TEST_F(HopShake, NothingHappensUntilStarted) {
  Entity e = board_sprite(4, 4);
  HopPtr hop = hop_x(g(), e);
  ShakePtr shake = shake_x(g(), e);
  frame(50);
  EXPECT_EQ(offset(e).x, 0.0);
  EXPECT_EQ(offset(e).y, 0.0);
  // The age is empty, not 0, until the start, so the 50 ms frame above did not count towards the
  // hop.
  EXPECT_FALSE(hop->age.has_value());
  start_x(hop);
  start_x(shake);
  run_for(250);
  EXPECT_TRUE(hop->ended && shake->ended);
}

TEST_F(HopShake, ZeroDurationHopLandsInItsFirstFrame) {
  Entity e = board_sprite(4, 4);
  HopPtr hop = hop_now_x(g(), e, 0.5, 0.0);
  // Age over duration would be 0 / 0 here. The offset must still be exactly 0, and a NaN would
  // fail the comparison below.
  frame(16);
  EXPECT_TRUE(hop->ended);
  EXPECT_EQ(offset(e).y, 0.0);
}

// The jitter of the default shake (0.5 wide) stays within half the width either way; the
// draws come from the cosmetic stream.
TEST_F(HopShake, ShakeStaysWithinItsBounds) {
  // Each jitter is (draw - 0.5) * 0.5: a draw of 0.999999 gives 0.2499995 and one of 0.25 gives
  // -0.125.
  struct Row {
    double rx, ry, x, y;
  } rows[] = {{0.0, 0.999999, -0.25, 0.2499995}, {0.5, 0.25, 0.0, -0.125}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rx);
    Entity e = board_sprite(4, 4);
    shake_now_x(g(), e);
    // The first draw of a frame goes to x and the second to y.
    cosmetic.reals = {r.rx, r.ry};
    frame(50);
    EXPECT_DOUBLE_EQ(offset(e).x, r.x);
    EXPECT_DOUBLE_EQ(offset(e).y, r.y);
    // Lets this shake run out, since one still running in the next row would take draws meant for
    // that row's entity.
    run_for(200);
  }
  const int before = cosmetic.reals_drawn;
  Entity e = board_sprite(4, 4);
  ShakePtr s = shake_now_x(g(), e);
  for (int i = 0; i < 4; ++i) {
    frame(50);
    EXPECT_LE(std::abs(offset(e).x), 0.25);
    EXPECT_LE(std::abs(offset(e).y), 0.25);
  }
  EXPECT_TRUE(s->ended);  // its last frame still jitters
  // Four frames with two draws each make 8.
  EXPECT_EQ(cosmetic.reals_drawn - before, 8);
  EXPECT_EQ(carriers(g().sys.shaking), 0);
}

TEST_F(HopShake, RemovingTheCarrierEndsTheHopOnce) {
  Entity e = board_sprite(4, 4);
  HopPtr hop = hop_now_x(g(), e);
  int ends = 0;
  on_end(hop, [&ends] { ++ends; });
  Entity carrier;
  ecs::system_for_each_entity(
      [&](const Entity& c, HopPtr& h) {
        // Several hops can run at once, so the carrier is found by comparing the shared handle,
        // not by the entity it moves.
        if (h == hop) carrier = c;
      },
      g().sys.hopping);
  ASSERT_TRUE(carrier);
  frame(50);
  ecs::remove_component(carrier, c_hop);
  EXPECT_TRUE(hop->ended);
  // The clock passes the hop's full 200 ms, so a second end at its natural landing would show up
  // in the count.
  frame(200);
  EXPECT_EQ(ends, 1);
}

TEST_F(HopShake, HopIsADuremeThatComposes) {
  Entity e = board_sprite(4, 4);
  DuremePtr both = sequentially(g(), {hop_x(g(), e, 0.5, 100.0), shake_x(g(), e, 100.0)});
  start_x(both);
  // The first 100 ms cover the hop alone. The shake starts after it, so the sequence ends at 200
  // ms.
  run_for(100, 25);
  EXPECT_FALSE(both->ended);
  run_for(100, 25);
  EXPECT_TRUE(both->ended);
}

}  // namespace
}  // namespace game_testing

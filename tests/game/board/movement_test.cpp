/*
 * Checks how entities travel: glides to a cell, to a moving target or by a relative step, spirals,
 * and moves held back by sticky cells. Building a move settles its rules at once, such as the new
 * board cell or being stuck, while the drawn position changes when the started move is run by
 * frames. A pooled carrier entity holds the tween and writes into the moved entity's shared
 * position. The tests separate these two positions and probe what happens when the carrier, the
 * moved entity or the target goes away midway.
 */
#include "game/board/movement.h"

#include <gtest/gtest.h>

#include "game/board/board_fixture.h"
#include "game/board/items.h"

namespace game_testing {
namespace {

using namespace game;

class Movement : public BoardTest {
 protected:
  // Counts the idle tween carriers in the pool, so a test can tell when one is taken and when it
  // is returned.
  std::size_t free_tweens() { return g().pool.table.at(PoolType::tween).free.size(); }
  Pos drawn(const Entity& e) { return get_position_copy(e); }
};

TEST_F(Movement, GlideEasesInCubically) {
  Entity e = living(2, 3);
  DuremePtr m = move_x(g(), e, 200.0, 2, 11);
  // The cell changes when the move is built; the picture only when it plays.
  EXPECT_EQ(get_board_position_copy(e).y, 11.0);
  EXPECT_EQ(drawn(e).y, 3.0);
  start_x(m);
  struct Row {
    double ms;
    double y;  // 3 + 8 * (t / 200)^3
  } rows[] = {{50, 3.125}, {50, 4.0}, {50, 6.375}, {50, 11.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ms);
    EXPECT_FALSE(m->ended);
    frame(r.ms);
    EXPECT_DOUBLE_EQ(drawn(e).y, r.y);
    EXPECT_DOUBLE_EQ(drawn(e).x, 2.0);
  }
  EXPECT_TRUE(m->ended);
  // Half the time gave 12.5 % of the way (the second row: 1 of 8 cells).
  frame(50);
  // A further frame leaves the entity on its target, so nothing keeps pushing it once the glide
  // has ended.
  EXPECT_DOUBLE_EQ(drawn(e).y, 11.0);
}

TEST_F(Movement, GlideStartsFromWhereTheEntityIsDrawnWhenStarted) {
  Entity e = living(0, 0);
  DuremePtr m = move_x(g(), e, 100.0, 4, 0);
  // These frames pass before the start and must not use up any of the glide's 100 ms.
  frame(16);
  frame(16);
  set_position(e, 2.0, 0.0);  // moved by someone else before the move plays
  start_x(m);
  frame(50);
  // Half the time gives 0.5^3 = 0.125 of the 2 cells left to go, so x is 2.25. Starting from the
  // old x of 0 would give 0.5.
  EXPECT_DOUBLE_EQ(drawn(e).x, 2.0 + 2.0 * 0.125);
}

TEST_F(Movement, MoveOffTheBoardChangesOnlyTheDrawnPosition) {
  struct Row {
    // The board's cells are the whole numbers 0 to 17. The rows step past either side or land
    // between cells, and none of these targets may become a board cell.
    double x, y;
  } rows[] = {{18, 5}, {3.5, 2}, {-1, 0}, {4, 17.25}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    Entity e = living(4, 4);
    DuremePtr m = move_x(g(), e, 100.0, r.x, r.y);
    start_x(m);
    run_for(120);
    EXPECT_TRUE(m->ended);
    EXPECT_DOUBLE_EQ(drawn(e).x, r.x);
    EXPECT_DOUBLE_EQ(drawn(e).y, r.y);
    EXPECT_EQ(get_board_position_copy(e).x, 4.0);
    EXPECT_EQ(get_board_position_copy(e).y, 4.0);
  }
}

TEST_F(Movement, EntityWithoutBoardPositionGlidesOnly) {
  Entity e = board_sprite(1, 1);
  start_x(move_x(g(), e, 50.0, 2, 1));
  run_for(60);
  EXPECT_DOUBLE_EQ(drawn(e).x, 2.0);
  // The move must not give a board position to an entity that had none, or it would start to
  // occupy a cell.
  EXPECT_FALSE(ecs::entity_has_component_p(e, c_board_position));
}

TEST_F(Movement, CarrierGoesBackToThePoolWhenTheGlideEnds) {
  const std::size_t before = free_tweens();
  Entity e = living(1, 1);
  DuremePtr a = move_x(g(), e, 50.0, 1, 2);
  DuremePtr b = move_x(g(), living(5, 5), 50.0, 5, 6);
  // Each carrier is taken when its move is built, before any start.
  EXPECT_EQ(free_tweens(), before - 2);
  start_x(a);
  start_x(b);
  run_for(60);
  EXPECT_TRUE(a->ended && b->ended);
  EXPECT_EQ(free_tweens(), before);
  // A carrier handed out again glides anew from its new start.
  DuremePtr c = move_x(g(), e, 100.0, 1, 4);
  start_x(c);
  frame(50);
  // The entity stands at y = 2 after the first glide, so half the time gives 2 + 0.25 = 2.25. A
  // start of 1 left over from the first use would give 1 + 3 * 0.125 = 1.375.
  EXPECT_DOUBLE_EQ(drawn(e).y, 2.0 + 2.0 * 0.125);
}

TEST_F(Movement, DeletingTheCarrierEndsTheGlideAtOnce) {
  Entity e = living(0, 0);
  DuremePtr m = move_x(g(), e, 200.0, 0, 8);
  start_x(m);
  frame(100);
  // The carrier is the pool's entity that holds a tween on e's position.
  Entity carrier;
  ecs::system_for_each_entity(
      [&](const Entity& c, Tween& tw) {
        // The tween and the entity share one position object, so comparing the references finds
        // the carrier.
        if (tw.position == get_position(e)) carrier = c;
      },
      g().sys.tweening);
  ASSERT_TRUE(carrier);
  ecs::delete_(carrier);
  // The end is signalled inside the deletion, with no frame in between, so whatever waits for the
  // move is not left hanging.
  EXPECT_TRUE(m->ended);
  const double y = drawn(e).y;
  frame(50);
  EXPECT_EQ(drawn(e).y, y);
}

TEST_F(Movement, DeletingTheMovedEntityLeavesTheGlideRunning) {
  Entity e = living(0, 0);
  // This reference keeps the position readable after the entity is deleted. The glide goes on
  // writing to the same object.
  const PosRef position = get_position(e);
  DuremePtr m = move_x(g(), e, 100.0, 0, 8);
  start_x(m);
  frame(50);
  ecs::delete_(e);
  EXPECT_FALSE(m->ended);
  frame(60);
  EXPECT_TRUE(m->ended);
  EXPECT_DOUBLE_EQ(position->y, 8.0);
}

TEST_F(Movement, GlideFollowsAMovingEntityAndStopsWhenItIsGone) {
  Entity leader = board_sprite(10, 0);
  Entity follower = board_sprite(0, 0);
  DuremePtr m = move_regardless_of_stickyness_x(g(), follower, 100.0, leader);
  start_x(m);
  frame(50);
  EXPECT_DOUBLE_EQ(drawn(follower).x, 10.0 * 0.125);
  set_position(leader, 10.0, 8.0);
  frame(25);
  // The start stays at (0, 0) and the target is read anew each frame. At 75 of 100 ms, 0.75^3 =
  // 0.421875 of the way to y = 8 is 3.375.
  EXPECT_DOUBLE_EQ(drawn(follower).y, 8.0 * 0.421875);
  ecs::delete_(leader);
  const Pos at = drawn(follower);
  // The glide notices the missing leader in its next frame: it ends early and leaves the follower
  // where it was last drawn.
  frame(10);
  EXPECT_TRUE(m->ended);
  EXPECT_DOUBLE_EQ(drawn(follower).x, at.x);
  EXPECT_DOUBLE_EQ(drawn(follower).y, at.y);
}

TEST_F(Movement, RelativeMoveTakesItsTargetWhenItStarts) {
  Entity e = board_sprite(1, 1);
  DuremePtr m = move_relative_pos_x(g(), e, 50.0, Pos{3, -1});
  // The step of (3, -1) is added to the position at the start, giving (8, 4). Taken when the move
  // was built, it would give (4, 0).
  set_position(e, 5.0, 5.0);
  start_x(m);
  run_for(60);
  EXPECT_TRUE(m->ended);
  EXPECT_DOUBLE_EQ(drawn(e).x, 8.0);
  EXPECT_DOUBLE_EQ(drawn(e).y, 4.0);
}

TEST_F(Movement, RelativeMoveEndsWhenOnlyItsCompositionHoldsIt) {
  Entity e = board_sprite(1, 1);
  std::weak_ptr<Dureme> weak;
  DuremePtr all;
  {
    // The local handle goes out of scope with this block, so the composition has to keep the move
    // alive while it plays.
    DuremePtr m = move_relative_pos_x(g(), e, 50.0, Pos{2, 0});
    weak = m;
    all = in_parallel(g(), {m, trivial_dureme(g())});
  }
  start_x(all);
  run_for(60);
  EXPECT_TRUE(all->ended);
  EXPECT_DOUBLE_EQ(drawn(e).x, 3.0);
  all.reset();
  run_for(30);
  // A weak handle that is still valid here would mean the finished move is held by something
  // besides the composition.
  EXPECT_TRUE(weak.expired());
}

TEST_F(Movement, SpiralMoveArrivesExactly) {
  Entity e = living(2, 2);
  DuremePtr m = spiral_move_x(g(), e, 100.0, Pos{6, 2});
  start_x(m);
  frame(50);
  EXPECT_NE(drawn(e).y, 2.0);  // swirled sideways on the way
  frame(60);
  EXPECT_TRUE(m->ended);
  EXPECT_DOUBLE_EQ(drawn(e).x, 6.0);
  EXPECT_DOUBLE_EQ(drawn(e).y, 2.0);
  EXPECT_EQ(get_board_position_copy(e).x, 6.0);
}

TEST_F(Movement, DeadEntityOnAStickyCellMoves) {
  Entity mucus = ecs::entity({with(c_sticky, 2), with(c_position, 3.0, 3.0)});
  Entity e = living(3, 3, 0);
  DuremePtr m = move_x(g(), e, 50.0, 4, 3);
  // With health 0 the entity is not held: it gets its new cell and uses up none of the stickiness.
  EXPECT_EQ(get_board_position_copy(e).x, 4.0);
  EXPECT_EQ(stickyness_at(g(), 3, 3), 2);
}

// The held entity shakes and shows "STUCK!" in green; the stickiness counts down to nothing.
TEST_F(Movement, StuckOnAStickyCellShakesAndCountsDown) {
  ecs::entity({with(c_sticky, 2), with(c_position, 3.0, 3.0)});
  Entity e = living(3, 3);
  // Each attempt costs one step of stickiness when the move is built, before it starts: 2 becomes
  // 1, then 0. The thing is then gone, and the third attempt gets through.
  for (int left : {1, 0}) {
    SCOPED_TRACE(left);
    // Emptied each round, so the comparison below sees one "STUCK!" and not one per attempt so
    // far.
    g().shown_texts.clear();
    DuremePtr m = move_x(g(), e, 50.0, 3, 4);
    EXPECT_EQ(get_board_position_copy(e).y, 3.0);
    EXPECT_EQ(stickyness_at(g(), 3, 3), left);
    start_x(m);
    EXPECT_EQ(g().shown_texts, std::vector<std::string>{"STUCK!"});
    frame(50);
    const Pos jitter = *get_offset_position(e);
    // One axis may happen to jitter by exactly 0, so either one being displaced is enough.
    EXPECT_TRUE(jitter.x != 0.0 || jitter.y != 0.0);
    run_for(400);
    EXPECT_TRUE(m->ended);
    EXPECT_EQ(drawn(e).y, 3.0);
  }
  EXPECT_FALSE(sticky_thing_at(g(), 3, 3));
  DuremePtr m = move_x(g(), e, 50.0, 3, 4);
  EXPECT_EQ(get_board_position_copy(e).y, 4.0);
}

TEST_F(Movement, InterpolationIsLinearInT) {
  // 2 + (10 - 2) * 0.25 = 4.
  EXPECT_DOUBLE_EQ(interp(2, 10, 0.25), 4.0);
  Pos p;
  interp_pos(p, Pos{0, 8}, Pos{4, 0}, 0.5);
  EXPECT_DOUBLE_EQ(p.x, 2.0);
  EXPECT_DOUBLE_EQ(p.y, 4.0);
}

}  // namespace
}  // namespace game_testing

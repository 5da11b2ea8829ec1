/*
 * Tests how the smart skeleton deals with things between it and the player. It walks round an
 * obstacle when a way exists, strikes the thing in front of it when it is walled in, and otherwise
 * steps or strikes like the other walking monsters. Each act must also leave it in its normal
 * state, so desperation does not carry over to the next act.
 */
#include "game/monsters/smart_skeleton.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/spawners.h"

namespace game_testing {
namespace {

using namespace game;

class SmartSkeletonTest : public MonsterBoard {};

TEST_F(SmartSkeletonTest, WalledInItStrikesWhatStandsInItsWayXFirst) {
  Entity skeleton = spawn_skeleton_x(g(), 5, 5);
  Entity west = blocker(4, 5), east = blocker(6, 5), north = blocker(5, 4), south = blocker(5, 6);
  struct Row {
    double px, py;   // the player's cell
    Entity* struck;  // the one that takes the blow
  };
  // From (5, 5), a player at (9, 9) is equally far along both axes and x decides, so east is
  // struck; at (5, 9) x already matches, so south is.
  const Row rows[] = {{9, 9, &east}, {1, 9, &west}, {5, 9, &south}, {5, 1, &north}, {9, 5, &east}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "player at " << r.px << ", " << r.py);
    put(player(), r.px, r.py);
    act(skeleton);
    for (Entity* b : {&west, &east, &north, &south}) EXPECT_EQ(health(*b), b == r.struck ? 4 : 5);
    EXPECT_TRUE(pos_eq(cell(skeleton), make_pos_x(5, 5)));
    EXPECT_EQ(behaviour<SmartSkeleton>(skeleton)->get_state(), SkeletonState::normal);
    // The struck one is at 4 now; each row expects to start from 5.
    for (Entity* b : {&west, &east, &north, &south}) ecs::entity_component_set(*b, c_health, 5.0);
  }
}

TEST_F(SmartSkeletonTest, WalksAroundWhatStandsInItsWayInTheSameStep) {
  struct Row {
    const char* name;
    std::function<Entity()> obstacle;  // at (6, 9), between the skeleton and the player
  };
  const Row rows[] = {{"a creature", [&] { return blocker(6, 9); }},
                      {"a column", [&] { return column(6, 9, 2); }}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity skeleton = spawn_skeleton_x(g(), 5, 9);
    Entity obstacle = r.obstacle();
    const double before = health(obstacle);
    act(skeleton);
    const Pos now = cell(skeleton);
    EXPECT_EQ(now.x, 5);
    // Passing above or below is equally good, so either y 8 or y 10 is accepted.
    EXPECT_EQ(std::abs(now.y - 9), 1);
    EXPECT_EQ(health(obstacle), before);
    EXPECT_EQ(behaviour<SmartSkeleton>(skeleton)->get_state(), SkeletonState::normal);
    // Frees the cells for the next row, which uses the same ones.
    ecs::delete_(skeleton);
    ecs::delete_(obstacle);
  }
}

TEST_F(SmartSkeletonTest, FreeWayStepsLikeAFastMonster) {
  Entity skeleton = spawn_skeleton_x(g(), 3, 9, {.health = 2, .speed = 2});
  act(skeleton);
  // Speed 2 covers two cells in one act, from x 3 to x 5.
  EXPECT_TRUE(pos_eq(cell(skeleton), make_pos_x(5, 9)));
  EXPECT_EQ(behaviour<SmartSkeleton>(skeleton)->get_turn(), 2);
}

TEST_F(SmartSkeletonTest, NextToThePlayerItStrikes) {
  Entity skeleton = spawn_skeleton_x(g(), 9, 10);
  act(skeleton);
  EXPECT_EQ(health(player()), 9);
  EXPECT_TRUE(pos_eq(cell(skeleton), make_pos_x(9, 10)));
}

}  // namespace
}  // namespace game_testing

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/skeleton_archer.h"
#include "game/monsters/spawners.h"
#include "game/monsters/spectral_mage.h"
#include "game/world/geometry.h"

namespace game_testing {
namespace {

using namespace game;

class SkeletonArcherTest : public MonsterBoard {};

TEST_F(SkeletonArcherTest, ArrowHitsTheNearestLivingThingOnTheDiagonal) {
  for (bool in_between : {false, true}) {
    SCOPED_TRACE(in_between ? "a creature in between" : "a clear line");
    Entity archer = spawn_skeleton_archer_x(g(), 13, 13);
    Entity other = in_between ? blocker(11, 11) : nullptr;
    act(archer);
    EXPECT_TRUE(pos_eq(cell(archer), make_pos_x(13, 13)));
    EXPECT_EQ(health(player()), in_between ? 10 : 9);
    if (other) {
      EXPECT_EQ(health(other), 4);
    }
    ecs::delete_(archer);
    ecs::delete_(other);
    ecs::entity_component_set(player(), c_health, 10.0);
  }
}

TEST_F(SkeletonArcherTest, FiringSquareOfEqualScoresIsTheFirstRanked) {
  // (13, 13) and (5, 13) score alike from (9, 13); the heap keeps the first one added on top.
  Entity archer = spawn_skeleton_archer_x(g(), 9, 13);
  auto a = behaviour<SkeletonArcher>(archer);
  EXPECT_TRUE(pos_eq(a->get_target_position(), make_pos_x(13, 13)));
}

TEST_F(SkeletonArcherTest, OccupiedSquaresCompeteWithFartherRings) {
  Entity archer = spawn_skeleton_archer_x(g(), 17, 17);
  auto a = behaviour<SkeletonArcher>(archer);
  put(player(), 1, 1);
  // Only (5, 5) .. (9, 9) lie on the board; (5, 5) has the lowest product of distances (96)
  // until a creature on it adds 26, which lets (6, 6) (110) win.
  EXPECT_TRUE(pos_eq(a->get_target_position(), make_pos_x(5, 5)));
  blocker(5, 5);
  EXPECT_TRUE(pos_eq(a->get_target_position(), make_pos_x(6, 6)));
}

class SpectralMageTest : public MonsterBoard {};

TEST_F(SpectralMageTest, PullsAFarCreatureToAFreeCellNearThePlayer) {
  Entity mage = spawn_spectral_mage_x(g(), 14, 14);
  Entity far = blocker(1, 1);
  column(2, 2, 3);
  spawn_spectral_mage_x(g(), 3, 3);
  spawn_bloat_x(g(), 1, 15);  // no meta data: never pulled
  rules.reals = {0.5};        // the one eligible creature's score
  rules.integers = {0};       // the nearest free cell
  // Kept here too: the pull's own animation is not held by the turn that plays it.
  const DuremePtr pull = behaviour<SpectralMage>(mage)->act_arrived();
  play(pull);
  EXPECT_EQ(pos_distance(cell(far), cell(player())), 1);
  EXPECT_TRUE(pos_eq(cell(mage), make_pos_x(14, 14)));
}

TEST_F(SpectralMageTest, FirstOfEqualScoresIsPulled) {
  Entity mage = spawn_spectral_mage_x(g(), 14, 14);
  Entity first = blocker(1, 1);
  Entity second = blocker(1, 3);
  rules.reals = {0.5, 0.5};
  // Kept here too: the pull's own animation is not held by the turn that plays it.
  const DuremePtr pull = behaviour<SpectralMage>(mage)->act_arrived();
  play(pull);
  EXPECT_LT(pos_distance(cell(first), cell(player())), 4);
  EXPECT_TRUE(pos_eq(cell(second), make_pos_x(1, 3)));
}

TEST_F(SpectralMageTest, HopsInPlaceWhenNothingCanBePulled) {
  Entity mage = spawn_spectral_mage_x(g(), 14, 14);
  Entity near = blocker(9, 11);  // closer than 4 to the player
  column(1, 1, 3);
  spawn_spectral_mage_x(g(), 2, 2);
  // Kept here too: the pull's own animation is not held by the turn that plays it.
  const DuremePtr pull = behaviour<SpectralMage>(mage)->act_arrived();
  play(pull);
  EXPECT_TRUE(pos_eq(cell(near), make_pos_x(9, 11)));
  EXPECT_TRUE(pos_eq(cell(mage), make_pos_x(14, 14)));
  EXPECT_TRUE(pos_eq(cell(player()), make_pos_x(9, 9)));
}

}  // namespace
}  // namespace game_testing

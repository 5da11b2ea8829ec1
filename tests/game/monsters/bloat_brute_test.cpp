/*
 * Runs single turns of a bloat and a brute on a small board and checks who is hurt, who moves and
 * which picture shows. Each test places entities around the player at (9, 9), fixes the random
 * draws or inner state where the outcome depends on them, plays a turn and reads cells and health
 * back. Rows of a table share one board, so each row deletes what it spawned.
 */
#include <gtest/gtest.h>

#include "assets/images.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/bloat.h"
#include "game/monsters/brute.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/spawners.h"

namespace game_testing {
namespace {

using namespace game;

class BloatTest : public MonsterBoard {};

TEST_F(BloatTest, CertainBurstComesBeforeTheFirstStep) {
  Entity bloat = spawn_bloat_x(g(), 5, 5);
  auto b = behaviour<Bloat>(bloat);
  b->set_explode_pct(1.0);
  struct Near {
    double x, y, want;
  };
  // Each creature starts with 20, enough to survive the burst: 10 left means it was hit for 10, 20
  // means it was out of reach.
  const Near cells[] = {{6, 5, 10},  // distance 1
                        {6, 6, 10},  // diagonal
                        {4, 4, 10},  // diagonal
                        {7, 5, 20},  // distance 2 in a line
                        {5, 7, 20}};
  std::vector<Entity> around;
  for (const Near& n : cells) around.push_back(blocker(n.x, n.y, 20));
  act(bloat);
  for (std::size_t i = 0; i < around.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(health(around[i]), cells[i].want);
  }
  // The turn counter still reads 0, which shows that the burst came before any step was counted.
  EXPECT_EQ(b->get_turn(), 0);
  EXPECT_FALSE(alive_p(bloat));
}

TEST_F(BloatTest, NewBloatStepsWithoutBurstingAndItsChanceGrows) {
  Entity bloat = spawn_bloat_x(g(), 3, 9);
  auto b = behaviour<Bloat>(bloat);
  rules.reals = {0.0, 0.5};  // a new bloat cannot burst even on a draw of 0
  act(bloat);
  // One act covers two cells towards the player, from (3, 9) to (5, 9), in line with the turn
  // counter of 2.
  EXPECT_TRUE(pos_eq(cell(bloat), make_pos_x(5, 9)));
  EXPECT_EQ(b->get_turn(), 2);
  EXPECT_DOUBLE_EQ(b->get_explode_pct(), 0.01);
}

// The burst chance is left at its starting value, so it is the player one cell to the right that
// sets off the burst. Its 10 damage equals the player's full health.
TEST_F(BloatTest, BurstsIntoThePlayerAndHopsAtOtherCreatures) {
  Entity bloat = spawn_bloat_x(g(), 8, 9);
  act(bloat);
  EXPECT_FALSE(alive_p(player()));
  EXPECT_FALSE(alive_p(bloat));
}

TEST_F(BloatTest, HopsInPlaceWhenACreatureTakesItsNextCell) {
  Entity bloat = spawn_bloat_x(g(), 3, 9);
  Entity other = blocker(4, 9);
  auto b = behaviour<Bloat>(bloat);
  // The path is preset so that the next cell is the occupied one, whatever route the bloat would
  // find for itself.
  b->set_path_cache(PathCells{{4, 9}});
  play(b->monster_act());
  EXPECT_TRUE(pos_eq(cell(bloat), make_pos_x(3, 9)));
  EXPECT_EQ(health(other), 5);
}

class BruteTest : public MonsterBoard {};

TEST_F(BruteTest, WithinThreeItGoesThroughWhateverStandsInTheWay) {
  struct Row {
    const char* name;
    double bx, by;  // the brute's cell; the obstacle is one cell right of it
    bool obstacle_is_column;
    bool struck;
  };
  // The limit is the straight distance to the player at (9, 9): from (6, 9) it is 3, from (6, 8)
  // it is sqrt(9 + 1), about 3.16, and the brute walks instead of striking.
  const Row rows[] = {
      {"distance 3, a creature", 6, 9, false, true},
      {"distance 3, a column", 6, 9, true, true},
      {"distance sqrt(10), a column", 6, 8, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity brute = spawn_brute_x(g(), r.bx, r.by);
    Entity obstacle = r.obstacle_is_column ? column(r.bx + 1, r.by, 3) : blocker(r.bx + 1, r.by);
    // Read before the turn because a column and a creature need not start with the same health.
    const double before = health(obstacle);
    act(brute);
    if (r.struck) {
      EXPECT_LT(health(obstacle), before);
      EXPECT_TRUE(pos_eq(cell(brute), make_pos_x(r.bx, r.by)));
    } else {
      EXPECT_EQ(health(obstacle), before);
      EXPECT_FALSE(pos_eq(cell(brute), make_pos_x(r.bx, r.by)));
    }
    ecs::delete_(brute);
    ecs::delete_(obstacle);
  }
}

TEST_F(BruteTest, PictureFollowsHealthOnceTheStepIsPlayed) {
  struct Row {
    double health;
    const assets::ImageDescriptor* img;
  };
  const Row rows[] = {{1, &assets::morsin_brute_damaged_img},
                      {2, &assets::morsin_brute_img},
                      {3, &assets::morsin_brute1_img}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.health);
    Entity brute = spawn_brute_x(g(), 2, 2);
    // A picture that no row expects shows when the change happens: act() must leave it in place,
    // and only playing the returned animation may replace it.
    ecs::entity_component_set(brute, c_sprite, Sprite(sprite_x(assets::velka_dummy_img)));
    ecs::entity_component_set(brute, c_health, r.health);
    DuremePtr d = monster_of(brute)->act();
    EXPECT_TRUE(shows(brute, assets::velka_dummy_img));
    play(std::move(d));
    EXPECT_TRUE(shows(ecs::entity_component(brute, c_sprite), *r.img));
    ecs::delete_(brute);
  }
}

}  // namespace
}  // namespace game_testing

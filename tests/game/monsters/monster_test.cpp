/*
 * Tests the behaviour that the walking monsters share: choosing the next cell, finding a path,
 * taking several steps in one act and timing those steps. Most tests place a monster relative to
 * the player at (9, 9), play one act and compare cells and health. Speed ties the parts together,
 * since it sets both how many steps an act may take and how long each one lasts; for the mari-lwyd
 * it is derived from health.
 */
#include "game/monsters/monster.h"

#include <gtest/gtest.h>

#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/bloat.h"
#include "game/monsters/mari_lwyd.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/spawners.h"

namespace game_testing {
namespace {

using namespace game;

class MonsterTest : public MonsterBoard {};

TEST_F(MonsterTest, NextCellDecidesTheStep) {
  struct Row {
    const char* name;
    double mx, my;            // the monster's cell
    bool blocker_on_the_way;  // a living thing at (8, 9)
    double want_x, want_y;    // the monster's cell after the step
    double player_health;
  };
  const Row rows[] = {
      {"free cell: moves", 6, 9, false, 7, 9, 10},
      {"the player: strikes it", 8, 9, false, 8, 9, 9},
      {"another creature: stays", 7, 9, true, 7, 9, 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity e = blocker(r.mx, r.my);
    Entity other = r.blocker_on_the_way ? blocker(8, 9) : nullptr;
    // The behaviour is held by the test and not attached to the entity, so a plain blocker can be
    // driven by it.
    auto m = std::make_shared<PlainMonster>(g(), e, 150.0);
    play(m->act());
    EXPECT_TRUE(pos_eq(cell(e), make_pos_x(r.want_x, r.want_y)));
    EXPECT_EQ(health(player()), r.player_health);
    if (other) {
      EXPECT_EQ(health(other), 5);
    }
    // The rows reuse the same few cells, so each row must clear its bodies before the next one is
    // set up.
    ecs::delete_(e);
    ecs::delete_(other);
    // The second row's blow leaves the player at 9, while the third row expects 10.
    ecs::entity_component_set(player(), c_health, 10.0);
  }
}

TEST_F(MonsterTest, UnreachableTargetGivesNoPath) {
  // A corner cell has two neighbours, so two columns are enough to shut it in.
  Entity e = blocker(0, 0);
  column(1, 0, 3);
  column(0, 1, 3);
  auto m = std::make_shared<PlainMonster>(g(), e, 150.0);
  EXPECT_FALSE(m->get_next_position());
  play(m->act());
  EXPECT_TRUE(pos_eq(cell(e), make_pos_x(0, 0)));
}

TEST_F(MonsterTest, FindPathLeavesOutTheStartCell) {
  ecs::Grid& grid = get_empty_grid(g());
  auto path = find_path(make_pos_x(2, 2), make_pos_x(2, 5), grid);
  ASSERT_TRUE(path);
  // The cells are (2, 3), (2, 4) and (2, 5); the start at (2, 2) is not among them.
  ASSERT_EQ(path->size(), 3u);
  EXPECT_EQ(path->front(), (ecs::Cell{2, 3}));
  EXPECT_EQ(path->back(), (ecs::Cell{2, 5}));
}

TEST_F(MonsterTest, FastMonsterWalledInHasNoPathAtEveryStep) {
  Entity red = spawn_fast_skeleton_x(g(), 4, 4);
  for (auto [x, y] : {std::pair{3, 4}, {5, 4}, {4, 3}, {4, 5}}) column(x, y, 3);
  auto m = behaviour<FastMonster>(red);
  m->set_speed(3);
  DuremePtr d = m->act();
  // All three steps are decided within the act, before anything plays, and a step without a path
  // still counts.
  EXPECT_EQ(m->get_turn(), 3);
  EXPECT_FALSE(m->get_path_cache());
  play(std::move(d));
  EXPECT_TRUE(pos_eq(cell(red), make_pos_x(4, 4)));
}

TEST_F(MonsterTest, FastMonsterStopsStepsOnceThePlayerIsDead) {
  // One blow kills the player, so two of the three steps allowed by the speed are not taken.
  ecs::entity_component_set(player(), c_health, 1.0);
  Entity red = spawn_fast_skeleton_x(g(), 8, 9);
  auto m = behaviour<FastMonster>(red);
  m->set_speed(3);
  play(m->act());
  EXPECT_EQ(m->get_turn(), 1);
  EXPECT_FALSE(alive_p(player()));
}

TEST_F(MonsterTest, StepDurationIsTheMoveDurationOverTheSpeed) {
  // Shared by the last three rows, which must run in order: it starts at health 3, and the later
  // rows lower it to 2 and then 1, giving 200 / 1, 200 / 2 and 200 / 3.
  Entity mari = spawn_mari_lwyd_x(g(), 2, 2);
  struct Row {
    const char* name;
    std::function<double()> duration;
    double want;
  };
  const Row rows[] = {
      {"bloat", [&] { return behaviour<Bloat>(spawn_bloat_x(g(), 1, 1))->get_move_duration(); },
       75.0},
      {"valkyrie",
       [&] {
         return behaviour<PlainMonster>(spawn_skeleton_valkyrie(g(), 3, 3))->get_move_duration();
       },
       75.0},
      {"skeleton",
       [&] { return behaviour<PlainMonster>(spawn_skeleton_x(g(), 4, 4))->get_move_duration(); },
       150.0},
      {"mari-lwyd at 3", [&] { return behaviour<PlainMonster>(mari)->get_move_duration(); }, 200.0},
      {"mari-lwyd at 2",
       [&] {
         ecs::entity_component_set(mari, c_health, 2.0);
         return behaviour<PlainMonster>(mari)->get_move_duration();
       },
       100.0},
      {"mari-lwyd at 1",
       [&] {
         ecs::entity_component_set(mari, c_health, 1.0);
         return behaviour<PlainMonster>(mari)->get_move_duration();
       },
       200.0 / 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_DOUBLE_EQ(r.duration(), r.want);
  }
}

TEST_F(MonsterTest, MariLwydSpeedFollowsHealth) {
  Entity mari = spawn_mari_lwyd_x(g(), 2, 2);
  auto m = behaviour<MariLwyd>(mari);
  // Within 1 to 3 the speed is 4 less the health; above 3 it stays at 1.
  const std::pair<double, int> rows[] = {{3, 1}, {2, 2}, {1, 3}, {4, 1}, {7, 1}};
  for (auto [h, speed] : rows) {
    SCOPED_TRACE(h);
    ecs::entity_component_set(mari, c_health, h);
    EXPECT_EQ(m->get_speed(), speed);
  }
  // At health 0 the speed is 1 again, not the 4 that the same subtraction would give.
  ecs::entity_component_set(mari, c_health, 0.0);
  EXPECT_EQ(m->get_speed(), 1);
}

TEST_F(MonsterTest, MariLwydAtOneHealthTakesThreeSteps) {
  Entity mari = spawn_mari_lwyd_x(g(), 2, 9);
  ecs::entity_component_set(mari, c_health, 1.0);
  play(monster_of(mari)->act());
  // Three cells along the row towards the player, from x 2 to x 5.
  EXPECT_TRUE(pos_eq(cell(mari), make_pos_x(5, 9)));
}

}  // namespace
}  // namespace game_testing

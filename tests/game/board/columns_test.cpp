/*
 * Spawns columns singly, in runs and in sets of runs, and checks which cells they take, what
 * health they get and how many random numbers they use; highlight tiles are checked for their
 * frames. Draws come from rules.integers where a test fills it, so a test can script a whole
 * layout. Each test reads the returned entities, in the order in which they were made, against a
 * list of cells.
 */
#include "game/board/columns.h"

#include <gtest/gtest.h>

#include "assets/images.h"
#include "game/board/occupancy.h"
#include "game/monsters/spawners.h"
#include "game/spawning/spawning_fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/sprite_tables.h"

namespace game_testing {
namespace {

using namespace game;

class Columns : public SpawningTest {
 protected:
  static std::vector<Pos> cells(const std::vector<Entity>& es) {
    std::vector<Pos> out;
    for (const Entity& e : es) out.push_back(get_board_position_copy(e));
    return out;
  }
  // Order counts as well as content, so the expected lists also pin the direction in which a run
  // is laid.
  static bool same(const std::vector<Pos>& a, const std::vector<Pos>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!pos_equal_p(a[i], b[i])) return false;
    return true;
  }
};

TEST_F(Columns, AColumnIsABlockingObstacleWithAPictureByHealth) {
  // The picture follows the health up to 3: a health of 5 still shows the new column, and 0 shows
  // the same wreck as 1.
  struct Row {
    double health;
    const assets::ImageDescriptor& look;
  } rows[] = {{0, assets::morsin_columnWrecked_img},
              {1, assets::morsin_columnWrecked_img},
              {2, assets::morsin_columnDamaged_img},
              {3, assets::morsin_columnNew_img},
              {5, assets::morsin_columnNew_img}};
  double x = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.health);
    const Entity c = spawn_column_x(g(), x, 2, r.health);
    EXPECT_TRUE(shows(c, r.look));
    EXPECT_EQ(get_health(c), r.health);
    EXPECT_TRUE(column_p(c) && blocking_p(c) && impassable_p(c));
    EXPECT_EQ(get_valence(c), 1.0);
    EXPECT_EQ(get_defense_data(c).slice, 0.75);
    EXPECT_EQ(ecs::entity_component(c, c_health_sprite_map).max_health, 3);
    x += 1;
  }
}

TEST_F(Columns, ARunVisitsNPlusOneCellsAndSkipsTakenAndRefusedOnes) {
  // Stands in the way of the second row's run: from (5, 1) down with n = 4 it visits y = 1 to 5
  // and leaves out y = 4.
  blocker(5, 4);
  struct Row {
    const char* what;
    int x, y;
    PointFunction step;
    int n;
    CellPredicate pred;
    std::vector<Pos> made;
  } rows[] = {
      {"n = 0", 2, 2, point_right_x, 0, nullptr, {{2, 2}}},
      {"down 3", 5, 1, point_down_x, 4, nullptr, {{5, 1}, {5, 2}, {5, 3}, {5, 5}}},
      {"off the right edge", 17, 12, point_right_x, 3, nullptr, {{17, 12}}},
      {"in from the left", -2, 14, point_right_x, 4, nullptr, {{0, 14}, {1, 14}, {2, 14}}},
      {"over the player", 7, 9, point_right_x, 3, nullptr, {{7, 9}, {8, 9}, {10, 9}}},
      {"refused cells",
       12,
       3,
       point_up_x,
       3,
       [](int, int y) { return y != 2; },
       {{12, 3}, {12, 1}, {12, 0}}},
      {"across an earlier run", 4, 3, point_right_x, 2, nullptr, {{4, 3}, {6, 3}}},
  };
  // The rows share one board and must keep their order: the last run, x = 4 to 6 on row 3, skips
  // (5, 3) because the second row put a column there.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<Entity> made = spawn_column_run_x(g(), r.x, r.y, r.step, r.n, r.pred);
    EXPECT_TRUE(same(cells(made), r.made));
    for (const Entity& c : made) {
      const double h = get_health(c);
      EXPECT_TRUE(h == 1 || h == 2) << h;
    }
  }
}

TEST_F(Columns, TheirHealthIsOneOrTwoByTheDraw) {
  // Scripted draws, taken from the front: a column's health is its draw plus 1, so 0 and 1 give 1
  // and 2.
  rules.integers = {0, 1};
  const std::vector<Entity> made = spawn_column_run_x(g(), 3, 14, point_right_x, 1);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(get_health(made[0]), 1);
  EXPECT_EQ(get_health(made[1]), 2);
}

TEST_F(Columns, RunsAreFiveAndUpToNMoreInDrawnPlacesAndDirections) {
  // 5 + 1 runs; each draws x, y, the direction (up, down, left, right), the length - 2, and
  // then one health per column it makes.
  rules.integers = {1,  0,  0, 3, 0, 0, 0, 0,           // (0, 0) right, 3 cells
                    10, 10, 1, 4, 0, 0, 0, 0, 0, 0, 0,  // (10, 10) down, 7 cells
                    17, 3,  3, 2, 0,                    // (17, 3) right: only (17, 3)
                    9,  8,  1, 0, 0, 0,                 // (9, 8) down, over the player
                    0,  0,  1, 0, 0, 0,                 // (0, 0) down: its first cell taken
                    3,  16, 0, 0, 0, 0, 0};             // (3, 16) up
  const std::vector<Entity> made = spawn_column_runs_x(g(), 10);
  const std::vector<Pos> expected = {
      {0, 0},   {1, 0},   {2, 0},                                            // run 1
      {10, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}, {10, 15}, {10, 16},  // run 2
      {17, 3},                                                               // run 3
      {9, 8},   {9, 10},                                                     // run 4
      {0, 1},   {0, 2},                                                      // run 5
      {3, 16},  {3, 15},  {3, 14},                                           // run 6
  };
  EXPECT_TRUE(same(cells(made), expected));
  // An empty list shows that skipped cells draw no health: run 4 visits three cells, passes over
  // the player on (9, 9) and takes two draws. One draw too many would shift the numbers of the
  // runs after it.
  EXPECT_TRUE(rules.integers.empty());
  EXPECT_THROW(spawn_column_runs_x(g(), 0), std::invalid_argument);
}

TEST_F(Columns, SeededRunsMakeFiveToFourteenRunsOfThreeToSevenCells) {
  for (int i = 0; i < 50; ++i) {
    const int before = rules.integers_drawn;
    const std::vector<Entity> made = spawn_column_runs_x(g(), 10, [](int, int) { return false; });
    EXPECT_TRUE(made.empty());  // every cell refused: only the runs' own draws are made
    // One draw picks the number of runs and each run takes four: 21 draws mean (21 - 1) / 4 = 5
    // runs, 57 mean 14.
    const int runs = (rules.integers_drawn - before - 1) / 4;  // four draws a run
    EXPECT_EQ((rules.integers_drawn - before - 1) % 4, 0);
    EXPECT_GE(runs, 5);
    EXPECT_LE(runs, 14);
  }
}

TEST_F(Columns, HighlightTilesFlowByTheirNumber) {
  // The rotation is k modulo 16, brought into 0 to 15 for a negative k too: 18 gives 2 and -1
  // gives 15, where % alone would give -1.
  struct Row {
    std::int64_t k;
    std::size_t rotation;
  } rows[] = {{0, 0}, {1, 1}, {15, 15}, {16, 0}, {18, 2}, {-1, 15}};
  const SpriteTables& t = g().tables;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.k);
    const Entity plain = spawn_highlight_tile_x(g(), 3, 4, r.k);
    const Entity red = spawn_red_highlight_tile_x(g(), 3, 4, r.k);
    const Entity blue = spawn_blue_highlight_tile_x(g(), 3, 4, r.k);
    // Compares pointers, so the tile has to share the table's frame list and not hold a copy of
    // it.
    EXPECT_EQ(ecs::entity_component(plain, c_animation_cycle).frames,
              t.highlight_frames_rotations[r.rotation]);
    EXPECT_EQ(ecs::entity_component(red, c_animation_cycle).frames,
              t.red_highlight_frames_rotations[r.rotation]);
    EXPECT_EQ(ecs::entity_component(blue, c_animation_cycle).frames,
              t.blue_highlight_frames_rotations[r.rotation]);
    EXPECT_EQ(ecs::entity_component(plain, c_animation_cycle).period, 1000.0);
    // Puts the tile under what stands on the board: even on row 17 its depth is 17 - 20 = -3,
    // below the 0 of a plain sprite on row 0.
    EXPECT_EQ(ecs::entity_component(plain, c_offset), -20.0);
    // The first picture is set at spawning, so the tile looks right before its animation has had a
    // frame.
    EXPECT_EQ(std::get<Picture>(ecs::entity_component(plain, c_sprite)),
              std::get<Picture>(t.highlight_frames_rotations[r.rotation]->front()));
  }
}

}  // namespace
}  // namespace game_testing

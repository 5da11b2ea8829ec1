/*
 * Checks who stands where on the 18 by 18 board and which cells are free. Living entities are
 * placed by board position, and the queries answer from those positions: the occupant of a cell,
 * neighbours, the best match by score, whether a bolt may pass, and lists of free cells. Standing
 * somewhere and being alive are separate questions, so a dead entity still fills its cell. The
 * random picks draw from the scripted rules stream, which makes their order predictable.
 */
#include "game/board/occupancy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ecs/system.h"
#include "game/board/board_fixture.h"
#include "game/world/body.h"
#include "game/world/geometry.h"

namespace game_testing {
namespace {

using namespace game;

class Occupancy : public BoardTest {};

TEST_F(Occupancy, LivingThingAtAnswersOffBoardEmptyOrTheThing) {
  Entity a = living(4, 5);
  struct Row {
    // Cells run from 0 to 17 on both axes, so 18 and -1 are off the board. The three answers
    // exclude one another, and the entity is compared only when the cell is on the board and
    // taken.
    double x, y;
    bool off, none;
  } rows[] = {{-1, 3, true, false}, {18, 0, true, false},  {0, 18, true, false},
              {0, 0, false, true},  {17, 17, false, true}, {4, 5, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    const Occupant o = living_thing_at(g(), r.x, r.y);
    EXPECT_EQ(o.out_of_bounds(), r.off);
    EXPECT_EQ(o.none(), r.none);
    if (!r.off && !r.none) {
      EXPECT_EQ(o.entity, a);
    }
  }
}

TEST_F(Occupancy, DeadOrDoomedThingsStandButAreNotAlive) {
  Entity dead = living(1, 1, 0);
  Entity doomed = living(2, 1, 3);
  // The mark alone makes it count as not alive, although its health is still 3.
  mark_as_to_delete(doomed);
  // Any health above 0 is enough, even half a point.
  Entity fine = living(3, 1, 0.5);
  EXPECT_EQ(living_thing_at(g(), 1, 1).entity, dead);
  EXPECT_EQ(living_thing_at(g(), 2, 1).entity, doomed);
  EXPECT_FALSE(alive_p(dead));
  EXPECT_FALSE(alive_p(doomed));
  EXPECT_TRUE(alive_p(fine));
  // An empty handle counts as dead, so callers can ask about an entity that may not be there.
  EXPECT_TRUE(dead_p(Entity()));
  EXPECT_FALSE(alive_p(board_sprite(5, 5)));  // no health
}

TEST_F(Occupancy, AdjacencyLeavesColumnsOut) {
  living(5, 4);
  living(6, 5);
  Entity column = living(4, 5);
  // Placed next to the centre like the others, so this tag is the one thing that keeps it out of
  // the result.
  ecs::add_component(column, t_column);
  living(6, 6);  // diagonal
  living(5, 5);  // the cell itself
  const std::vector<Entity> next =
      ecs::system_filter_entities(living_adjacent_to_predicate(5, 5), g().sys.living_on_board);
  // Collected into a set, so the test does not depend on the order in which the filter returns
  // entities.
  std::set<std::pair<double, double>> cells;
  for (const Entity& e : next) cells.insert({get_board_position(e)->x, get_board_position(e)->y});
  EXPECT_EQ(cells, (std::set<std::pair<double, double>>{{5, 4}, {6, 5}}));
}

TEST_F(Occupancy, BestLivingThingTakesTheFirstOfEqualScores) {
  Entity a = living(1, 1, 2);
  Entity b = living(2, 1, 5);
  Entity c = living(3, 1, 5);
  // b and c both score 5, and b was made first. A later entity has to beat the best score, not
  // just equal it.
  EXPECT_EQ(best_living_thing_satisfying(
                g(), [](const Entity&, const PosRef&, double h) { return std::optional(h); }),
            b);
  EXPECT_EQ(best_living_thing_satisfying(g(),
                                         [&](const Entity& e, const PosRef&, double) {
                                           // An empty score rules an entity out. A score of -5
                                           // still wins when it is the only one, so the search
                                           // must not start from a best of 0.
                                           return e == c ? std::optional(-5.0) : std::nullopt;
                                         }),
            c);
  EXPECT_FALSE(best_living_thing_satisfying(
      g(), [](const Entity&, const PosRef&, double) { return std::optional<double>(); }));
}

TEST_F(Occupancy, BoltPassesEmptyCellsAndThingsThatDoNotBlock) {
  living(3, 3);
  Entity wall = living(4, 3);
  ecs::add_component(wall, t_blocking);
  // Off the board a bolt is refused, though nothing stands there to block it.
  EXPECT_FALSE(position_allows_bolt_p(g(), Pos{18, 3}));
  EXPECT_TRUE(position_allows_bolt_p(g(), Pos{2, 3}));
  EXPECT_TRUE(position_allows_bolt_p(g(), Pos{3, 3}));
  EXPECT_FALSE(position_allows_bolt_p(g(), Pos{4, 3}));
}

TEST_F(Occupancy, FreeCellsLeaveOccupiedCellsOut) {
  living(0, 0);
  living(5, 5);
  living(17, 9);
  Entity away = living(3, 3);
  set_board_position_pair(away, 30.0, 3.0);  // standing off the board blocks nothing
  const std::vector<Pos> all = empty_positions_on_board(g());
  // 18 * 18 = 324 cells less the three taken ones.
  EXPECT_EQ(all.size(), 324u - 3u);
  const std::vector<Pos> edge = empty_edge_positions_on_board(g());
  // The rim has 4 * 18 - 4 = 68 cells, as each corner belongs to two sides. (0, 0) and (17, 9) are
  // taken there; (5, 5) lies inside.
  EXPECT_EQ(edge.size(), 68u - 2u);
  for (const Pos& p : edge) EXPECT_TRUE(p.x == 0 || p.y == 0 || p.x == 17 || p.y == 17);
  auto has = [](const std::vector<Pos>& v, double x, double y) {
    return std::any_of(v.begin(), v.end(), [&](const Pos& p) { return p.x == x && p.y == y; });
  };
  EXPECT_FALSE(has(all, 5, 5));
  EXPECT_TRUE(has(all, 3, 3));
  EXPECT_FALSE(has(edge, 17, 9));
  const std::vector<Pos> near = empty_positions_on_board_sorted_by(
      g(),
      [](const Pos& a, const Pos& b) {
        return pos_distance(a, {9, 9}) < pos_distance(b, {9, 9});
      },
      [](const Pos& p) { return p.x < 3; });
  // The filter keeps columns 0 to 2, 54 cells, and (0, 0) is taken, which leaves 53.
  ASSERT_EQ(near.size(), 3u * 18u - 1u);
  EXPECT_EQ(near.front().x, 2.0);
  // (2, 9) is the nearest cell that passes the filter: same row as (9, 9), 7 columns away.
  EXPECT_EQ(near.front().y, 9.0);
  EXPECT_EQ(near.back().x, 0.0);
}

TEST_F(Occupancy, ShuffledCellsFollowTheRulesStreamAndKeepTiesInGridOrder) {
  // Everything but three cells taken.
  std::vector<Pos> free_cells = {{4, 2}, {9, 9}, {1, 16}};
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x) {
      const bool keep_free = std::any_of(free_cells.begin(), free_cells.end(),
                                         [&](const Pos& p) { return p.x == x && p.y == y; });
      if (!keep_free) living(x, y);
    }
  // Cells draw their keys row by row: (4, 2) gets 500, (9, 9) gets 100 and (1, 16) gets 500.
  // Sorted by key, (9, 9) leads, and the two cells with 500 keep their row order.
  rules.integers = {500, 100, 500};
  const std::vector<Pos> s = shuffled_empty_positions_on_board(g());
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].x, 9.0);
  EXPECT_EQ(s[1].x, 4.0);
  EXPECT_EQ(s[2].x, 1.0);
  rules.integers = {7, 3, 9};
  // The keys are now 7, 3 and 9 in the same cell order, and the cell with the smallest key, (9,
  // 9), is picked.
  EXPECT_EQ(random_empty_position(g())->x, 9.0);
  // Fills the last three cells, so both random picks must come back empty on a full board.
  living(4, 2);
  living(9, 9);
  living(1, 16);
  EXPECT_FALSE(random_empty_position(g()));
  EXPECT_FALSE(random_empty_edge_position(g()));
}

}  // namespace
}  // namespace game_testing

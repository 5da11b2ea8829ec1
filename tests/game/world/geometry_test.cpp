/*
 * Checks the board geometry, floored arithmetic, distances, random offsets and small list helpers
 * against tables of inputs and expected answers. The board runs from 0 up to but not including 18
 * on both axes, and y grows downwards, so a step up lowers y. The functions work on plain values,
 * so no game fixture is needed; those that draw random numbers get a scripted generator that hands
 * out listed values in order.
 */
#include "game/world/geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/support/fakes.h"

namespace {

using namespace game;

TEST(Geometry, BoardBounds) {
  struct Case {
    double x, y;
    // The upper limit is exclusive and not rounded: 17.5 is still on the board, while 18 and -0.5
    // are off.
    bool on;
  } cases[] = {{0, 0, true},   {17, 17, true},  {18, 0, false},  {-1, 5, false},
               {0, 18, false}, {17.5, 3, true}, {-0.5, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(point_on_board_p(c.x, c.y), c.on);
    EXPECT_EQ(position_on_board_p({c.x, c.y}), c.on);
  }
}

TEST(Geometry, StepsAndOffsets) {
  struct Case {
    const char* name;
    // Steps are not held to the board: three up from y 2 gives -1. A caller that needs a real cell
    // has to test the result itself.
    Pos got, want;
  } cases[] = {
      {"pos_up off the top", pos_up({3, 0}), {3, -1}},
      {"pos_down", pos_down({3, 0}), {3, 1}},
      {"pos_left", pos_left({3, 0}), {2, 0}},
      {"pos_right", pos_right({3, 0}), {4, 0}},
      {"offset right 3", offset_position({2, 2}, Direction::right, 3), {5, 2}},
      {"offset up 3", offset_position({2, 2}, Direction::up, 3), {2, -1}},
      {"offset left by coordinates", offset_position(2, 2, Direction::left, 1), {1, 2}},
      {"offset down by coordinates", offset_position(2, 2, Direction::down, 4), {2, 6}},
      {"next pos of down", direction_to_next_pos(Direction::down)({7, 7}), {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.x, c.want.x);
    EXPECT_EQ(c.got.y, c.want.y);
  }
  EXPECT_EQ(point_up(4, 4), (Point{4, 3}));
  // The order of this table matters to whoever indexes it: entry 3 is the step to the right.
  EXPECT_EQ(point_functions_x[3]({4, 4}), (Point{5, 4})) << "up, down, left, right";
}

TEST(Geometry, DirectionBetweenPositions) {
  struct Case {
    Pos a, b;
    // Only a straight line has a direction, at whatever distance: (4, 4) to (4, 1) is up. A
    // diagonal or the same cell gives nothing.
    std::optional<Direction> d;
  } cases[] = {{{4, 4}, {4, 1}, Direction::up},   {{4, 4}, {4, 9}, Direction::down},
               {{4, 4}, {0, 4}, Direction::left}, {{4, 4}, {5, 4}, Direction::right},
               {{4, 4}, {5, 5}, std::nullopt},    {{4, 4}, {4, 4}, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.b.x) + ", " + std::to_string(c.b.y));
    EXPECT_EQ(pos_diff_to_direction(c.a, c.b), c.d);
  }
}

TEST(Geometry, Diagonals) {
  const Pos p{5, 5};
  struct Case {
    const char* name;
    PosPredicate pred;
    // Both coordinates must differ from p by the same amount, with signs that depend on the
    // diagonal: ne accepts (4, 4) and (2, 2) for p at (5, 5). The point p itself lies on none of
    // them.
    std::vector<Pos> yes, no;
  } cases[] = {
      {"ne", ne_diagonal_from(p), {{4, 4}, {2, 2}}, {{6, 6}, {5, 5}, {4, 6}}},
      {"nw", nw_diagonal_from(p), {{6, 4}, {8, 2}}, {{4, 6}, {5, 5}}},
      {"sw", sw_diagonal_from(p), {{6, 6}, {9, 9}}, {{4, 4}, {5, 5}}},
      {"se", se_diagonal_from(p), {{4, 6}, {1, 9}}, {{6, 4}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Pos& q : c.yes) EXPECT_TRUE(c.pred(q)) << q.x << "," << q.y;
    for (const Pos& q : c.no) EXPECT_FALSE(c.pred(q)) << q.x << "," << q.y;
  }
}

TEST(Geometry, FlooredModuloAndDivision) {
  struct Case {
    // The quotient rounds down and the remainder takes the sign of the divisor, unlike the
    // built-in operators: -7 = 3 * -3 + 2, where % would give -1. With a negative divisor, 7 = -3
    // * -3 + -2.
    std::int64_t a, m, mod, div;
  } cases[] = {{7, 3, 1, 2}, {-7, 3, 2, -3},  {-1, 1000, 999, -1}, {-1000, 1000, 0, -1},
               {0, 5, 0, 0}, {7, -3, -2, -3}, {-30, 30, 0, -1},    {-31, 30, 29, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " mod " + std::to_string(c.m));
    EXPECT_EQ(floor_mod(c.a, c.m), c.mod);
    EXPECT_EQ(floor_div(c.a, c.m), c.div);
    // The floating-point form must agree with the integer one on whole numbers.
    EXPECT_EQ(floor_mod(static_cast<double>(c.a), static_cast<double>(c.m)),
              static_cast<double>(c.mod));
  }
  EXPECT_DOUBLE_EQ(floor_mod(-0.25, 1.0), 0.75);
}

TEST(Geometry, DistancesAndRandomOffsets) {
  EXPECT_EQ(distance(0, 0, 3, 4), 5.0);
  EXPECT_EQ(pos_distance({1, 1}, {4, 5}), 5.0);
  const Pos n = norm({3, 4});
  // The vector (3, 4) has length 5, so its parts become 3 / 5 and 4 / 5.
  EXPECT_DOUBLE_EQ(n.x, 0.6);
  EXPECT_DOUBLE_EQ(n.y, 0.8);
  game_testing::ScriptedRng rng;
  // Drawn in this order: the x offset, the y offset, then the interval below.
  rng.reals = {0.0, 0.5, 0.25};
  const Pos j = copy_pos_plus_random_offset({10, 10}, 2, 4, rng);
  EXPECT_EQ(j.x, 9.0);   // 0.0 * 2 - 1
  EXPECT_EQ(j.y, 10.0);  // 0.5 * 4 - 2
  // The draw is scaled onto the interval: 2 + 0.25 * (6 - 2) = 3.
  EXPECT_EQ(random_float_in_interval(2, 6, rng), 3.0);
  // The four draws map to up, down, left and right, the same order as the step table.
  rng.integers = {0, 1, 2, 3};
  std::vector<Direction> ds;
  for (int i = 0; i < 4; ++i) ds.push_back(random_direction(rng));
  EXPECT_EQ(ds, (std::vector<Direction>{Direction::up, Direction::down, Direction::left,
                                        Direction::right}));
}

TEST(ListUtilities, UniqueGroupByAndIndexOf) {
  // The first occurrence is kept and the order of the rest does not change.
  EXPECT_EQ(unique(std::vector<char>{'a', 'b', 'a', 'c', 'b'}), (std::vector<char>{'a', 'b', 'c'}));
  const auto groups = group_by([](int x) { return x % 2; }, std::vector<int>{1, 2, 3, 4});
  // Each group lists its latest member first, so 1 followed by 3 reads as 3, 1.
  EXPECT_EQ(groups.at(1), (std::vector<int>{3, 1}));
  EXPECT_EQ(groups.at(0), (std::vector<int>{4, 2}));
  // With repeated values the first index is given; a missing value gives no index.
  EXPECT_EQ(index_of(3, std::vector<int>{5, 3, 3}), 1u);
  EXPECT_EQ(index_of(9, std::vector<int>{5, 3}), std::nullopt);
  // Identity, not equal contents, for shared records.
  auto a = std::make_shared<int>(1), b = std::make_shared<int>(1);
  EXPECT_EQ(unique(std::vector<std::shared_ptr<int>>{a, b, a}).size(), 2u);
}

}  // namespace

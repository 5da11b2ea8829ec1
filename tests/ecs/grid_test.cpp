/*
 * Checks grid path search and the grid's cell operations. Arenas are built from text rows or from
 * seeded random blocks, a search is run, and its path is compared with a hand-worked route, an
 * independent breadth-first distance or the drawn map. A search leaves its scores in the grid's
 * own nodes, which is why grid_reset_scores is called before a grid is reused, and the ordering
 * check at the end reads those leftover scores.
 */
#include "ecs/grid.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>

#include "ecs/registry.h"

namespace ecs {
namespace {

// Grid from rows of text: '#' blocked, anything else walkable.
Grid grid_from(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and none may be shorter than
  // the first.
  Grid g = make_grid(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x)
      if (rows[y][x] == '#') grid_forbid_single(g, x, y);
  return g;
}

// Breadth-first distance, to check that a path is a shortest one.
int bfs_distance(Grid& g, Cell from, Cell to) {
  // -1 marks a cell not reached yet. A distance is written when the cell is queued, so no cell is
  // queued twice, and an unreachable goal returns -1.
  std::vector<int> dist(g.data.size(), -1);
  std::deque<Cell> todo{from};
  dist[grid_index(g, from.x, from.y)] = 0;
  while (!todo.empty()) {
    Cell c = todo.front();
    todo.pop_front();
    for (GridNode* n : grid_walkable_neighbors(g, grid_ref(g, c.x, c.y))) {
      int& d = dist[grid_index(g, n->x, n->y)];
      if (d < 0) {
        d = dist[grid_index(g, c.x, c.y)] + 1;
        todo.push_back({n->x, n->y});
      }
    }
  }
  return dist[grid_index(g, to.x, to.y)];
}

TEST(AStar, FindsTheTieBrokenPaths) {
  struct Row {
    const char* name;
    std::vector<std::string> rows;
    Cell from, to;
    Path expected;
  };
  const std::vector<Row> table = {
      // Worked by hand through the heap's rules: equal scores send the search east first.
      {"open 3x3", {"...", "...", "..."}, {0, 0}, {2, 2}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
      {"start is goal", {"...", "...", "..."}, {1, 1}, {1, 1}, {{1, 1}}},
      {"around a wall",
       {"...", "##.", "..."},
       {0, 2},
       {0, 0},
       {{0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    Grid g = grid_from(row.rows);
    auto path = a(row.from.x, row.from.y, row.to.x, row.to.y, g);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(row.expected, *path);
  }
}

TEST(AStar, UnreachableAndBlockedEnds) {
  // The wall closes off the four cells at the top left, so the search runs out of cells and
  // returns no path instead of throwing.
  Grid g = grid_from({"..#..", "..#..", "###.."});
  EXPECT_FALSE(a(0, 0, 4, 0, g).has_value());
  grid_reset_scores(g);
  struct Row {
    Cell from, to;
    const char* text;
  };
  // In the second row both ends are blocked, and the start is the one reported.
  for (const Row& row :
       {Row{{2, 0}, {0, 0}, "Grid is marked as unwalkable at start position: 2 0"},
        Row{{2, 0}, {2, 1}, "Grid is marked as unwalkable at start position: 2 0"},
        Row{{0, 0}, {2, 2}, "Grid is marked as unwalkable at end position: 2 2"}}) {
    SCOPED_TRACE(row.text);
    try {
      a(row.from.x, row.from.y, row.to.x, row.to.y, g);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(row.text, e.what());
    }
  }
}

TEST(AStar, ShortestOnRandomArenas) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Grid g = make_grid(18, 18);
    for (int i = 0; i < 70; ++i)
      grid_forbid_single(g, static_cast<int>(rng() % 18), static_cast<int>(rng() % 18));
    // The list is flat x, y pairs, here the cells (0, 0) and (17, 17). The draws may have blocked
    // them, and a blocked end is an error rather than a missing path.
    grid_allow(g, {0, 0, 17, 17});
    const int expected = bfs_distance(g, {0, 0}, {17, 17});
    grid_reset_scores(g);
    auto path = a_x(0, 0, 17, 17, g);
    if (expected < 0) {
      EXPECT_FALSE(path.has_value());
      continue;
    }
    ASSERT_TRUE(path.has_value());
    // The distance counts steps and the path counts cells, both ends included: 34 steps, the least
    // possible here, make 35 cells.
    ASSERT_EQ(static_cast<std::size_t>(expected) + 1, path->size());
    for (std::size_t i = 1; i < path->size(); ++i) {
      const Cell p = (*path)[i - 1], c = (*path)[i];
      EXPECT_EQ(1, manhattan_distance(p.x, p.y, c.x, c.y));
      EXPECT_TRUE(grid_walkable_at_p(g, c.x, c.y));
    }
  }
}

TEST(Grid, CellsAndRuns) {
  Grid g =
      make_grid(3, 2, [](int x, int y) { return GridNode{.x = x, .y = y, .walkable = x != 1}; });
  EXPECT_EQ(4, grid_index(g, 1, 1));
  EXPECT_FALSE(grid_walkable_at_p(g, 1, 0));
  GridNode def;
  for (Cell c : {Cell{3, 0}, Cell{0, -1}, Cell{-1, 0}, Cell{0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(&def, grid_ref_or(g, c.x, c.y, &def));
  }
  EXPECT_EQ(nullptr, grid_ref_walkable_only_or(g, 1, 1));
  grid_reset(g);
  EXPECT_TRUE(grid_walkable_at_p(g, 1, 0));
  // Five cells are asked for but the row has three; the run stops at the edge and does not wrap
  // into row 1.
  grid_forbid_run(g, 0, 0, grid_east, 5);
  std::ostringstream out;
  display_grid(g, out);
  EXPECT_EQ("XXX\nOOO\n", out.str());
  grid_forbid_run(g, 0, 1, grid_south, 0);
  EXPECT_TRUE(grid_walkable_at_p(g, 0, 1));
  try {
    grid_allow(g, {0, 0, 1});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ("for-each-pair requires a list whose length is divisible by two.", e.what());
  }
  // The complete pair 0, 0 was not applied either, so an odd list changes nothing.
  EXPECT_FALSE(grid_walkable_at_p(g, 0, 0));
  EXPECT_THROW(grid_for_each_triple([](int, int, int) {}, {1, 2}), Error);
  // Index 3 exists in the flat data, as cell (0, 1), so the check has to be on the coordinates.
  EXPECT_THROW(grid_ref(g, 3, 0), std::out_of_range);
}

TEST(Grid, QueriesAndDisplayOfAPath) {
  Grid g = grid_from({"...", ".#.", "..."});
  auto path = a(0, 0, 2, 2, g);
  std::ostringstream out;
  display_grid_and_path(g, path, out);
  EXPECT_EQ("+++\n.X+\n..+\n", out.str());
  EXPECT_EQ(1u, grid_filter_nodes([](const GridNode& n) { return !n.walkable; }, g).size());
  int count = 0;
  grid_for_each_node([&](GridNode&) { ++count; }, g);
  EXPECT_EQ(9, count);
  // The filter keeps the nodes whose g the search lowered, so the list depends on the scores still
  // being in the grid.
  auto ordered =
      grid_nodes_ordered_by([](const GridNode* x, const GridNode* y) { return node_less(x, y); }, g,
                            [](const GridNode* n) { return n->g < very_large_integer; });
  ASSERT_FALSE(ordered.empty());
  for (std::size_t i = 1; i < ordered.size(); ++i)
    EXPECT_LE(grid_node_f(*ordered[i - 1]), grid_node_f(*ordered[i]));
}

}  // namespace
}  // namespace ecs

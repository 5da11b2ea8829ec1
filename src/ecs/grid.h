#pragma once
// A rectangular grid of walkable or blocked cells and the A* search over its four orthogonal
// neighbours (x grows right, y grows down).  Main thread only: every search shares one open
// set and searches never nest.  A blocked start or goal, and coordinate lists of the wrong
// length, raise ecs::Error; cells off the grid given to grid_ref and its kin raise
// std::out_of_range; an unreachable goal is an empty result.
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include "ecs/heap.h"

namespace ecs {

inline constexpr int very_large_integer = 1000000;

struct GridNode {
  int x = 0, y = 0;
  bool walkable = true;
  int g = very_large_integer;
  int h = very_large_integer;
  GridNode* previous = nullptr;
};

struct Grid {
  int w = 0, h = 0;
  std::vector<GridNode> data;  // cell (x, y) at x + w * y
};

struct Cell {
  int x = 0, y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
using Path = std::vector<Cell>;

inline int grid_node_x(const GridNode& n) {
  return n.x;
}
inline int grid_node_y(const GridNode& n) {
  return n.y;
}
inline bool grid_node_walkable_p(const GridNode& n) {
  return n.walkable;
}
GridNode& grid_node_reset(GridNode& n);
inline int grid_node_f(const GridNode& n) {
  return n.g + n.h;
}
inline bool node_less(const GridNode* a, const GridNode* b) {
  return grid_node_f(*a) < grid_node_f(*b);
}

using MakeNode = std::function<GridNode(int x, int y)>;
// Cells are made column by column: x outer, y inner.
Grid make_grid(int w, int h, const MakeNode& make_node = {});

inline int grid_index(const Grid& g, int x, int y) {
  return x + g.w * y;
}
inline bool grid_on_p(const Grid& g, int x, int y) {
  return x >= 0 && x < g.w && y >= 0 && y < g.h;
}
GridNode& grid_ref(Grid& g, int x, int y);
bool grid_walkable_at_p(Grid& g, int x, int y);
void grid_set_one(Grid& g, int x, int y, GridNode v);
GridNode* grid_ref_or(Grid& g, int x, int y, GridNode* def);
GridNode* grid_ref_walkable_only_or(Grid& g, int x, int y);

struct NodeAt {
  int x, y;
  GridNode node;
};
void grid_set(Grid& g, const std::vector<NodeAt>& cells);
void grid_forbid_single(Grid& g, int x, int y);
void grid_allow_single(Grid& g, int x, int y);
// Each takes (x y) pairs; an odd count raises the for-each-pair error before any change.
void grid_forbid(Grid& g, const std::vector<int>& xy);
void grid_allow(Grid& g, const std::vector<int>& xy);
inline void grid_forbid(Grid& g, int x, int y) {
  grid_forbid(g, std::vector<int>{x, y});
}
inline void grid_allow(Grid& g, int x, int y) {
  grid_allow(g, std::vector<int>{x, y});
}

bool grid_for_each_pair(const std::function<void(int, int)>& f, const std::vector<int>& list);
bool grid_for_each_triple(const std::function<void(int, int, int)>& f,
                          const std::vector<int>& list);

void grid_for_each_node(const std::function<void(GridNode&)>& f, Grid& g);
std::vector<GridNode*> grid_filter_nodes(const std::function<bool(const GridNode&)>& pred, Grid& g);

using NodePred = std::function<bool(const GridNode*, const GridNode*)>;
inline bool grid_always_true(const GridNode*) {
  return true;
}
// Every node passing filter, in the pop order of a heap ordered by pred (a fresh heap sized to
// the grid unless one is given).
std::vector<GridNode*> grid_nodes_ordered_by(
    const NodePred& pred, Grid& g,
    const std::function<bool(const GridNode*)>& filter = grid_always_true,
    Heap<GridNode*, NodePred>* heap = nullptr);

inline Cell grid_north(int x, int y) {
  return {x, y - 1};
}
inline Cell grid_south(int x, int y) {
  return {x, y + 1};
}
inline Cell grid_east(int x, int y) {
  return {x + 1, y};
}
inline Cell grid_west(int x, int y) {
  return {x - 1, y};
}
using Direction = Cell (*)(int, int);
// Blocks up to len cells from (x, y) onward in dir, stopping at the grid's edge.
void grid_forbid_run(Grid& g, int x, int y, Direction dir, int len);

void grid_reset_scores(Grid& g);
void grid_reset(Grid& g);

// "O" walkable, "X" blocked; with a path, "+" on it and "." off it.
void display_grid(const Grid& g, std::ostream& out = std::cout);
void display_grid_and_path(const Grid& g, const std::optional<Path>& path,
                           std::ostream& out = std::cout);

inline int manhattan_distance(int x0, int y0, int x1, int y1) {
  return (x0 > x1 ? x0 - x1 : x1 - x0) + (y0 > y1 ? y0 - y1 : y1 - y0);
}
inline bool a_coords_eq_p(int x0, int y0, int x1, int y1) {
  return x0 == x1 && y0 == y1;
}
std::vector<GridNode*> grid_walkable_neighbors(Grid& g, const GridNode& n);

// The path from (xs, ys) to (xf, yf), both included; empty optional when the goal cannot be
// reached.  The grid's scores must be reset since the last search; this one leaves its scores
// and previous links in the nodes.  `a` and `a_x` are the same search.
std::optional<Path> a(int xs, int ys, int xf, int yf, Grid& g);
std::optional<Path> a_x(int xs, int ys, int xf, int yf, Grid& g);
Path grid_node_reconstruct_path(const GridNode& n);

}  // namespace ecs

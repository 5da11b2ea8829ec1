/*
 * Holds a rectangular map as one flat vector of nodes, changes which cells are walkable, prints it
 * and finds paths over it. Checked access goes through grid_ref, which raises for a cell off the
 * grid, while the pointer lookups answer a default or null, so the search treats edges and walls
 * alike. A search writes scores and previous links into the nodes themselves and queues pointers
 * to them in one static open set, so scores must be reset between searches on a grid. The links
 * followed back from the goal give the path.
 */
#include "ecs/grid.h"

#include <ostream>
#include <string>

#include "ecs/registry.h"

namespace ecs {

// The coordinates are kept, since they tell which cell the node is; a wall is opened again.
GridNode& grid_node_reset(GridNode& n) {
  n.walkable = true;
  n.g = n.h = very_large_integer;
  n.previous = nullptr;
  return n;
}

Grid make_grid(int w, int h, const MakeNode& make_node) {
  Grid g;
  g.w = w;
  g.h = h;
  g.data.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // The search reads coordinates from the node, not from its index, so make_node must put x and y
  // into the node it returns. With w = 3, cell (1, 2) lands at index 1 + 3 * 2 = 7.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      g.data[grid_index(g, x, y)] = make_node ? make_node(x, y) : GridNode{.x = x, .y = y};
  return g;
}

GridNode& grid_ref(Grid& g, int x, int y) {
  if (!grid_on_p(g, x, y))
    throw std::out_of_range("grid cell off the grid: " + std::to_string(x) + " " +
                            std::to_string(y));
  return g.data[grid_index(g, x, y)];
}
bool grid_walkable_at_p(Grid& g, int x, int y) {
  return grid_ref(g, x, y).walkable;
}
void grid_set_one(Grid& g, int x, int y, GridNode v) {
  grid_ref(g, x, y) = v;
}

GridNode* grid_ref_or(Grid& g, int x, int y, GridNode* def) {
  return grid_on_p(g, x, y) ? &g.data[grid_index(g, x, y)] : def;
}
GridNode* grid_ref_walkable_only_or(Grid& g, int x, int y) {
  GridNode* n = grid_ref_or(g, x, y, nullptr);
  return n && n->walkable ? n : nullptr;
}

void grid_set(Grid& g, const std::vector<NodeAt>& cells) {
  for (const auto& c : cells) grid_ref(g, c.x, c.y);  // check all before changing any
  for (const auto& c : cells) grid_set_one(g, c.x, c.y, c.node);
}
void grid_forbid_single(Grid& g, int x, int y) {
  grid_ref(g, x, y).walkable = false;
}
void grid_allow_single(Grid& g, int x, int y) {
  grid_ref(g, x, y).walkable = true;
}

// A pair off the grid raises only when its turn comes: {0, 0, 9, 9} on a 3 by 3 grid blocks (0, 0)
// and then raises.
void grid_forbid(Grid& g, const std::vector<int>& xy) {
  grid_for_each_pair([&](int x, int y) { grid_forbid_single(g, x, y); }, xy);
}
void grid_allow(Grid& g, const std::vector<int>& xy) {
  grid_for_each_pair([&](int x, int y) { grid_allow_single(g, x, y); }, xy);
}

bool grid_for_each_pair(const std::function<void(int, int)>& f, const std::vector<int>& list) {
  if (list.size() % 2)
    throw Error("for-each-pair requires a list whose length is divisible by two.");
  for (std::size_t i = 0; i < list.size(); i += 2) f(list[i], list[i + 1]);
  return true;
}
bool grid_for_each_triple(const std::function<void(int, int, int)>& f,
                          const std::vector<int>& list) {
  if (list.size() % 3)
    throw Error("for-each-triple requires a list whose length is divisible by three.");
  for (std::size_t i = 0; i < list.size(); i += 3) f(list[i], list[i + 1], list[i + 2]);
  return true;
}

void grid_for_each_node(const std::function<void(GridNode&)>& f, Grid& g) {
  for (auto& n : g.data) f(n);
}
// The pointers lead into g.data, in its row by row order, and hold only while that vector is not
// resized.
std::vector<GridNode*> grid_filter_nodes(const std::function<bool(const GridNode&)>& pred,
                                         Grid& g) {
  std::vector<GridNode*> out;
  for (auto& n : g.data)
    if (pred(n)) out.push_back(&n);
  return out;
}

std::vector<GridNode*> grid_nodes_ordered_by(const NodePred& pred, Grid& g,
                                             const std::function<bool(const GridNode*)>& filter,
                                             Heap<GridNode*, NodePred>* heap) {
  Heap<GridNode*, NodePred> own;
  // pred orders only the heap made here; with a heap passed in it goes unused.
  if (!heap) {
    own = make_heap<GridNode*, NodePred>(pred, static_cast<int>(g.data.size()));
    heap = &own;
  }
  for (auto& n : g.data)
    if (filter(&n)) heap_add(*heap, &n);
  return heap_empty_to_list(*heap);
}

void grid_forbid_run(Grid& g, int x, int y, Direction dir, int len) {
  // The edge is tested before each cell, so a start off the grid blocks nothing. On a grid 5 wide,
  // a run of 4 going east from (3, 0) blocks (3, 0) and (4, 0), then stops.
  for (int n = 0; n < len && grid_on_p(g, x, y); ++n) {
    grid_forbid_single(g, x, y);
    const Cell c = dir(x, y);
    x = c.x;
    y = c.y;
  }
}

// Walls stay, so the same map can be searched again.
void grid_reset_scores(Grid& g) {
  for (auto& n : g.data) {
    n.g = n.h = very_large_integer;
    n.previous = nullptr;
  }
}
void grid_reset(Grid& g) {
  for (auto& n : g.data) grid_node_reset(n);
}

void display_grid(const Grid& g, std::ostream& out) {
  display_grid_and_path(g, std::nullopt, out);
}

void display_grid_and_path(const Grid& g, const std::optional<Path>& path, std::ostream& out) {
  for (int y = 0; y < g.h; ++y) {
    std::string row;
    for (int x = 0; x < g.w; ++x) {
      const GridNode& n = g.data[grid_index(g, x, y)];
      // A wall shows as X even on the path. A path that is present but empty still gives '.' for
      // open cells, not 'O'.
      if (!n.walkable) {
        row += 'X';
      } else if (!path) {
        row += 'O';
      } else {
        bool on = false;
        for (const Cell& c : *path) on = on || (c.x == x && c.y == y);
        row += on ? '+' : '.';
      }
    }
    out << row << '\n';
  }
}

namespace {
// The walkable neighbours of n in the one fixed order north, west, east, south (it decides
// ties between equal paths), handed to f one by one without building a list.
template <typename F>
void for_each_walkable_neighbor(Grid& g, const GridNode& n, F&& f) {
  static constexpr int kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  for (const auto& step : kSteps)
    if (GridNode* m = grid_ref_walkable_only_or(g, n.x + step[0], n.y + step[1])) f(*m);
}
}  // namespace

std::vector<GridNode*> grid_walkable_neighbors(Grid& g, const GridNode& n) {
  std::vector<GridNode*> out;
  out.reserve(4);
  for_each_walkable_neighbor(g, n, [&](GridNode& m) { out.push_back(&m); });
  return out;
}

Path grid_node_reconstruct_path(const GridNode& n) {
  Path path;
  // The links run from n back to the start, whose previous is null, so the cells are gathered in
  // reverse and turned round on return.
  for (const GridNode* p = &n; p; p = p->previous) path.push_back({p->x, p->y});
  return Path(path.rbegin(), path.rend());
}

namespace {
[[noreturn]] void unwalkable(const char* where, int x, int y) {
  throw Error(std::string("Grid is marked as unwalkable at ") + where +
              " position: " + std::to_string(x) + " " + std::to_string(y));
}
}  // namespace

namespace {

// The open set of a search: the heap of heap.h with its sift and child-choice rules (they
// break the ties between equal paths), over plain node pointers.  A node's score may drop
// while it waits in the set; as in heap.h, it is compared by its score at the time.
class OpenList {
 public:
  // Only the count drops; the slots keep their storage for the next search.
  void clear() { size_ = 0; }

  void add(GridNode* m) {
    if (size_ == slots_.size()) slots_.resize(std::max<std::size_t>(2 * slots_.size(), 324));
    std::size_t n = size_++;
    slots_[n] = m;
    while (n != 0) {
      const std::size_t p = heap_parent(n);
      // On equal scores the newcomer stays below its parent.
      if (!node_less(slots_[n], slots_[p])) break;
      std::swap(slots_[n], slots_[p]);
      n = p;
    }
  }

  // The first node, or null when the set is empty.
  GridNode* pop() {
    if (size_ == 0) return nullptr;
    GridNode* top = slots_[0];
    if (--size_ > 0) slots_[0] = slots_[size_];
    for (std::size_t i = 0;;) {
      const std::size_t l = heap_left(i), r = heap_right(i);
      std::size_t child = i;
      const GridNode* current = slots_[i];
      // Here an equal child does move up, and the right one wins over an equal left one: with all
      // three scores at 5, the right child rises.
      if (l < size_ && !node_less(current, slots_[l])) {
        child = l;
        current = slots_[l];
      }
      if (r < size_ && !node_less(current, slots_[r])) child = r;
      if (child == i) break;
      std::swap(slots_[i], slots_[child]);
      i = child;
    }
    return top;
  }

 private:
  std::vector<GridNode*> slots_;
  std::size_t size_ = 0;
};

}  // namespace

std::optional<Path> a(int xs, int ys, int xf, int yf, Grid& g) {
  static OpenList open;
  // A search that reached its goal leaves nodes waiting here, perhaps of another grid.
  open.clear();
  GridNode& start = grid_ref(g, xs, ys);
  if (!start.walkable) unwalkable("start", xs, ys);
  if (!grid_ref(g, xf, yf).walkable) unwalkable("end", xf, yf);
  open.add(&start);
  // No step can offer less than 0, so the start never gains a previous link during the search.
  start.g = 0;
  for (;;) {
    GridNode* const top = open.pop();
    if (!top) return std::nullopt;
    GridNode& cur = *top;
    // The goal is tested when popped, not when first reached, as a shorter way to it may turn up
    // while it waits. A start that is also the goal gives a path of one cell.
    if (a_coords_eq_p(cur.x, cur.y, xf, yf)) return grid_node_reconstruct_path(cur);
    for_each_walkable_neighbor(g, cur, [&](GridNode& m) {
      const int tentative = cur.g + manhattan_distance(cur.x, cur.y, m.x, m.y);
      // A score left from an earlier search would turn good steps away here: a leftover 3 refuses
      // a tentative 5.
      if (tentative < m.g) {
        m.previous = &cur;
        m.g = tentative;
        m.h = manhattan_distance(m.x, m.y, xf, yf);
        // The scores must be set first, because add sifts by them. A node already waiting gets a
        // second slot; when the later one is popped with its score unchanged, it improves no
        // neighbour.
        open.add(&m);
      }
    });
  }
}

std::optional<Path> a_x(int xs, int ys, int xf, int yf, Grid& g) {
  return a(xs, ys, xf, yf, g);
}

}  // namespace ecs

/*
 * Answers who stands where and which cells are free, by walking the living-on-board system anew
 * for each question. Free cells come from the shared path-finding grid, which is reset and marked
 * from that system before its walkable nodes are listed; the shuffled and random variants build on
 * that list. A single arrival slot on the board adds the entity a move is bringing in, which the
 * walk alone would not find on its target cell. Killed bodies are kept in a separate list through
 * weak references until they have left.
 */
#include "game/board/occupancy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "game/game.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

Occupant living_thing_at(Game& g, double x, double y) {
  // Tested before the walk, so a thing standing off the board is never reported as an occupant.
  if (!point_on_board_p(x, y)) return Occupant{nullptr, true};
  Occupant found;
  ecs::system_for_each_entity_read_only(
      [&](const Entity& e) {
        const Pos& p = *ecs::entity_component(e, c_board_position);
        if (p.x != x || p.y != y) return ecs::WalkResult::next;
        found.entity = e;
        return ecs::tolva_stop_value;
      },
      g.sys.living_on_board.id);
  return found;
}

Occupant living_thing_at_pos(Game& g, const Pos& p) {
  return living_thing_at(g, p.x, p.y);
}

// A thing already on the cell takes precedence over one on its way there.
Entity cell_holder(Game& g, const Pos& p) {
  if (Entity e = living_thing_at_pos(g, p).entity) return e;
  const auto& a = g.board.arriving;
  return a && pos_equal_p(a->cell, p) ? a->who : nullptr;
}

// There is one slot for the whole board: a second Arrival replaces the first, and whichever is
// destroyed first empties it. Their lifetimes must therefore not overlap.
Arrival::Arrival(Game& g, const Pos& cell, const Entity& who) : g_(g) {
  g_.board.arriving = BoardState::Arrival{cell, who};
}

Arrival::~Arrival() {
  g_.board.arriving.reset();
}

// Only the presence of health counts, not its amount, so a thing at health 0 still holds its cell
// while alive_p already denies it.
bool holds_cell_p(const Entity& e) {
  return e && ecs::entity_has_component_p(e, c_health) &&
         ecs::entity_has_component_p(e, c_board_position) &&
         position_on_board_p(*ecs::entity_component(e, c_board_position));
}

std::optional<Pos> doubly_held_cell(Game& g) {
  std::set<std::pair<double, double>> held;
  std::optional<Pos> shared;
  ecs::system_for_each_entity_read_only(
      [&](const Entity& e) {
        if (!holds_cell_p(e)) return ecs::WalkResult::next;
        const Pos& p = *ecs::entity_component(e, c_board_position);
        // insert reports false when the pair is already in the set, which means an earlier entity
        // holds the same cell; the walk then ends with that cell.
        if (held.insert({p.x, p.y}).second) return ecs::WalkResult::next;
        shared = p;
        return ecs::tolva_stop_value;
      },
      g.sys.living_on_board.id);
  return shared;
}

// The order of the tests matters: health is read only once the component is known to be there.
bool alive_p(const Entity& e) {
  return e && ecs::entity_has_component_p(e, c_health) &&
         ecs::entity_has_component_p(e, c_board_position) &&
         ecs::entity_component(e, c_health) > 0 && !ecs::entity_has_tag_p(e, t_to_delete);
}

bool dead_p(const Entity& e) {
  return !alive_p(e);
}

// Accepts the four orthogonal neighbours, never the cell itself or a diagonal: for (3, 4) these
// are (3, 3), (3, 5), (2, 4) and (4, 4). Columns are left out. The coordinates are captured by
// value, so the predicate may outlive the call.
LivingPredicate living_adjacent_to_predicate(double x, double y) {
  return [x, y](const Entity& e, const PosRef& p, double) {
    if (column_p(e)) return false;
    return (p->x == x && (p->y == y - 1 || p->y == y + 1)) ||
           (p->y == y && (p->x == x - 1 || p->x == x + 1));
  };
}

// An entity without a score is passed over, and if none has one the result is null. As the search
// starts at minus infinity, a score of minus infinity or NaN cannot win either.
Entity best_living_thing_satisfying(Game& g, const LivingScore& score) {
  Entity best;
  double best_score = -std::numeric_limits<double>::infinity();
  ecs::system_for_each_entity_read_only(
      [&](const Entity& e, PosRef& p, double& health) {
        const std::optional<double> s = score(e, p, health);
        if (s && *s > best_score) {
          best_score = *s;
          best = e;
        }
      },
      g.sys.living_on_board);
  return best;
}

bool position_allows_bolt_p(Game& g, const Pos& p) {
  const Occupant o = living_thing_at_pos(g, p);
  if (o.out_of_bounds()) return false;
  if (o.none()) return true;
  return !blocking_p(o.entity);
}

// The reference is to the one grid in g.monsters, so the next call wipes whatever a caller has
// marked on it. Take what you need from it before calling anything that asks for free cells.
ecs::Grid& get_default_grid(Game& g) {
  ecs::Grid& grid = g.monsters.pathfinding_grid;
  ecs::grid_reset(grid);
  ecs::system_for_each_entity_read_only(
      [&](const Entity& e) {
        const Pos& p = *ecs::entity_component(e, c_board_position);
        // Grid cells have whole indices, so a position between cells is rounded to one: 2.4 blocks
        // column 2. The bounds test has to follow the rounding, because the rounded values are
        // what index the grid.
        const double x = std::nearbyint(p.x), y = std::nearbyint(p.y);
        // A thing standing off the grid blocks no cell of it.
        if (!point_on_board_p(x, y)) return;
        ecs::grid_forbid_single(grid, static_cast<int>(x), static_cast<int>(y));
      },
      g.sys.living_on_board.id);
  return grid;
}

namespace {

std::vector<Pos> walkable_cells(Game& g, bool edge_only) {
  std::vector<Pos> out;
  ecs::grid_for_each_node(
      [&](ecs::GridNode& n) {
        if (!n.walkable) return;
        // A cell is dropped only if it touches none of the four sides; corners touch two and are
        // listed once.
        if (edge_only && n.x != 0 && n.y != 0 && n.x != board_size - 1 && n.y != board_size - 1)
          return;
        out.push_back(Pos{static_cast<double>(n.x), static_cast<double>(n.y)});
      },
      get_default_grid(g));
  return out;
}

// Each cell gets a random key in 0..999 from the rules stream; equal keys keep their order.
std::vector<Pos> shuffled(Game& g, std::vector<Pos> cells) {
  std::vector<std::pair<std::int64_t, Pos>> keyed;
  keyed.reserve(cells.size());
  // One draw is made per cell, so the number of free cells decides how far the rules stream
  // advances. Drawing more or fewer here would change every later result taken from that stream.
  for (const Pos& p : cells) keyed.emplace_back(g.rules.random_integer(1000), p);
  // The sort is stable so that equal keys give the same order everywhere: keys 5, 2, 5 for cells
  // A, B, C give B, A, C.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = keyed[i].second;
  return cells;
}

}  // namespace

std::vector<Pos> empty_positions_on_board(Game& g) {
  return walkable_cells(g, false);
}

std::vector<Pos> empty_edge_positions_on_board(Game& g) {
  return walkable_cells(g, true);
}

std::vector<Pos> empty_positions_on_board_sorted_by(
    Game& g, const std::function<bool(const Pos&, const Pos&)>& less,
    const std::function<bool(const Pos&)>& filter) {
  auto& heap = g.board.empty_positions_heap;
  // The heap is kept on the board and reused, so it is emptied and given this call's order before
  // anything is added. Neither less nor filter may call this function, as they would disturb the
  // heap in use.
  ecs::heap_empty_fast(heap);
  ecs::heap_pred_set(heap, less);
  for (const Pos& p : empty_positions_on_board(g))
    if (!filter || filter(p)) ecs::heap_add(heap, p);
  return ecs::heap_empty_to_list(heap);
}

std::vector<Pos> shuffled_empty_positions_on_board(Game& g) {
  return shuffled(g, empty_positions_on_board(g));
}

std::vector<Pos> shuffled_empty_edge_positions_on_board(Game& g) {
  return shuffled(g, empty_edge_positions_on_board(g));
}

// Shuffles all free cells to take the first, so it costs a draw for each of them, not just one. A
// full board gives none and draws nothing.
std::optional<Pos> random_empty_position(Game& g) {
  const std::vector<Pos> cells = shuffled_empty_positions_on_board(g);
  if (cells.empty()) return std::nullopt;
  return cells.front();
}

std::optional<Pos> random_empty_edge_position(Game& g) {
  const std::vector<Pos> cells = shuffled_empty_edge_positions_on_board(g);
  if (cells.empty()) return std::nullopt;
  return cells.front();
}

void delete_when_fallen(Game& g, const Entity& body, const DuremePtr& fall) {
  // The hook holds the body weakly, so a fall that is never played does not keep it alive.
  std::weak_ptr<ecs::EntityRecord> weak = body;
  on_end(fall, [weak] {
    if (const Entity e = weak.lock()) ecs::delete_(e);
  });
  // The bodies that have left are let go here too, not only at the turn's deletion: deaths
  // without turns (a script's, in a timeout) would keep each one's last bytes for good.
  auto& bodies = g.board.bodies;
  // The threshold is set to twice the survivors plus 64, so the list is scanned only after it has
  // grown well past them: 10 left means the next scan comes at 84. This keeps the average cost per
  // death small.
  if (bodies.size() >= g.board.prune_bodies_at) {
    std::erase_if(bodies, body_left_p);
    g.board.prune_bodies_at = 2 * bodies.size() + 64;
  }
  // The time of the kill is stored so that a fall that never started can be recognised by its age.
  bodies.push_back({body, fall, g.now_ms});
}

bool body_left_p(const BoardState::Body& b) {
  const Entity body = b.entity.lock();
  if (!body || body->memberships == 0) return true;  // deleted, or in no system any more
  const DuremePtr fall = b.fall.lock();
  // A fall that no longer exists does not count as ended: while its body is still in a system, the
  // entry stays in the list.
  return fall && fall->ended;
}

}  // namespace game

/*
 * Decides where an archer wants to stand and what it shoots once there. get_target_position scores
 * cells on the player's diagonals and takes the best from a heap kept in g_.monsters, which it
 * empties first because the heap outlives the call. act_arrived does not reuse that choice: it
 * works out afresh which diagonal holds the player, then takes the nearest living thing along it
 * as the target.
 */
#include "game/monsters/skeleton_archer.h"

#include <limits>

#include "game/board/effects.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/walk.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

// The score of a candidate cell given who stands on it.
ArcherCandidate candidate(double px, double py, double mx, double my, double cx, double cy,
                          bool free) {
  // Lower is better: 3 from the archer and 5 from the player gives 15 when free and 41 when taken.
  // An archer already on a candidate cell has a = 0 and so scores 0, which keeps it there.
  const double a = distance(mx, my, cx, cy);
  const double p = distance(px, py, cx, cy);
  return {free ? a * p : a * p + 26, cx, cy};
}

}  // namespace

std::optional<ArcherCandidate> skeleton_archer_targer_position_score(Game& g, const Entity& archer,
                                                                     double px, double py,
                                                                     double mx, double my,
                                                                     double cx, double cy) {
  const Occupant o = living_thing_at(g, cx, cy);
  if (o.out_of_bounds()) return std::nullopt;
  return candidate(px, py, mx, my, cx, cy, o.none() || o.entity == archer);
}

SkeletonArcher::SkeletonArcher(Game& g, Entity entity, const SkeletonArcherOptions& o)
    : PlainMonster(g, std::move(entity), o.move_duration), min_distance_(o.min_distance) {}

Pos SkeletonArcher::get_target_position() {
  ArcherHeap& heap = g_.monsters.skeleton_archer_heap;
  ecs::heap_empty_fast(heap);
  const Pos pp = get_board_position_copy(g_.the_player);
  const Pos me = get_my_position();
  // The candidates are scored as skeleton_archer_targer_position_score does, with the board
  // read once for all of them.
  const CellTable cells(g_);
  // With a minimum of 4 this covers rings 4 to 8, at most 20 cells. For a player at (10, 10), ring
  // 4 gives (14, 14), (6, 14), (14, 6) and (6, 6).
  for (int r = min_distance_; r <= 8; ++r) {
    const int offsets[4][2] = {{+1, +1}, {-1, +1}, {+1, -1}, {-1, -1}};
    for (const auto& o : offsets) {
      const double cx = pp.x + o[0] * r, cy = pp.y + o[1] * r;
      if (!point_on_board_p(cx, cy)) continue;
      const ecs::EntityRecord* who = cells.at(cell_coordinate(cx), cell_coordinate(cy));
      ecs::heap_add(heap, candidate(pp.x, pp.y, me.x, me.y, cx, cy, !who || who == entity_.get()));
    }
  }
  const std::optional<ArcherCandidate> best = ecs::heap_pop(heap);
  // Every ring from 1 to 8 has a cell on the board; a distance outside them stays put.
  if (!best) return me;
  return make_pos_x(best->x, best->y);
}

DuremePtr SkeletonArcher::act_arrived() {
  const Pos me = get_my_position();
  const Pos pp = get_board_position_copy(g_.the_player);
  PosPredicate on_line;
  for (auto diagonal : {ne_diagonal_from, se_diagonal_from, nw_diagonal_from, sw_diagonal_from}) {
    PosPredicate p = diagonal(me);
    if (p(pp)) {
      on_line = std::move(p);
      break;
    }
  }
  if (!on_line) return trivial_dureme(g_);
  Entity target;
  double best = -std::numeric_limits<double>::infinity();
  for_each_living(g_, [&](const Entity& e, const Pos& p, double) {
    // The archer must skip itself: at distance 0 its score would be infinite and beat all others.
    if (e == entity_ || !on_line(p)) return;
    // Nearer scores higher, 0.5 at distance 2 against 0.25 at 4; the strict comparison keeps the
    // first one found on a tie.
    const double score = 1.0 / pos_distance(me, p);
    if (score > best) {
      best = score;
      target = e;
    }
  });
  if (!target) return trivial_dureme(g_);
  const Pos t = get_position_copy(target);
  DuremePtr arrow = arrow_effect(g_, me.x, me.y, t.x, t.y);
  DuremePtr hit = attack_x(g_, entity_, target);
  return sequentially(g_, {arrow, hit});
}

}  // namespace game

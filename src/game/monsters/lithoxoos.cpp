/*
 * Plans and plays the turns of a monster that heals columns, converts them and raises new ones.
 * update_state picks a plan, get_target_position turns it into a cell, and the inherited path walk
 * leads there. Work on a column happens in act_entity, because the column still occupies the
 * target cell; raising columns happens in act_arrived, once the monster stands on the free cell.
 * Health and plan change while the turn is computed, whereas the returned duremes play later and a
 * converted column is deleted only then.
 */
#include "game/monsters/lithoxoos.h"

#include <algorithm>
#include <limits>

#include "assets/images.h"
#include "game/board/columns.h"
#include "game/board/drawing.h"
#include "game/board/effects.h"
#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/combat/dash.h"
#include "game/game.h"
#include "game/monsters/spawners.h"
#include "game/monsters/walk.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game {

namespace {

constexpr double absorb_speed = 0.004;  // cells per ms

}  // namespace

Entity get_column_nearest(Game& g, const Pos& position) {
  Entity nearest;
  double best = -std::numeric_limits<double>::infinity();
  for_each_living(g, [&](const Entity& e, const Pos& p, double) {
    if (!column_p(e)) return;
    // Negated so that the greatest score wins: columns at distances 2 and 5 score -2 and -5, and
    // the first is kept.
    const double score = -pos_distance(position, p);
    if (score > best) {
      best = score;
      nearest = e;
    }
  });
  return nearest;
}

std::optional<Pos> get_empty_position_furthest_from_player(Game& g) {
  const Pos pp = get_position_copy(g.the_player);
  const std::vector<Pos> cells = empty_positions_on_board_sorted_by(
      g, [pp](const Pos& a, const Pos& b) { return pos_distance(a, pp) > pos_distance(b, pp); });
  if (cells.empty()) return std::nullopt;
  return cells.front();
}

Lithoxoos::Lithoxoos(Game& g, Entity entity, const LithoxoosOptions& o)
    : FastStatefulMonster(g, std::move(entity), o.move_duration, o.speed, o.state) {}

DuremePtr Lithoxoos::act() {
  reset();
  std::vector<DuremePtr> passes;
  for (int n = get_speed(); n > 0; --n) {
    if (!alive_p(g_.the_player) || !alive_p(entity_)) break;
    update_state();
    // FastMonster::act calls the virtual reset, so plan and path are made afresh before each pass.
    passes.push_back(FastMonster::act());
    incr_turn();
  }
  return sequentially(g_, std::move(passes));
}

void Lithoxoos::reset() {
  // The plan must be settled first: fast_monster_reset plans the path to get_target_position,
  // which reads it.
  update_state();
  fast_monster_reset();
}

ecs::Grid& Lithoxoos::get_grid() {
  // This also closes the target column's cell; init_path_cache opens both path ends again
  // afterwards, or no path could reach the column.
  return grid_forbidding(g_, [this](const Entity& e) { return e != entity_; });
}

void Lithoxoos::update_state() {
  if (std::holds_alternative<std::monostate>(get_state())) {
    if (Entity column = get_column_nearest(g_, get_my_position())) {
      set_state(GoingToAnimate{column});
    } else if (std::optional<Pos> p = random_empty_position(g_)) {
      set_state(GoingToCreate{*p});
    }
    return;
  }
  if (const auto* animate = std::get_if<GoingToAnimate>(&get_state())) {
    if (dead_p(animate->column)) {
      set_state(std::monostate{});
      // Recurses one level at most, since the state is now empty and that branch returns.
      update_state();
    }
  }
}

Pos Lithoxoos::get_target_position() {
  if (const auto* animate = std::get_if<GoingToAnimate>(&get_state())) {
    if (ecs::entity_has_component_p(animate->column, c_board_position))
      return get_board_position_copy(animate->column);
    // A column that has left the board makes the monster its own target, which leads to
    // act_arrived and a new plan there.
    return get_my_position();
  }
  if (const auto* create = std::get_if<GoingToCreate>(&get_state())) return create->position;
  if (std::optional<Pos> p = get_empty_position_furthest_from_player(g_)) return *p;
  return get_my_position();
}

DuremePtr Lithoxoos::heal_column(const Entity& column) {
  heal(column, 1);
  DuremePtr give =
      in_parallel(g_, {hop_x(g_, entity_), absorb_effect(g_, entity_, column, absorb_speed)});
  DuremePtr show = in_parallel(g_, {show_damage(g_, column), hop_x(g_, column)});
  return sequentially(g_, {give, show});
}

DuremePtr Lithoxoos::replace_column_with_evil_column(const Entity& column) {
  DuremePtr done = make_dureme_x(g_);
  const Pos cell = get_board_position_copy(column);
  const Entity evil = spawn_evil_column_x(g_, cell.x, cell.y);
  // Without health the old column is no longer found among the living, so the update_state below
  // cannot choose it again.
  ecs::remove_component(column, c_health);
  ecs::remove_component(evil, c_sprite);
  set_state(std::monostate{});
  update_state();
  // The hooks capture the game and copies of the entities instead of this, so they do not need the
  // behaviour object when they run.
  Game& g = g_;
  // Before the start only the turn holds D; from the start until the conversion has played, the
  // conversion's end hook does (D is what the turn waits for).
  std::weak_ptr<Dureme> weak_done = done;
  on_start(done, [&g, lithoxoos = entity_, column, evil, weak_done] {
    DuremePtr held = weak_done.lock();
    DuremePtr play =
        in_parallel(g, {hop_x(g, lithoxoos), absorb_effect(g, lithoxoos, column, absorb_speed)});
    on_end(play, [column, evil, held] {
      ecs::delete_(column);
      // An evil column destroyed meanwhile stays gone.
      if (ecs::entity_has_component_p(evil, c_position))
        ecs::add_component(evil, c_sprite, Sprite(sprite_x(assets::morsin_evilColumnNew_img)));
      if (held) end_x(held);
    });
    start_x(play);
  });
  return done;
}

DuremePtr Lithoxoos::act_entity(const Entity& thing) {
  if (const auto* animate = std::get_if<GoingToAnimate>(&get_state())) {
    if (thing == animate->column) {
      // A column at health 1 is healed on two contacts, to 2 and then 3, and converted on the
      // third.
      if (get_health(thing) < 3) return heal_column(thing);
      return replace_column_with_evil_column(thing);
    }
  }
  // Something else stands in the way, so the plan is kept and the step is spent on a hop.
  return hop_x(g_, entity_);
}

DuremePtr Lithoxoos::act_arrived() {
  if (const auto* create = std::get_if<GoingToCreate>(&get_state())) {
    // Copied because set_state below destroys the plan that create points into.
    const Pos p = create->position;
    const Direction dir = random_direction(g_.rules);
    std::vector<DuremePtr> parts{hop_x(g_, entity_)};
    const double clearance = get_push_clearance(g_, entity_, dir);
    // The run is cut to the room available: a wanted length of 4 with clearance 2 raises two
    // columns, at offsets 1 and 2. With clearance 0 only the hop plays, yet the plan is still used
    // up.
    const double n = std::min(clearance, 3.0 + static_cast<double>(g_.rules.random_integer(3)));
    for (int i = 1; i <= n; ++i) {
      const Entity column = spawn_column_x(g_, p.x, p.y, 1);
      parts.push_back(move_pos_x(g_, column, 200.0, offset_position(p, dir, i)));
    }
    set_state(std::monostate{});
    return in_parallel(g_, std::move(parts));
  }
  if (std::holds_alternative<GoingToAnimate>(get_state())) {
    // The column's cell is occupied while it stands, so this means the column went away
    // between planning and the step: choose anew.
    display_x("Got an act-arrived during an attempt to animate a column.");
    set_state(std::monostate{});
  }
  update_state();
  return hop_x(g_, entity_);
}

}  // namespace game

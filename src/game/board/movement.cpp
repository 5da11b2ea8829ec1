#include "game/board/movement.h"

#include <any>
#include <cmath>
#include <numbers>

#include "game/board/effects.h"
#include "game/board/hop_shake.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

// The cell an entity stands on: its board position, or its position when it has none.
Pos cell_of(const Entity& e) {
  if (ecs::entity_has_component_p(e, c_board_position)) return get_board_position_copy(e);
  return get_position_copy(e);
}

DuremePtr glide(Game& g, const Entity& e, double duration, const TweenEnd& target,
                std::optional<Pos> from, bool spiral_p) {
  PosRef position = get_position(e);
  DuremePtr d = make_dureme_x(g);
  const Pos start = from ? *from : *position;
  const Entity carrier = get_pool_entity(
      g.pool, PoolType::tween, std::any(TweenArgs{position, start, target, duration, d, spiral_p}));
  if (const Pos* p = std::get_if<Pos>(&target);
      p && legal_board_position_p(*p) && ecs::entity_has_component_p(e, c_board_position))
    set_board_position(e, *p);
  // The carrier is kept alive by the tweening system while it glides; the hooks must not keep
  // it (or the game) alive on their own.
  std::weak_ptr<ecs::EntityRecord> weak_carrier = carrier;
  Game* game = &g;
  on_start(d, [weak_carrier, position, game] {
    const Entity c = weak_carrier.lock();
    if (!c || !ecs::entity_has_component_p(c, c_tween)) return;
    Tween& tw = ecs::entity_component(c, c_tween);
    tw.from = *position;  // from where the entity is drawn now, whatever was given
    tw.start_time = game->now_ms;
  });
  on_end(d, [weak_carrier, game] {
    if (const Entity c = weak_carrier.lock()) return_pool_entity(game->pool, PoolType::tween, c);
  });
  return d;
}

}  // namespace

DuremePtr move_x(Game& g, const Entity& e, double duration, double x, double y) {
  const Pos cell = cell_of(e);
  if (alive_p(e) && stickyness_at(g, cell.x, cell.y) > 0) {
    DuremePtr shake = shake_x(g, e);
    decrease_stickyness_at(g, cell.x, cell.y);
    DuremePtr stuck = pop_text(g, e, "STUCK!", core::Green, assets::ascii_14_fnt);
    return in_parallel(g, {shake, stuck});
  }
  return move_x_pos_case(g, e, duration, Pos{x, y});
}

DuremePtr move_pos_x(Game& g, const Entity& e, double duration, const Pos& p) {
  return move_x(g, e, duration, p.x, p.y);
}

DuremePtr move_pos_regardless_of_stickyness_x(Game& g, const Entity& e, double duration,
                                              const Pos& p) {
  return move_x_pos_case(g, e, duration, p);
}

DuremePtr move_regardless_of_stickyness_x(Game& g, const Entity& e, double duration,
                                          const TweenEnd& target) {
  return move_x_pos_case(g, e, duration, target);
}

DuremePtr move_x_pos_case(Game& g, const Entity& e, double duration, const TweenEnd& target,
                          std::optional<Pos> from) {
  return glide(g, e, duration, target, from, false);
}

DuremePtr spiral_move_x(Game& g, const Entity& e, double duration, const Pos& target) {
  return glide(g, e, duration, target, std::nullopt, true);
}

DuremePtr move_relative_pos_x(Game& g, const Entity& e, double duration, const Pos& offset) {
  DuremePtr whole = make_dureme_x(g);
  std::weak_ptr<Dureme> weak_whole = whole;
  Game* game = &g;
  on_start(whole, [game, e, duration, offset, weak_whole] {
    // The target is where the entity is drawn when the move starts, plus the offset.
    const Pos here = get_position_copy(e);
    DuremePtr m = move_pos_x(*game, e, duration, Pos{here.x + offset.x, here.y + offset.y});
    // The move holds the whole until it ends: once a composition has started the whole,
    // nothing else may refer to it.
    on_end(m, [w = weak_whole.lock()] {
      if (w) end_x(w);
    });
    start_x(m);
  });
  return whole;
}

double interp(double a, double b, double t) {
  return a * (1.0 - t) + b * t;
}

Pos& interp_pos(Pos& position, const Pos& from, const Pos& to, double t) {
  position.x = interp(from.x, to.x, t);
  position.y = interp(from.y, to.y, t);
  return position;
}

Pos& interp_pos_spiral(Pos& position, const Pos& from, const Pos& to, double t) {
  interp_pos(position, from, to, t);
  const double r = 0.5 * std::sin(std::numbers::pi * t);
  position.x += r * std::cos(2.0 * std::numbers::pi * t);
  position.y += r * std::sin(2.0 * std::numbers::pi * t);
  return position;
}

Entity make_tween_entity(Game&) {
  return ecs::entity({with(c_tween, Tween{})});
}

void reinit_tween(Game&, const Entity& e, const TweenArgs& args) {
  if (!ecs::entity_has_component_p(e, c_tween)) {
    Tween tw;
    tw.position = args.position;
    tw.from = args.from;
    tw.to = args.to;
    tw.duration = args.duration;
    tw.dureme = args.dureme;
    tw.spiral_p = args.spiral_p;
    ecs::add_component(e, c_tween, std::move(tw));
    return;
  }
  Tween& tw = ecs::entity_component(e, c_tween);
  tw.position = args.position;
  tw.from = args.from;
  tw.to = args.to;
  tw.duration = args.duration;
  tw.dureme = args.dureme;
  tw.spiral_p = args.spiral_p;
}

void deinit_tween(Game&, const Entity& e) {
  if (ecs::entity_has_component_p(e, c_tween)) ecs::entity_component(e, c_tween).start_time.reset();
}

void tweening_pre(Game& g) {
  g.board.tweening_touched.clear();
}

namespace {

// Where a tween end stands now; none when it names an entity that has lost its position.
std::optional<Pos> resolve_end(const TweenEnd& end) {
  if (const auto* e = std::get_if<Entity>(&end))
    if (!*e || !ecs::entity_has_component_p(*e, c_position)) return std::nullopt;
  return resolve_tween_end(end);
}

void tweening_every_raw(Game& g, Tween& tw) {
  if (!tw.start_time || !tw.position) return;
  const double u = tween_endured(tw, g.now_ms);
  const std::optional<Pos> from = resolve_end(tw.from);
  const std::optional<Pos> to = resolve_end(tw.to);
  if (!from || !to) {
    // The entity the glide followed is gone: the glide stops where it is.
    if (tw.dureme) end_x(tw.dureme);
    return;
  }
  const double eased = u * u * u;  // slow start, fast arrival
  if (tw.spiral_p)
    interp_pos_spiral(*tw.position, *from, *to, eased);
  else
    interp_pos(*tw.position, *from, *to, eased);
  if (u >= 1.0 && tw.dureme) end_x(tw.dureme);
}

}  // namespace

void tweening_every(Game& g, const Entity& e, Tween& tw) {
  auto& touched = g.board.tweening_touched;
  if (tw.start_time) {
    const auto it = touched.find(e.get());
    if (it != touched.end() && it->second >= *tw.start_time) return;
    touched[e.get()] = *tw.start_time;
  }
  tweening_every_raw(g, tw);
}

}  // namespace game

/*
 * Builds the bone chip, the cloudy eye and the teleport, and fills the entity pool. Both throws
 * search the line first, fly to the found thing's cell or off the board, and chain the knock or
 * the swap behind the flight. The search has to precede the moves, since building a move already
 * changes board cells. teleport_x also moves its victim's cell at once, but creates its projectile
 * only when its dureme starts. The pool functions give add_pool_type the callbacks that create an
 * entity and set its state.
 */
#include "game/combat/projectiles.h"

#include "assets/images.h"
#include "game/board/dust_mark.h"
#include "game/board/effects.h"
#include "game/board/health_markers.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/combat/dash.h"
#include "game/game.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

namespace {

// That is 40 ms a cell, so a thing 5 cells away is reached in 200 ms.
constexpr double eye_speed = 0.025;   // cells per ms
constexpr double search_length = 19;  // reaches the board's edge from any cell
constexpr double off_board = 20;      // how far a throw that meets nothing flies

}  // namespace

DuremePtr bone_chip_single_x(Game& g, const Entity& thrower, Direction d, double speed) {
  const Pos from = get_board_position_copy(thrower);
  const std::optional<Collision> r = get_thing_collided_with(g, from, d, search_length);
  // The cell a step is going to counts as a wall in the search, so a chip that meets it flies on
  // off the board and knocks nothing.
  if (!r || r->wall()) {
    const Pos t = offset_position(from, d, off_board);
    return throw_effect(g, from.x, from.y, t.x, t.y, speed, bone_chip_sprite());
  }
  // One past stop is the thing's own cell: a thrower at x = 2 and a thing at x = 5 give stop 4 and
  // q 5.
  const Pos q = offset_position(r->stop, d, 1.0);
  DuremePtr flight = throw_effect(g, from.x, from.y, q.x, q.y, speed, bone_chip_sprite());
  // The struck thing is now the dasher, with a length of 2: it takes damage at the wall, and may
  // push whatever it runs into.
  DuremePtr knock = dash_x(g, r->thing, d, 2.0, speed, dash_wall_collision_handler_damage,
                           dash_entity_collision_handler_entrails);
  return sequentially(g, {flight, knock});
}

DuremePtr bone_chip_x(Game& g, const Entity& thrower, const std::vector<Direction>& ds,
                      double speed) {
  std::vector<DuremePtr> chips;
  // The chips are built one after another, so each search sees the board as the earlier knocks
  // left it, although all of them play together.
  for (Direction d : ds) chips.push_back(bone_chip_single_x(g, thrower, d, speed));
  return in_parallel(g, std::move(chips));
}

DuremePtr cloudy_eye_simple_x(Game& g, const Entity& e, Direction d, bool explode) {
  const Pos from = get_board_position_copy(e);
  const std::optional<Collision> r = get_thing_collided_with(g, from, d, search_length);
  if (!r || r->wall()) {
    const Pos t = offset_position(from, d, off_board);
    return throw_effect(g, from.x, from.y, t.x, t.y, eye_speed, cloudy_eye_sprite());
  }
  const Pos q = offset_position(r->stop, d, 1.0);
  DuremePtr flight = throw_effect(g, from.x, from.y, q.x, q.y, eye_speed, cloudy_eye_sprite());
  // A swap needs a thrower that holds its own cell.  One that does not (a killed thing on its
  // way out, whose cell another may hold by now) would send the thing onto a held cell: its
  // eye flies and is spent.
  if (cell_holder(g, from) != e) return flight;
  const double duration = distance(from.x, from.y, q.x, q.y) / eye_speed;
  // Both targets were copied before either move, so moving the thrower does not change where the
  // thing goes. Over 4 cells each glide lasts 160 ms.
  DuremePtr m1 = move_pos_regardless_of_stickyness_x(g, e, duration, q);
  DuremePtr m2 = move_pos_regardless_of_stickyness_x(g, r->thing, duration, from);
  // explode_x is called after m2 was built, so the thing already holds its new cell by then.
  DuremePtr swap = explode ? in_parallel(g, {m1, sequentially(g, {m2, explode_x(g, r->thing)})})
                           : in_parallel(g, {m1, m2});
  return sequentially(g, {flight, swap});
}

DuremePtr cloudy_eye_x(Game& g, const Entity& e, Direction d) {
  // It is the player's place that counts, even when e is another thrower.
  return cloudy_eye_simple_x(g, e, d, player_on_dust_mark_p(g));
}

DuremePtr teleport_x(Game& g, const Entity& caster, const Entity& e, const Pos& destination) {
  DuremePtr done = make_dureme_x(g);
  play_sound(g.sound, g.speaker, g.sound.teleport);
  // The victim's cell is decided now; the glide waits for the projectile.
  const Pos former = get_board_position_copy(e);
  DuremePtr glide = move_x(g, e, 250.0, destination.x, destination.y);
  // The start handler belongs to done, so a strong reference in it would make done keep itself
  // alive.
  std::weak_ptr<Dureme> self = done;
  on_start(done, [&g, self, caster, former, glide] {
    // The caster may have lost its position by the time this starts; the projectile then begins at
    // the victim's former cell.
    const Pos a = ecs::entity_has_component_p(caster, c_position)
                      ? get_apparent_position(g, caster, true)
                      : former;
    const double r = arrow_angle(a.x, a.y, former.x, former.y);
    Entity projectile =
        ecs::entity({with(c_transform, &game_pos_to_screen_pos_x), with(c_position, a.x, a.y),
                     with(c_sprite, Sprite(angle(sprite_x(assets::velka_teleport_img), r)))});
    DuremePtr flight = move_x(g, projectile, 200.0, former.x, former.y);
    // The projectile stays for 100 ms after its 200 ms flight, overlapping the start of the glide.
    on_end(flight,
           [&g, projectile] { timeout_x(g, 100.0, [projectile] { ecs::delete_(projectile); }); });
    // The glide holds the teleport: nothing else may refer to it once it has started.
    on_end(glide, [s = self.lock()] {
      if (s) end_x(s);
    });
    start_x(sequentially(g, {flight, glide}));
  });
  return done;
}

// ---- pools ----------------------------------------------------------------------------------

void add_absorb_pool(Game& g, EntityPool& pool) {
  // Unused entities are parked at -10, -10, outside the board. The arguments must hold a Pos
  // exactly, or any_cast throws std::bad_any_cast.
  add_pool_type(
      pool, PoolType::absorb, [&g] { return absorb_effect_entity_x(g, -10.0, -10.0); },
      [](const Entity& e, const std::any& args) {
        const Pos p = std::any_cast<Pos>(args);
        set_position_pair(e, p.x, p.y);
      },
      12, [](const Entity& e) { set_position_pair(e, -10.0, -10.0); });
}

void add_empty_health_pool(Game& g, EntityPool& pool) {
  add_pool_type(
      pool, PoolType::empty_health, [&g] { return create_empty_marker(g); },
      [&g](const Entity& e, const std::any&) { reset_health_marker_entity(g, e); }, 40,
      [&g](const Entity& e) { reset_health_marker_entity(g, e); });
}

void add_full_health_pool(Game& g, EntityPool& pool) {
  add_pool_type(
      pool, PoolType::full_health, [&g] { return create_full_marker(g); },
      [&g](const Entity& e, const std::any&) { reset_health_marker_entity(g, e); }, 40,
      [&g](const Entity& e) { reset_health_marker_entity(g, e); });
}

void add_pop_pool(Game& g, EntityPool& pool) {
  add_pool_type(
      pool, PoolType::pop, [&g] { return make_pop_entity(g); },
      [&g](const Entity& e, const std::any& args) {
        // The cast refers to the PopArgs inside args without copying it, and throws if args holds
        // another type.
        reinit_pop_entity(g, e, std::any_cast<const PopArgs&>(args));
      },
      10, [&g](const Entity& e) { deinit_pop_entity(g, e); });
}

void add_tween_pool(Game& g, EntityPool& pool) {
  add_pool_type(
      pool, PoolType::tween, [&g] { return make_tween_entity(g); },
      [&g](const Entity& e, const std::any& args) {
        reinit_tween(g, e, std::any_cast<const TweenArgs&>(args));
      },
      30, [&g](const Entity& e) { deinit_tween(g, e); });
}

void init_pool(Game& g) {
  // Replaces whatever pool the game had. The callbacks registered below keep a reference to g, so
  // the game must outlive its pool and stay at the same address.
  g.pool = make_entity_pool();
  add_absorb_pool(g, g.pool);
  add_empty_health_pool(g, g.pool);
  add_full_health_pool(g, g.pool);
  add_pop_pool(g, g.pool);
  add_tween_pool(g, g.pool);
}

}  // namespace game

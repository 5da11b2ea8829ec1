/*
 * Builds the board's short-lived visuals as entities moved by duremes that the caller starts. Some
 * effects make their entities at the call and others in the start callback, which decides whether
 * positions are read then or later. The entities are deleted, or handed back to their pool, in an
 * end callback or a timeout. Closures that may outlive what a turn waits for hold a copy of one
 * token shared through the board, and its use count tells whether any of them is pending.
 */
#include "game/board/effects.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "assets/images.h"
#include "game/board/dust_mark.h"
#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game {

namespace {

// Where idle pooled effect entities wait, off the board and out of sight.
constexpr double parked = -10.0;

bool has_position(const Entity& e) {
  return e && ecs::entity_has_component_p(e, c_position);
}

Sprite placeholder_sprite() {
  return sprite_x(assets::velka_dummy_img);
}

// An entity drawn over the board at (x, y), with the given sprite (none: invisible for now).
Entity board_effect_entity(double x, double y, std::optional<Sprite> sprite = std::nullopt) {
  Entity e = ecs::entity({with(c_transform, &game_pos_to_screen_pos_x), with(c_position, x, y)});
  if (sprite) ecs::add_component(e, c_sprite, *sprite);
  return e;
}

// A copy of the token that an effect playing on its own is on the screen, for the closure
// that takes the effect away.
std::shared_ptr<const bool> on_screen(Game& g) {
  return g.board.effects_on_their_own;
}

// Where a particle's end stands now; none when it names an entity without a position.
std::optional<Pos> tween_end_now(const TweenEnd& end) {
  // Only an entity can lack a place; the other kinds of end go straight to resolve_tween_end.
  if (const auto* e = std::get_if<Entity>(&end)) {
    if (!has_position(*e)) return std::nullopt;
    return get_position_copy(*e);
  }
  return resolve_tween_end(end);
}

}  // namespace

std::string number_text(double x) {
  if (x == 0.0) return "0";  // also for -0.0
  // The 1e15 bound keeps the cast within long long. Larger whole numbers fall through to to_chars,
  // which in fixed form also writes them without a point; infinities and NaN come out as inf or
  // nan.
  if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15) {
    return std::to_string(static_cast<long long>(x));
  }
  // Fixed notation needs 309 digits for the largest double and over 320 characters for the tiniest
  // ones, so the buffer has room for both.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (res.ec != std::errc()) res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

std::string signed_number_text(double x) {
  // A negative number already carries its sign, and zero and NaN fail the test, so neither gets a
  // plus.
  return x > 0.0 ? "+" + number_text(x) : number_text(x);
}

Sprite puff_sprite() {
  return sprite_x(assets::puff_large_img);
}
Sprite cloudy_eye_sprite() {
  return sprite_x(assets::morsin_inventory_cloudyEye_img);
}
Sprite bone_chip_sprite() {
  return sprite_x(assets::bespoke_boneChip_img);
}
Frames absorb_effect_sprites() {
  return std::make_shared<const std::vector<Sprite>>(std::vector<Sprite>{
      sprite_x(assets::heart_inside_img), sprite_x(assets::heart_inside_light_img)});
}

// ---- pop-up texts -------------------------------------------------------------------------

Entity make_pop_entity(Game&) {
  return ecs::entity({with(c_transform, &game_pos_to_screen_pos_x),
                      with(c_position, parked, parked), with(c_sprite, placeholder_sprite())});
}

// A pooled entity may come back without its position or sprite, so whichever is missing is added
// again before the text is shown. The font pointer must not be null.
void reinit_pop_entity(Game&, const Entity& e, const PopArgs& args) {
  if (!ecs::entity_has_component_p(e, c_position)) ecs::add_component(e, c_position, 0.0, 0.0);
  // Half a cell is added on each axis to reach the middle: cell (3, 4) gives (3.5, 4.5).
  set_position_pair(e, args.x + 0.5, args.y + 0.5);
  const Sprite text = string_x(args.text, *args.font, args.colour);
  if (ecs::entity_has_component_p(e, c_sprite))
    set_sprite(e, text);
  else
    ecs::add_component(e, c_sprite, text);
}

// The entity stays alive for reuse, so it is moved off the board and its text replaced, skipping a
// component it has lost.
void deinit_pop_entity(Game&, const Entity& e) {
  if (ecs::entity_has_component_p(e, c_position)) set_position_pair(e, parked, parked);
  if (ecs::entity_has_component_p(e, c_sprite)) set_sprite(e, placeholder_sprite());
}

bool effects_on_their_own_p(Game& g) {
  // The board keeps one reference itself, so a count above one means that some closure still holds
  // a copy.
  return g.board.effects_on_their_own.use_count() > 1;
}

DuremePtr pop_text(Game& g, const Entity& e, const std::string& text, core::PackedColor colour,
                   const assets::FontTable& font) {
  // Both numbers are drawn at the call, so the order of the cosmetic stream does not depend on
  // when the text starts. The glide covers 0.6 to 1.6 cells, at an angle within about half a turn.
  const double r = 0.6 + g.cosmetic.random_real();
  const double theta = 3.14 * g.cosmetic.random_real();
  // Recorded even if e has lost its position by the start and nothing is shown.
  note_shown_text(g, text);
  // The closure keeps only the font's address, so the table must outlive the dureme.
  return duremeify(g, [&g, e, text, colour, font = &font, r, theta]() -> DuremePtr {
    if (!has_position(e)) return nullptr;
    const Pos at = get_position_copy(e);
    Entity shown = get_pool_entity(g.pool, PoolType::pop, PopArgs{text, colour, at.x, at.y, font});
    DuremePtr flight = in_parallel(
        g, {move_x(g, shown, 400.0, at.x + r_theta_x(r, theta), at.y + r_theta_y(r, theta)),
            hop_x(g, shown, 2.0, 400.0)});
    // The 400 ms flight and then 1200 ms at rest make 1.6 s. The token passes from this closure
    // into the timeout, so the text counts as showing until the pool has it back.
    on_end(flight, [&g, shown, held = on_screen(g)] {
      timeout_x(g, 1200.0, [&g, shown, held] { return_pool_entity(g.pool, PoolType::pop, shown); });
    });
    // The flight is started here rather than returned, so the caller's dureme does not wait for
    // it.
    start_x(flight);
    return nullptr;
  });
}

// ---- deaths, hits ---------------------------------------------------------------------------

DuremePtr die_effect_x(Game& g, const Entity& e, std::optional<double> xfd, double yf,
                       double duration) {
  // A draw of 0.25 gives a drift of 1 cell, and a draw of 0 gives 2.
  const double drift = xfd ? *xfd : 2.0 - 4.0 * g.cosmetic.random_real();
  if (ecs::entity_has_component_p(e, c_health)) ecs::remove_component(e, c_health);
  std::optional<Pos> cell;
  // The board cell is preferred to the drawn position, so a body that was still gliding is sent
  // off relative to the cell it occupies.
  if (ecs::entity_has_component_p(e, c_board_position))
    cell = get_board_position_copy(e);
  else if (has_position(e))
    cell = get_position_copy(e);
  if (!cell) return trivial_dureme(g);  // nothing left to animate
  return in_parallel(
      g, {move_x(g, e, duration, cell->x + drift, cell->y + yf), hop_x(g, e, 4.0, duration)});
}

DuremePtr hop_and_shake_x(Game& g, const std::vector<Entity>& entities, double hop_duration,
                          double shake_duration) {
  std::vector<DuremePtr> all;
  // Without unique, an entity listed twice would get two hops and two shakes at the same time.
  for (const Entity& e : unique(entities)) {
    all.push_back(hop_x(g, e, 0.5, hop_duration));
    all.push_back(shake_x(g, e, shake_duration, 0.5));
  }
  return in_parallel(g, std::move(all));
}

Pos get_apparent_position(Game& g, const Entity& e, bool) {
  // The next call overwrites the buffer, so code that needs the value for longer should keep the
  // returned one.
  g.board.pop_text_buffer = get_position_copy(e);
  return g.board.pop_text_buffer;
}

// ---- the bolt -------------------------------------------------------------------------------

Entity spawn_lightning_x(Game& g, double x, double y, Direction d) {
  const SpriteTables& t = g.tables;
  const Frames& frames = d == Direction::left    ? t.left_lightning_sprites
                         : d == Direction::right ? t.right_lightning_sprites
                         : d == Direction::up    ? t.up_lightning_sprites
                                                 : t.down_lightning_sprites;
  return ecs::entity({with(c_position, x, y),
                      with(c_transform, Transform(game_pos_to_screen_pos_x)),
                      with(c_sprite, frames->front()), with(c_animation_cycle, frames, 50.0)});
}

DuremePtr bolt(Game& g, const Entity& e, Direction d, double duration, std::optional<int> range) {
  // The reach is settled at the call: stepping on or off the dust mark before the start does not
  // change it.
  const int reach = range ? *range : (player_on_dust_mark_p(g) ? 9 : 6);
  DuremePtr done = make_dureme_x(g);
  // The start callback is stored in the dureme itself, so a strong pointer captured there would
  // keep it alive in a cycle.
  std::weak_ptr<Dureme> self = done;
  on_start(done, [&g, e, d, duration, reach, self] {
    std::vector<Entity> pieces;
    // Without an entity or a board cell no pieces are made, but the timeout below still runs and
    // ends the dureme after the same duration.
    if (e && ecs::entity_has_component_p(e, c_board_position)) {
      const PosFunction next = direction_to_next_pos(d);
      // The first piece goes on the neighbouring cell, not on e's own; with a reach of 6 and the
      // third cell blocked, two pieces appear.
      Pos p = next(get_board_position_copy(e));
      for (int n = reach; n > 0 && position_allows_bolt_p(g, p); --n, p = next(p))
        pieces.push_back(spawn_lightning_x(g, p.x, p.y, d));
    }
    // The timeout holds the bolt: nothing else may refer to it once it has started.
    timeout_x(g, duration, [pieces, s = self.lock(), held = on_screen(g)] {
      for (const Entity& piece : pieces) ecs::delete_(piece);
      if (s) end_x(s);
    });
  });
  return done;
}

// ---- health particles -----------------------------------------------------------------------

Entity absorb_effect_entity_x(Game&, double x, double y) {
  // The offset adds 10 to the depth key, which draws the particle over entities less than ten
  // cells further down.
  return ecs::entity({with(c_transform, &game_pos_to_screen_pos_x),
                      with(c_sprite, Sprite(sprite_x(assets::absorb_1_img))),
                      with(c_position, x, y), with(c_offset, 10.0),
                      with(c_animation_cycle, absorb_effect_sprites(), 150.0)});
}

DuremePtr absorb_effect_one(Game& g, const TweenEnd& from, const TweenEnd& to, double speed) {
  const std::optional<Pos> start = tween_end_now(from);
  const std::optional<Pos> target = tween_end_now(to);
  if (!start || !target) return trivial_dureme(g);  // an end without a place: nothing flies
  const Pos p = copy_pos_plus_random_offset(*start, 1.0, 1.0, g.cosmetic);
  // The distance is measured once, so a target that moves later changes where the particle lands
  // but not how long it flies: 6 cells at 0.02 cells per ms take 300 ms.
  const double duration = pos_distance(p, *target) / speed;
  // Follows the target entity while it has a position, then keeps to where it was last seen.
  TweenEnd follow = to;
  if (const auto* target_entity = std::get_if<Entity>(&to)) {
    // Starts at the place found above, so there is an answer even if the target loses its position
    // before the first step. The pointer lets copies of the function share the last place seen.
    auto last = std::make_shared<Pos>(*target);
    follow = std::function<Pos()>([e = *target_entity, last] {
      if (has_position(e)) *last = get_position_copy(e);
      return *last;
    });
  }
  DuremePtr d = make_dureme_x(g);
  Entity particle = get_pool_entity(g.pool, PoolType::absorb, p);
  // The carrier is a second pooled entity whose tween moves the particle's position; both must be
  // handed back.
  Entity carrier = get_pool_entity(
      g.pool, PoolType::tween,
      TweenArgs{ecs::entity_component(particle, c_position), p, follow, duration, d, false});
  // Particle and tween are prepared at the call, so the glide's clock is set here to run from the
  // actual start.
  on_start(d, [&g, carrier] {
    if (ecs::entity_has_component_p(carrier, c_tween))
      ecs::entity_component(carrier, c_tween).start_time = g.now_ms;
  });
  on_end(d, [&g, particle, carrier, held = on_screen(g)] {
    return_pool_entity(g.pool, PoolType::absorb, particle);
    return_pool_entity(g.pool, PoolType::tween, carrier);
  });
  return d;
}

DuremePtr absorb_effect_one_no_delay(Game& g, const TweenEnd& from, const TweenEnd& to,
                                     double speed) {
  // The ends are looked up only when this starts, so the particle leaves from where its source
  // stands then.
  DuremePtr d = trivial_dureme(g);
  on_start(d, [&g, from, to, speed] { start_x(absorb_effect_one(g, from, to, speed)); });
  return d;
}

DuremePtr absorb_effect(Game& g, const TweenEnd& from, const TweenEnd& to, double speed,
                        int count) {
  std::vector<DuremePtr> particles;
  for (int i = 0; i < count; ++i)
    particles.push_back(absorb_effect_one_no_delay(g, from, to, speed));
  return in_parallel(g, std::move(particles));
}

// ---- puffs, arrows, thrown things ------------------------------------------------------------

DuremePtr explode_effect(Game& g, double x, double y) {
  // Clockwise from the cell above, since y grows downwards.
  const Pos around[] = {{x, y - 1}, {x + 1, y - 1}, {x + 1, y}, {x + 1, y + 1},
                        {x, y + 1}, {x - 1, y + 1}, {x - 1, y}, {x - 1, y - 1}};
  std::vector<DuremePtr> puffs;
  for (const Pos& cell : around) {
    // Made without a sprite, so it is not drawn until the start callback adds one.
    Entity puff = board_effect_entity(x, y);
    DuremePtr flight = move_pos_x(g, puff, 250.0, cell);
    on_start(flight, [&g, puff] {
      if (!has_position(puff)) return;  // deleted meanwhile: the flight still ends on time
      ecs::add_component(puff, c_sprite, puff_sprite());
      // The shake and hop run beside the flight and are not in the returned group, so the flights
      // alone decide when the effect ends.
      shake_now_x(g, puff);
      hop_now_x(g, puff);
    });
    on_end(flight, [puff] { ecs::delete_(puff); });
    puffs.push_back(flight);
  }
  return in_parallel(g, std::move(puffs));
}

DuremePtr tiny_explode_effect(Game& g, double x, double y) {
  DuremePtr d = make_dureme_x(g);
  std::weak_ptr<Dureme> self = d;
  on_start(d, [&g, x, y, self] {
    // Made in the start callback because it carries its sprite from the outset and would otherwise
    // show too early.
    Entity puff = board_effect_entity(x, y, puff_sprite());
    DuremePtr both = in_parallel(g, {hop_x(g, puff), shake_x(g, puff)});
    on_end(both, [s = self.lock(), puff] {  // holds d while the puff plays
      if (s) end_x(s);
      ecs::delete_(puff);
    });
    start_x(both);
  });
  return d;
}

double arrow_angle(double x1, double y1, double x2, double y2) {
  // Board y grows downwards, hence the minus: from (2, 2) to (2, 1) atan2 gives -90 degrees, which
  // becomes 90 for up.
  double a = -std::atan2(y2 - y1, x2 - x1) * (180.0 / std::numbers::pi);
  if (a <= -180.0) a += 360.0;  // left is 180, not -180
  return a + 0.0;               // right is 0, not -0
}

DuremePtr arrow_effect(Game& g, double x1, double y1, double x2, double y2,
                       std::optional<Sprite> sprite) {
  Sprite shown = sprite ? *sprite : Sprite(sprite_x(assets::arrow_zero_img));
  // Only a picture has an angle to turn; any other kind of sprite is shown as given.
  if (auto* picture = std::get_if<Picture>(&shown))
    shown = angle(*picture, arrow_angle(x1, y1, x2, y2));
  Entity arrow = board_effect_entity(x1, y1, shown);
  DuremePtr flight = move_x(g, arrow, 200.0, x2, y2);
  // The token is taken at the call, so the arrow counts as on the screen from then until the
  // timeout deletes it, after the returned flight has ended.
  on_end(flight, [&g, arrow, held = on_screen(g)] {
    timeout_x(g, 100.0, [arrow, held] { ecs::delete_(arrow); });
  });
  return flight;
}

DuremePtr throw_effect(Game& g, double x1, double y1, double x2, double y2, double speed,
                       const Sprite& sprite) {
  display_x("throw-effect ", x1, " ", y1, " ", x2, " ", y2, " ", speed);
  Entity thrown = board_effect_entity(x1, y1);
  // Speed divides the distance, so it must be above zero; 5 cells at 0.05 cells per ms take 100
  // ms.
  DuremePtr flight = move_x(g, thrown, distance(x1, y1, x2, y2) / speed, x2, y2);
  on_start(flight, [thrown, sprite] {
    // The thing may have been deleted before the start, and then no sprite is added while the
    // flight still runs.
    if (has_position(thrown)) ecs::add_component(thrown, c_sprite, sprite);
  });
  on_end(flight, [thrown] { ecs::delete_(thrown); });
  return flight;
}

DuremePtr clear_dust_mark_effect(Game& g) {
  // The removal waits for the start, so steps placed earlier in a sequence still find the mark.
  return duremeify(g, [&g]() -> DuremePtr {
    clear_dust_mark(g);
    return nullptr;
  });
}

}  // namespace game

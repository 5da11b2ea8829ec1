#include "game/board/drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/images.h"
#include "core/log.h"
#include "game/game.h"
#include "game/world/geometry.h"

namespace game {

namespace {

// The nearest whole number, ties to even.
double nearest(double v) {
  return std::nearbyint(v);
}

bool finite(double a, double b) {
  return std::isfinite(a) && std::isfinite(b);
}

// Draws s at (x, y) unless its position or size is not a finite number; such a sprite is
// logged (once per entity when drawn for one) and skipped.
void draw_one(Game& g, double x, double y, const Sprite& s, std::int64_t entity_id);

void skip_undrawable(Game& g, double x, double y, double w, double h, std::int64_t entity_id) {
  if (entity_id != 0 && !g.board.undrawable_logged.insert(entity_id).second) return;
  core::log_system("draw-sprite draw at ", x, " ", y, " (size ", w, " ", h, ") not drawn");
}

void draw_kind(Game& g, double x, double y, const Sprite& s, std::int64_t entity_id) {
  if (const auto* p = std::get_if<Picture>(&s)) {
    if (!finite(x, y) || !finite(p->w, p->h))
      return skip_undrawable(g, x, y, p->w, p->h, entity_id);
    draw_normal_sprite(g, x, y, *p);
  } else if (const auto* t = std::get_if<AlignedText>(&s)) {
    if (!finite(x, y) || !finite(t->w, t->h))
      return skip_undrawable(g, x, y, t->w, t->h, entity_id);
    const assets::FontTable& font = t->font ? *t->font : assets::ascii_18_fnt;
    switch (t->alignment) {
      case Alignment::left_aligned:
        g.canvas.draw_text_left(nearest(x), nearest(y), t->w, t->h, t->text, font, t->colour);
        break;
      case Alignment::right_aligned:
        g.canvas.draw_text_right(nearest(x), nearest(y), t->w, t->h, t->text, font, t->colour);
        break;
      case Alignment::center_aligned:
        // Centred on x.
        g.canvas.draw_text_center(nearest(x - t->w / 2.0), nearest(y), t->w, t->h, t->text, font,
                                  t->colour);
        break;
    }
  } else if (const auto* plain = std::get_if<PlainText>(&s)) {
    if (!finite(x, y)) return skip_undrawable(g, x, y, 0.0, 0.0, entity_id);
    const assets::FontTable& font = plain->font ? *plain->font : assets::ascii_18_fnt;
    g.canvas.renderstring(nearest(x), nearest(y), plain->text, font, plain->colour);
  } else if (const auto* d = std::get_if<Dynamic>(&s)) {
    if (d->procedure) draw_one(g, x, y, d->procedure(), entity_id);
  }
}

void draw_one(Game& g, double x, double y, const Sprite& s, std::int64_t entity_id) {
  // The text primitives change the current colour; every sprite leaves it as it found it.
  const std::array<int, 4> saved = g.canvas.colour();
  draw_kind(g, x, y, s, entity_id);
  g.canvas.set_colour(saved);
}

}  // namespace

void draw_sprite(Game& g, double x, double y, const Sprite& s) {
  draw_one(g, x, y, s, 0);
}

void draw_normal_sprite(Game& g, double x, double y, const Picture& p) {
  // A mirrored picture is drawn into the same box as the plain one.
  if (p.w < 0) x += -p.w;
  if (p.h < 0) y += -p.h;
  g.canvas.draw_texture(x, y, p.w, p.h, p.texture, p.u1, p.v1, p.u2, p.v2, p.angle, p.rest);
}

void drawn_sprites_every(Game& g, const Entity& e, Sprite& s, PosRef& position) {
  Pos& at = g.board.drawn_sprites_pos_buffer;
  at = *position;
  // Hops and shakes move the drawn picture, never the depth key.
  if (ecs::entity_has_component_p(e, c_offset_position)) {
    const Pos& offset = *ecs::entity_component(e, c_offset_position);
    at.x += offset.x;
    at.y += offset.y;
  }
  if (ecs::entity_has_component_p(e, c_shake)) {
    const Pos& jitter = ecs::entity_component(e, c_shake)->pos;
    at.x += jitter.x;
    at.y += jitter.y;
  }
  ecs::entity_component(e, c_transform)(at, at);
  const double z = position->y + ecs::entity_component_or(e, c_offset, 0.0);
  g.board.sprite_sorting_list.push_back({z, at.x, at.y, &s, e->id});
}

void drawn_sprites_post(Game& g) {
  auto& items = g.board.sprite_sorting_list;
  // Ascending depth, larger drawn later (on top).  Among equal keys the entity that entered
  // the system first is drawn last: the visiting order reversed, then a stable sort.
  // A key that is not a number sorts first (its sprite is then skipped when drawn).
  std::reverse(items.begin(), items.end());
  const auto key = [](double z) {
    return std::isnan(z) ? -std::numeric_limits<double>::infinity() : z;
  };
  std::stable_sort(items.begin(), items.end(),
                   [&key](const BoardState::DrawItem& a, const BoardState::DrawItem& b) {
                     return key(a.z) < key(b.z);
                   });
  for (const auto& item : items) draw_one(g, item.x, item.y, *item.sprite, item.entity_id);
  items.clear();
}

DuremePtr show_damage(Game& g, const Entity& e) {
  DuremePtr d = make_dureme_x(g);
  std::weak_ptr<Dureme> self = d;
  const bool shows = e && ecs::entity_in_system_p(e, g.sys.shows_damage);
  Game* game = &g;
  on_start(d, [game, e, shows, self] {
    // The sprite changes when the hit's animation reaches the entity, if it still can show it.
    if (shows && ecs::entity_in_system_p(e, game->sys.shows_damage))
      ecs::call_with_system_components(
          [game](const Entity& who, double& health, Sprite& s, HealthMapData& map) {
            shows_damage_every(*game, who, health, s, map);
          },
          e, game->sys.shows_damage);
    if (DuremePtr me = self.lock()) end_x(me);
  });
  return d;
}

void shows_damage_every(Game&, const Entity&, double& health, Sprite& s, HealthMapData& map) {
  if (map.sprites.empty()) return;
  // Index 0 shows health 1 (and less); a real-valued health counts by its whole part.
  const double whole = std::floor(health);
  const double top =
      std::min(static_cast<double>(map.max_health), static_cast<double>(map.sprites.size()));
  std::size_t i = 0;
  if (whole >= 1.0) i = static_cast<std::size_t>(std::min(whole, std::max(top, 1.0)) - 1.0);
  s = map.sprites[i];
}

void simply_animated_every(Game& g, const Entity&, Sprite& s, AnimationCycle& cycle) {
  if (!cycle.frames || cycle.frames->empty()) return;
  const auto n = static_cast<std::int64_t>(cycle.frames->size());
  const double period = nearest(cycle.period);
  std::int64_t i = 0;
  if (period > 0.0 && std::isfinite(g.now_ms)) {
    const double t = floor_mod(nearest(g.now_ms), period);
    i = static_cast<std::int64_t>(std::floor(t / cycle.period * static_cast<double>(n)));
    i = std::clamp<std::int64_t>(i, 0, n - 1);
  }
  s = (*cycle.frames)[static_cast<std::size_t>(i)];
}

void rotating_every(Game& g, const Entity&, Sprite& s, RotationData& r) {
  r.value += r.speed * g.dt;
  if (auto* p = std::get_if<Picture>(&s)) p->angle = r.value;
}

void init_floor(Game& g) {
  if (g.floor) ecs::delete_(g.floor);
  g.floor = ecs::entity({with(c_sprite, Sprite(sprite_x(assets::floor_img))),
                         with(c_position, 16.0, 176.0),
                         with(c_transform, Transform(null_transform_x)), with(c_offset, -200.0)});
}

}  // namespace game

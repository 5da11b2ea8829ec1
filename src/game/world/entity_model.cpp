/*
 * Sets up the entity model: it resets the registry, registers the component kinds and tags in a
 * fixed order, checks their ids against the game's constants, and then defines the systems over
 * them. Hop and shake components are built here as duremes recorded in the caller's census, so
 * other code can wait for their end. The per-pass work of most systems comes in through
 * SystemBodies, while the handlers written here mainly finish an entity's running animations on
 * exit, so that hooks waiting on them are run.
 */
#include "game/world/entity_model.h"

#include <stdexcept>
#include <string>

namespace game {

HopPtr init_hop(DuremeCensus& census, PosRef what, double max_y, double duration) {
  auto hop = make_dureme_of<Hop>(census);
  hop->what = std::move(what);
  hop->max_y = max_y;
  hop->duration = duration;
  std::weak_ptr<Hop> self = hop;
  // The motion is reset on start rather than at construction, so a hop that waits in a sequence
  // begins from zero when its turn comes. The weak pointer avoids a cycle, as the hook lives
  // inside the hop itself.
  on_start(hop, [self] {
    if (auto h = self.lock()) {
      h->age = 0.0;
      h->y = 0.0;
    }
  });
  return hop;
}

// Duration comes before magnitude here, whereas init_hop takes max_y before duration; all are
// plain doubles, so swapped arguments compile without complaint.
ShakePtr init_shake(DuremeCensus& census, PosRef what, double duration, double magnitude) {
  auto shake = make_dureme_of<Shake>(census);
  shake->what = std::move(what);
  shake->duration = duration;
  shake->magnitude = magnitude;
  std::weak_ptr<Shake> self = shake;
  on_start(shake, [self] {
    if (auto s = self.lock()) {
      s->age = 0.0;
      s->pos = Pos{0.0, 0.0};
    }
  });
  return shake;
}

namespace {

// Registers a kind and checks that it got the id the game's constants give it.
template <class T, class... A>
void expect_id(const ecs::Component<T, A...>& fixed, ecs::Component<T, A...> got) {
  // The rest of the game looks components up through the constants, so a kind with a different id
  // would make a constant refer to the wrong data. Throwing at the first mismatch stops set-up
  // before that can happen.
  if (got.id != fixed.id)
    throw std::logic_error("entity model: component registered with id " + std::to_string(got.id) +
                           ", expected " + std::to_string(fixed.id) +
                           " (register the game's kinds on a fresh registry, in order)");
}
void expect_tag(const ecs::Tag& fixed, ecs::Tag got) {
  if (got.id != fixed.id)
    throw std::logic_error("entity model: tag registered with id " + std::to_string(got.id) +
                           ", expected " + std::to_string(fixed.id));
}

template <class T>
ecs::Component<T, T> plain(const char* name) {
  return ecs::component<T>(std::string(name));
}

PosRef make_position(const Entity&, double x, double y) {
  return make_pos_ref(x, y);
}

template <class F>
F or_null(const F& f) {
  return f ? f : F(nullptr);
}

}  // namespace

Systems register_entity_model(DuremeCensus& census, const SystemBodies& b) {
  // Has to come before the first registration, since the fixed ids are matched only when the kinds
  // are registered in order on a fresh registry.
  ecs::reset_tolva();

  using PosArgs = std::function<PosRef(const Entity&, double, double)>;
  // The three position kinds share one builder but are separate components, so an entity can carry
  // any combination of them.
  expect_id(c_position, ecs::component<PosRef, double, double>(PosArgs(make_position), "position"));
  expect_id(c_offset_position,
            ecs::component<PosRef, double, double>(PosArgs(make_position), "offset-position"));
  expect_id(c_board_position,
            ecs::component<PosRef, double, double>(PosArgs(make_position), "board-position"));
  expect_id(c_offset, plain<double>("c-offset"));
  expect_id(c_sprite, plain<Sprite>("c-sprite"));
  expect_id(c_facing, ecs::component<Facing, Sprite, std::optional<Sprite>>(
                          [](const Entity&, Sprite right, std::optional<Sprite> left) {
                            // A missing left sprite is derived from the right one: a Picture is
                            // flipped horizontally, and any other kind of sprite is used unchanged
                            // for both sides.
                            if (!left) {
                              const auto* p = std::get_if<Picture>(&right);
                              left = p ? Sprite(flip_horizontally_x(*p)) : right;
                            }
                            // right is moved only now, because the fallback above still had to
                            // read it. The left sprite goes first in Facing although the builder
                            // takes the right one first.
                            return Facing{std::move(*left), std::move(right)};
                          },
                          "c-facing"));
  expect_id(c_tween, plain<Tween>("c-tween"));
  expect_id(c_health, plain<double>("c-health"));
  expect_id(c_health_cap, plain<double>("c-health-cap"));
  expect_id(c_hop, ecs::component<HopPtr, PosRef, double, double>(
                       [&census](const Entity&, PosRef what, double max_y, double duration) {
                         return init_hop(census, std::move(what), max_y, duration);
                       },
                       "c-hop"));
  expect_id(c_shake, ecs::component<ShakePtr, PosRef, double, double>(
                         [&census](const Entity&, PosRef what, double duration, double magnitude) {
                           return init_shake(census, std::move(what), duration, magnitude);
                         },
                         "c-shake"));
  expect_id(c_attack, plain<CombatData>("c-attack"));
  expect_id(c_defense, plain<CombatData>("c-defense"));
  expect_id(c_monster, ecs::component<MonsterPtr, std::function<MonsterPtr(const Entity&)>>(
                           [](const Entity& e, std::function<MonsterPtr(const Entity&)> make) {
                             // The component is given a factory rather than a finished monster, so
                             // the monster can be built knowing its entity. An empty factory would
                             // throw std::bad_function_call.
                             return make(e);
                           },
                           "c-monster"));
  expect_id(c_health_sprite_map, ecs::component<HealthMapData, std::vector<Sprite>, int>(
                                     [](const Entity&, std::vector<Sprite> sprites, int max) {
                                       return HealthMapData{std::move(sprites), max};
                                     },
                                     "c-health-sprite-map"));
  expect_id(c_animation_cycle, ecs::component<AnimationCycle, Frames, double>(
                                   [](const Entity&, Frames frames, double period) {
                                     return AnimationCycle{std::move(frames), period};
                                   },
                                   "c-animation-cycle"));
  expect_id(c_rotation_speed, ecs::component<RotationData, double>(
                                  [](const Entity&, double speed) {
                                    // Only the speed is supplied; the second number starts at 0.0
                                    // for each new component.
                                    return RotationData{speed, 0.0};
                                  },
                                  "c-rotation-speed"));
  expect_id(c_valence, plain<double>("c-valence"));
  expect_id(c_displacement, ecs::component<Pos, double, double>(
                                [](const Entity&, double x, double y) {
                                  return Pos{x, y};
                                },
                                "c-displacement"));
  expect_id(c_turn_hook, plain<std::vector<TurnHook>>("c-turn-hook"));
  expect_id(c_button, plain<std::vector<ButtonCallback>>("c-button"));
  expect_id(c_item, ecs::component<ItemData, ItemTag, std::vector<PickupCallback>>(
                        [](const Entity&, ItemTag tag, std::vector<PickupCallback> callbacks) {
                          return ItemData{tag, std::move(callbacks)};
                        },
                        "c-item"));
  expect_id(c_inventory, plain<Inventory>("c-inventory"));
  expect_id(c_sticky, plain<int>("c-sticky"));
  expect_id(c_death_hook, plain<std::vector<DeathHook>>("c-death-hook"));
  expect_id(c_meta_data, plain<MetaData>("c-meta-data"));
  expect_id(c_transform, plain<Transform>("c-transform"));

  // Order counts for tags as it does for components: inserting one in the middle shifts those
  // after it, and expect_tag throws unless their constants are changed to match.
  expect_tag(t_player, ecs::tag("t-player"));
  expect_tag(t_impassable, ecs::tag("t-impassable"));
  expect_tag(t_blocking, ecs::tag("t-blocking"));
  expect_tag(t_column, ecs::tag("t-column"));
  expect_tag(t_health_absorbing, ecs::tag("t-health-absorbing"));
  expect_tag(t_slick, ecs::tag("t-slick"));
  expect_tag(t_part_of_lore_viewer, ecs::tag("t-part-of-lore-viewer"));
  expect_tag(t_to_delete, ecs::tag("t-to-delete"));

  Systems s;
  s.tweening = ecs::system(ecs::uses(c_tween), {.exit =
                                                    [](const Entity&, Tween& tw) {
                                                      // The null test is needed because end_x dereferences
                                                      // its argument. Ending a tween that never started
                                                      // starts it first, so its start hooks run as well.
                                                      if (tw.dureme && !tw.dureme->ended)
                                                        end_x(tw.dureme);
                                                    },
                                                .pre = or_null(b.tweening_pre),
                                                .post = [] {},
                                                .every = or_null(b.tweening_every)});
  s.drawn_sprites = ecs::system(ecs::uses(c_sprite, c_position),
                                {.exit =
                                     [](const Entity& e, Sprite&, PosRef&) {
                                       // A drawn entity need not have a tween, and reading an
                                       // absent component raises an error, hence the test.
                                       if (ecs::entity_has_component_p(e, c_tween)) {
                                         const DuremePtr d =
                                             ecs::entity_component(e, c_tween).dureme;
                                         // d is a copy of the pointer, so the dureme survives even
                                         // if one of its end hooks removes the tween component. If
                                         // the tweening system's exit has already ended it, this
                                         // call does nothing.
                                         if (d) end_x(d);
                                       }
                                     },
                                 .post = or_null(b.drawn_sprites_post),
                                 .every = or_null(b.drawn_sprites_every)});
  s.offset_entities =
      ecs::system(ecs::uses(c_offset_position), {.every = [](const Entity&, PosRef& offset) {
                    // Each pass puts the offset back to (0, 0) so that shifts do not pile up from
                    // one pass to the next; anything written to an offset before this system runs
                    // is lost.
                    offset->x = 0.0;
                    offset->y = 0.0;
                  }});
  // A hop cut short is still ended, so a sequence waiting on it moves on; for a hop already ended
  // the call does nothing. The pointer is not tested, so the component must hold a hop, as
  // init_hop provides.
  s.hopping = ecs::system(ecs::uses(c_hop), {.exit = [](const Entity&, HopPtr& hop) { end_x(hop); },
                                             .pre = or_null(b.hopping_pre),
                                             .post = or_null(b.hopping_post),
                                             .every = or_null(b.hopping_every)});
  s.shaking =
      ecs::system(ecs::uses(c_shake), {.exit = [](const Entity&, ShakePtr& shake) { end_x(shake); },
                                       .pre = or_null(b.shaking_pre),
                                       .post = or_null(b.shaking_post),
                                       .every = or_null(b.shaking_every)});
  // This system and the monsters one below have no handlers: they name a combination of components
  // and attach no behaviour.
  s.living_on_board = ecs::system(ecs::uses(c_board_position, c_health));
  s.monsters = ecs::system(ecs::uses(c_monster, c_position, c_health));
  s.shows_damage = ecs::system(ecs::uses(c_health, c_sprite, c_health_sprite_map),
                               {.every = or_null(b.shows_damage_every)});
  s.simply_animated = ecs::system(ecs::uses(c_sprite, c_animation_cycle),
                                  {.every = or_null(b.simply_animated_every)});
  s.rotating =
      ecs::system(ecs::uses(c_sprite, c_rotation_speed), {.every = or_null(b.rotating_every)});
  s.turn_hooked = ecs::system(ecs::uses(c_turn_hook),
                              {.every = [](const Entity& e, std::vector<TurnHook>& procs) {
                                // The list is copied because a hook may add or remove turn hooks
                                // on its own entity; one added during the run waits for the next
                                // pass.
                                const std::vector<TurnHook> run = procs;
                                for (const auto& p : run) p(e);
                              }});
  s.buttons = ecs::system(ecs::uses(c_position, c_transform, c_sprite, c_button));
  s.items_on_board = ecs::system(ecs::uses(c_position, c_item));
  // A position is required besides the two health values, so an entity with health and a cap but
  // no position is not covered by this system.
  s.health_capped = ecs::system(ecs::uses(c_position, c_health, c_health_cap),
                                {.every = or_null(b.health_capped_every)});
  s.sticky_things = ecs::system(ecs::uses(c_sticky, c_position));
  // The tag alone is not enough: an entity marked by make_part_of_lore_viewer also needs a
  // position and a transform to belong here.
  s.parts_of_lore_viewer = ecs::system(ecs::uses(t_part_of_lore_viewer, c_position, c_transform));
  return s;
}

}  // namespace game

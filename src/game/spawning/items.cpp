/*
 * Puts pickups on board cells, decides what each one gives the player, and builds plain text
 * entities. The item spawners share one builder, which joins an item of the same kind on the cell
 * or makes a new entity with its pickup as a callback. Drops from dying monsters go through a
 * death hook that makes the item at once, hides its sprite and hands back a dureme to show it. The
 * callbacks hold a reference to the game, so it has to outlive them.
 */
#include "game/spawning/items.h"

#include <stdexcept>

#include "assets/images.h"
#include "core/match.h"
#include "game/board/effects.h"
#include "game/board/health_markers.h"
#include "game/board/hop_shake.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/board/splash.h"
#include "game/game.h"
#include "game/spawning/schedule.h"
#include "game/world/body.h"
#include "game/world/lore.h"
#include "game/world/positions.h"

namespace game {

namespace {

// A pickup's bone dust: 0 with chance 3/7, at most 3.
constexpr int dust_amounts[] = {0, 0, 0, 1, 1, 2, 3};

// A new item, or one more of its kind counted on the cell (board/items.h).
Entity item(Game& g, double x, double y, const assets::ImageDescriptor& img, ItemTag tag,
            PickupCallback pickup) {
  // The lookup gets only the tag, so when it finds an item the pickup built for this call is
  // dropped.
  if (const Entity same = count_one_more_item_at(g, x, y, tag)) return same;
  return ecs::entity(
      {with(c_position, x, y), with(c_board_position, x, y), with(c_sprite, Sprite(sprite_x(img))),
       with(c_item, tag, std::vector<PickupCallback>{std::move(pickup)}), with(c_offset, -10.0),
       with(c_transform, Transform(game_pos_to_screen_pos_x))});
}

// One more point of health cap, announced; the empty hearts follow while the player lives.
void invigorate_player(Game& g) {
  invigorate(g.the_player, 1);
  splash_now(g, "HE IS INVIGORATED.");
}

void redraw_empty_hearts(Game& g) {
  if (alive_p(g.the_player)) update_empty_health_markers(g);
}

}  // namespace

Entity spawn_skull(Game& g, double x, double y) {
  return item(g, x, y, assets::morsin_in_game_items_skull_img, ItemTag::skull,
              [&g] { incr_skulls(g.the_player, 1); });
}

Entity spawn_dust_and_chips(Game& g, double x, double y) {
  return item(g, x, y, assets::morsin_in_game_items_boneDustAndChips_img, ItemTag::dust_and_chips,
              [&g] {
                // Seven equally likely entries: index 5 gives 2 dust, index 6 gives 3. Dust is
                // drawn before chips (1 or 2); swapping the draws would change what a given rules
                // stream yields.
                const auto n = static_cast<std::int64_t>(std::size(dust_amounts));
                const int dust = dust_amounts[g.rules.random_integer(n)];
                const int chips = 1 + static_cast<int>(g.rules.random_integer(2));
                incr_dust(g.the_player, dust);
                incr_chips(g.the_player, chips);
              });
}

Entity spawn_entrails(Game& g, double x, double y) {
  return item(g, x, y, assets::morsin_in_game_items_entrails_img, ItemTag::entrails, [&g] {
    incr_entrails(g.the_player, 1 + static_cast<int>(g.rules.random_integer(2)));
  });
}

Entity spawn_cloudy_eye(Game& g, double x, double y) {
  return item(g, x, y, assets::morsin_in_game_items_cloudyEye_img, ItemTag::cloudy_eye,
              [&g] { incr_eyeballs(g.the_player, g.rules.random_real() < 0.5 ? 1 : 2); });
}

Entity spawn_heart_container_x(Game& g, double x, double y) {
  return item(g, x, y, assets::heart_img, ItemTag::heart_container, [&g] {
    invigorate_player(g);
    start_x(pop_text(g, g.the_player, "MAX-HEALTH +1"));
    redraw_empty_hearts(g);
  });
}

Entity spawn_tome_x(Game& g, double x, double y, int book) {
  return item(g, x, y, assets::velka_tome_img, ItemTag::tome, [&g, book] {
    if (lore::mark_next_unfound_page_found(g.stores, g.lore_db, g.screens.lore_data, book)) {
      if (g.screens.lore_button) shake_now_x(g, g.screens.lore_button, 200.0, 8.0);
      splash_now(g, "DISCOVERED NEW LORE FRAGMENT.");
    }
    // Runs whether or not a page was left to find, so a tome raises the health cap either way.
    invigorate_player(g);
    redraw_empty_hearts(g);
  });
}

Entity spawn_item_of(Game& g, ItemTag tag, double x, double y) {
  switch (tag) {
    case ItemTag::skull:
      return spawn_skull(g, x, y);
    case ItemTag::dust_and_chips:
      return spawn_dust_and_chips(g, x, y);
    case ItemTag::entrails:
      return spawn_entrails(g, x, y);
    case ItemTag::cloudy_eye:
      return spawn_cloudy_eye(g, x, y);
    case ItemTag::heart_container:
      return spawn_heart_container_x(g, x, y);
    case ItemTag::tome:
      // The turn is read when the tome is made: one made on turn 340 and picked up on turn 410
      // still uses the book of turn 340.
      return spawn_tome_x(g, x, y, calculate_tome_interval(g, g.turn_counter));
    case ItemTag::unknown:
      break;
  }
  core::match_failed(core::Value::keyword("unknown"));
}

DuremePtr spawn_item_dureme(Game& g, const ItemSpawner& spawner, double x, double y) {
  // The spawner has to return an entity with both an item and a sprite component, since both are
  // read below.
  const Entity e = spawner(g, x, y);
  // Counted with an item shown there already: nothing to show later.
  if (ecs::entity_component(e, c_item).count > 1) return trivial_dureme(g);
  Sprite look = ecs::entity_component(e, c_sprite);
  ecs::remove_component(e, c_sprite);
  return duremeify(g, [e, look]() -> DuremePtr {
    // The item can be gone before the dureme starts; without this test a sprite would be put on an
    // entity that is no longer an item.
    if (ecs::entity_has_component_p(e, c_item)) ecs::add_component(e, c_sprite, look);
    return nullptr;
  });
}

DeathHook spawn_item_death_callback(Game& g, ItemSpawner spawner) {
  return [&g, spawner = std::move(spawner)](const Entity& dying) -> DuremePtr {
    // Read when the hook runs, so the drop lands where the monster dies, not where it stood when
    // the hook was made.
    const Pos at = get_board_position_copy(dying);
    return spawn_item_dureme(g, spawner, at.x, at.y);
  };
}

// The font pointer is dereferenced in each branch, so it must not be null. The entity gets no
// board position, unlike an item.
Entity spawn_text(Game&, double x, double y, const std::string& text, const TextOptions& o) {
  Sprite look;
  switch (o.justify) {
    case Justify::left:
      look = left_string_x(text, std::nullopt, std::nullopt, *o.font, o.colour);
      break;
    case Justify::right:
      look = right_string_x(text, std::nullopt, std::nullopt, *o.font, o.colour);
      break;
    case Justify::center:
      look = center_string_x(text, std::nullopt, std::nullopt, *o.font, o.colour);
      break;
    default:
      throw std::invalid_argument("Unknown justification for text entity.");
  }
  return ecs::entity({with(c_position, x, y), with(c_sprite, look), with(c_offset, o.offset),
                      with(c_transform, o.transform)});
}

}  // namespace game

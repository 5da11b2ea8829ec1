/*
 * Handles what lies on board cells, and health above its cap. Item and sticky lookups walk their
 * system and compare coordinates exactly, so a thing is found only if its position equals the one
 * asked for. Counted entities, both item stacks and sticky cells, lose one at a time and are
 * deleted when their count reaches 0. Walks that look for one thing stop at the first match.
 */
#include "game/board/items.h"

#include <cmath>
#include <limits>
#include <string>

#include "game/board/effects.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game {

void update_items_on_board(Game& g) {
  const Entity& player = g.the_player;
  if (!player || !ecs::entity_has_component_p(player, c_board_position)) return;
  const Pos at = get_board_position_copy(player);
  std::vector<Entity> picked;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& p, ItemData& item) {
        if (!pos_equal_p(*p, at)) return;
        // A copy: a pickup may take the item apart while its callbacks run.
        const ItemData run = item;
        // A stack of three runs its callbacks three times, just as three separate items would.
        for (int i = 0; i < run.count; ++i) execute_item_callbacks(run);
        picked.push_back(e);
      },
      g.sys.items_on_board);
  // Deleted only after the walk, so that the system is not changed while it is being iterated.
  for (const Entity& e : picked) ecs::delete_(e);
}

int number_of_items_on_board(Game& g, const ItemPredicate& pred) {
  int n = 0;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& p, ItemData& item) {
        if (!pred || pred(e, p, item)) n += item.count;
      },
      g.sys.items_on_board);
  return n;
}

Entity get_item_at(Game& g, double x, double y) {
  Entity found;
  ecs::system_for_each_entity_x(
      [&](const Entity& e, PosRef& p, ItemData&) {
        if (p->x != x || p->y != y) return ecs::WalkResult::next;
        found = e;
        return ecs::tolva_stop_value;
      },
      g.sys.items_on_board);
  return found;
}

Entity count_one_more_item_at(Game& g, double x, double y, ItemTag tag) {
  // Answering null before the search makes the caller create a separate entity even if a tome
  // already lies there.
  if (tag == ItemTag::tome) return nullptr;
  Entity found;
  ecs::system_for_each_entity_x(
      [&](const Entity& e, PosRef& p, ItemData& item) {
        if (p->x != x || p->y != y || item.tag != tag) return ecs::WalkResult::next;
        // At the largest int the count stays put instead of overflowing; the entity is still
        // returned, so no second one is made for the cell.
        if (item.count < std::numeric_limits<int>::max()) ++item.count;
        found = e;
        return ecs::tolva_stop_value;
      },
      g.sys.items_on_board);
  return found;
}

void take_one_item(const Entity& item) {
  if (!item || !ecs::entity_has_component_p(item, c_item)) return;
  int& count = ecs::entity_component(item, c_item).count;
  if (--count <= 0) ecs::delete_(item);
}

// The loss grows with the square of the excess: 50 over the cap loses ceil(2.5) = 3, and 10 over
// loses 1. From an excess of 1000 on, the square would reach or pass the excess itself, so the
// minimum stops health from falling below the cap here.
double calc_health_cap_decrement(double health, double cap) {
  if (health <= cap) return 0.0;
  const double excess = health - cap;
  // excess^2 / 1000 is the same as excess^2 * 0.001, without 0.001's rounding error.
  return std::min(excess, std::ceil(excess * excess / 1000.0));
}

void health_capped_every(Game& g, const Entity& e, PosRef&, double& health, double& cap) {
  // Rounding matters for fractional excess: 0.3 over the cap gives a decrement of 0.3, which
  // rounds to 0, so nothing is taken and no text is shown.
  const double d = std::nearbyint(calc_health_cap_decrement(health, cap));
  // Written as a negation so that a NaN also leaves health alone.
  if (!(d > 0.0)) return;
  std::string text = "-";
  text += std::to_string(static_cast<long long>(d));
  start_x(pop_text(g, e, text, core::Yellow));
  health = health - d;
}

// The frame list must not be empty, since the first frame is taken as the starting sprite.
Entity spawn_mucus_x(Game& g, double x, double y) {
  const Frames& frames = g.tables.mucus_frames;
  return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                      with(c_sprite, frames->front()), with(c_animation_cycle, frames, 1000.0),
                      with(c_offset, -20.0), with(c_sticky, 3),
                      with(c_transform, Transform(game_pos_to_screen_pos_x))});
}

Entity sticky_thing_at(Game& g, double x, double y) {
  Entity found;
  ecs::system_for_each_entity_x(
      [&](const Entity& e, int&, PosRef& p) {
        if (p->x != x || p->y != y) return ecs::WalkResult::next;
        found = e;
        return ecs::tolva_stop_value;
      },
      g.sys.sticky_things);
  return found;
}

int stickyness_at(Game& g, double x, double y) {
  const Entity e = sticky_thing_at(g, x, y);
  return e ? ecs::entity_component(e, c_sticky) : 0;
}

// Returns true whenever something sticky was there, also when this call used it up. A fresh mucus
// goes 3, 2, 1 and is deleted on the third call, so it can hold three moves.
bool decrease_stickyness_at(Game& g, double x, double y) {
  const Entity e = sticky_thing_at(g, x, y);
  if (!e) return false;
  int& count = ecs::entity_component(e, c_sticky);
  count -= 1;
  // count refers into the entity's component and must not be used after the deletion.
  if (count <= 0) ecs::delete_(e);
  return true;
}

}  // namespace game

#include "game/monsters/lamb.h"

#include <limits>

#include "ecs/system.h"
#include "game/board/hop_shake.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/spawners.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

Lamb::Lamb(Game& g, Entity entity, const LambOptions& o)
    : PlainMonster(g, std::move(entity), o.move_duration) {
  wander_to_ = o.wander_to ? *o.wander_to : random_wander_cell();
}

Pos Lamb::random_wander_cell() {
  const auto x = g_.rules.random_integer(17);
  const auto y = g_.rules.random_integer(17);
  return make_pos_x(static_cast<double>(x), static_cast<double>(y));
}

void Lamb::update_wander_to() {
  if (g_.rules.random_real() < 0.1) set_wander_to(random_wander_cell());
}

Pos Lamb::get_target_position() {
  const Pos b = get_my_position();
  Entity nearest;
  double best = -std::numeric_limits<double>::infinity();
  ecs::system_for_each_entity_x(
      [&](const Entity& item, PosRef& p, ItemData&) {
        // An item on the lamb's own cell scores infinity.
        const double score = 1.0 / pos_distance(b, *p);
        if (score > best) {
          best = score;
          nearest = item;
        }
        return ecs::WalkResult::next;
      },
      g_.sys.items_on_board);
  if (nearest) {
    if (ecs::entity_has_component_p(nearest, c_board_position))
      return get_board_position_copy(nearest);
    return get_position_copy(nearest);
  }
  update_wander_to();
  return get_wander_to();
}

DuremePtr Lamb::act_arrived() {
  const Pos m = get_my_position();
  const Entity item = get_item_at(g_, m.x, m.y);
  if (!item) {
    update_wander_to();
    return trivial_dureme(g_);
  }
  const ItemTag tag = ecs::entity_component(item, c_item).tag;
  HopPtr h = hop_x(g_, entity_);
  // The egg comes when the laying hop has ended and the lamb has gone: only then is the cell
  // free for it (cell_holder).  Should another thing hold the cell by then, no egg comes and
  // the item stays.
  Game& g = g_;
  on_end(h, [&g, lamb = entity_, item, tag, m] {
    ecs::delete_(lamb);
    if (cell_holder(g, m)) return;
    take_one_item(item);
    spawn_egg_x(g, m.x, m.y, tag);
  });
  return h;
}

}  // namespace game

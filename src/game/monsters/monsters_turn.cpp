#include "game/monsters/monsters_turn.h"

#include <unordered_map>
#include <vector>

#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/monster.h"
#include "game/world/body.h"

namespace game {

namespace {

// A monster belongs to the first group when its meta data holds animates-first with any value
// but false.
bool animates_first_p(const Entity& e) {
  const std::optional<MetaValue> v = get_meta_data(e, MetaKey::animates_first);
  if (!v) return false;
  const bool* b = std::get_if<bool>(&*v);
  return !b || *b;
}

DuremePtr update_monsters_list(Game& g, const DuremePtr& player_dureme,
                               const std::vector<Entity>& monsters) {
  if (monsters.empty()) return trivial_dureme(g);
  // Whose action a monster's action may follow: only the player's.
  std::unordered_map<const ecs::EntityRecord*, DuremePtr> table;
  table[g.the_player.get()] = in_parallel(g, {player_dureme});
  std::vector<DuremePtr> collected;
  for (const Entity& e : monsters) {
    if (!alive_p(e) || !player_alive_p(g) || !ecs::entity_has_component_p(e, c_monster)) continue;
    const MonsterPtr monster = ecs::entity_component(e, c_monster);
    if (!monster) continue;
    const DuremePtr d = monster->act();
    if (!d) continue;
    std::vector<DuremePtr> antecedents;
    for (const Entity& a : d->user_data)
      if (const auto it = table.find(a.get()); a && it != table.end() && it->second)
        antecedents.push_back(it->second);
    if (antecedents.empty()) {
      collected.insert(collected.begin(), d);
      continue;
    }
    // The action starts when all it follows have ended; the turn does not wait for it.
    const DuremePtr p = in_parallel(g, antecedents);
    on_start(antecedents.front(), p);
    on_end(p, d);
  }
  return in_parallel(g, collected);
}

}  // namespace

DuremePtr update_monsters(Game& g, const DuremePtr& player_dureme) {
  std::vector<Entity> first, last;
  ecs::system_for_each_entity(
      [&](const Entity& e, MonsterPtr&, PosRef&, double&) {
        // Within a group the monster that entered the system last acts first.
        auto& group = animates_first_p(e) ? first : last;
        group.insert(group.begin(), e);
      },
      g.sys.monsters);
  const DuremePtr first_done = update_monsters_list(g, player_dureme, first);
  const DuremePtr last_done = update_monsters_list(g, player_dureme, last);
  return sequentially(g, {first_done, last_done, get_monster_deletion_dureme(g)});
}

DuremePtr get_monster_deletion_dureme(Game& g) {
  std::vector<Entity> doomed;
  ecs::system_for_each_entity(
      [&](const Entity& e, MonsterPtr&, PosRef&, double&) {
        if (ecs::entity_has_tag_p(e, t_to_delete)) doomed.push_back(e);
      },
      g.sys.monsters);
  // The killed things: gone with their fall, or left behind by a fall that cannot play.
  std::vector<DuremePtr> unplayed;
  std::erase_if(g.board.bodies, [&](const BoardState::Body& b) {
    if (body_left_p(b)) return true;
    const Entity body = b.entity.lock();
    const DuremePtr fall = b.fall.lock();
    if (!fall) {  // dropped, and freed, without ever ending
      doomed.push_back(body);
      return true;
    }
    if (fall->started || g.now_ms - b.killed_ms < unplayed_fall_ms) return false;
    unplayed.push_back(fall);
    return true;
  });
  DuremePtr d = make_dureme_x(g);
  std::weak_ptr<Dureme> self = d;
  on_start(d, [doomed, unplayed, self] {
    for (const Entity& e : doomed) ecs::delete_(e);
    for (const DuremePtr& fall : unplayed) end_x(fall);  // starts it, deletes the body
    if (DuremePtr me = self.lock()) end_x(me);
  });
  return d;
}

}  // namespace game

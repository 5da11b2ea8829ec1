#include "game/spawning/gates.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/match.h"
#include "game/board/effects.h"
#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"
#include "game/world/timeouts.h"

namespace game {

namespace {

[[noreturn]] void no_gate_at(double x, double y) {
  core::match_failed(core::Value::list({core::Value::real(x), core::Value::real(y)}));
}

// The side's sprite of a gate position, in the order right, left, bottom, top.
const Sprite& by_side(double x, double y, const Sprite& right, const Sprite& left,
                      const Sprite& bottom, const Sprite& top) {
  if (x == 18) return right;
  if (x == -1) return left;
  if (y == -1) return bottom;
  if (y == 18) return top;
  no_gate_at(x, y);
}

void set_gate_id(Game& g, const Entity& gate) {
  set_meta_data(gate, MetaKey::gate_id, g.rules.random_real());
}

// The gate holds no monster any more and may be filled again.
void empty_gate(Game& g, const Entity& gate) {
  set_meta_data(gate, MetaKey::monster, false);
  set_meta_data(gate, MetaKey::stashed_health, false);
  set_gate_id(g, gate);
  ecs::heap_add(g.spawning.empty_gates, gate);
}

Entity gate_monster(const Entity& gate) {
  const auto v = get_meta_data(gate, MetaKey::monster);
  const Entity* m = v ? std::get_if<Entity>(&*v) : nullptr;
  return m ? *m : Entity();
}

Entity wall_piece(double x, double y, const Sprite& look) {
  return ecs::entity({with(c_position, x, y), with(c_sprite, look), with(c_offset, -199.0),
                      with(c_transform, Transform(game_pos_to_screen_pos_x))});
}

// The blow a waiting monster deals a column standing in front of its gate.  The gate has no
// body to strike with (the monster in it has no health), so the column takes the blow from
// itself: attack_x then plays exactly the hit (hop and shake, the number, the damaged picture,
// the death) with the gate's bash 4 against the column's own defence.
DuremePtr gate_blow(Game& g, const Entity& column) {
  AttackOptions blow;
  blow.ersatz_attack = make_combat_data_x(0.0, 4.0, 0.0);
  return attack_x(g, column, column, blow);
}

// The puff ends itself through a weak reference to its own dureme, and a composition lets go of
// a member once it has started it: the dureme holds itself until it has ended (the hook goes
// when it runs; a game thrown away wipes it with every other hook).
DuremePtr held_until_end(const DuremePtr& d) {
  on_end(d, [d] {});
  return d;
}

}  // namespace

bool gate_id_less(const Entity& a, const Entity& b) {
  return get_meta_number(a, MetaKey::gate_id).value_or(0.0) <
         get_meta_number(b, MetaKey::gate_id).value_or(0.0);
}

Sprite gate_position_to_open_sprite(Game& g, double x, double y) {
  const SpriteTables& t = g.tables;
  return by_side(x, y, t.gate_right_open, t.gate_left_open, t.gate_bottom_open, t.gate_top_open);
}

Sprite gate_position_to_sprite(Game& g, double x, double y) {
  const SpriteTables& t = g.tables;
  return by_side(x, y, t.gate_right, t.gate_left, t.gate_bottom, t.gate_top);
}

Sprite monolithic_gate_position_to_sprite(Game& g, double x, double y) {
  const SpriteTables& t = g.tables;
  return by_side(x, y, t.gate_mono_right, t.gate_mono_left, t.gate_mono_bottom, t.gate_mono_top);
}

Entity spawn_gate_x(Game&, double x, double y) {
  return ecs::entity({with(c_position, x, y), with(c_offset, -19.0),
                      with(c_transform, Transform(game_pos_to_screen_pos_x))});
}

Entity spawn_monolithic_gate_x(Game& g, double x, double y) {
  return wall_piece(x, y, monolithic_gate_position_to_sprite(g, std::round(x), std::round(y)));
}

Entity init_gate(Game& g, int x, int y) {
  const Entity gate = spawn_gate_x(g, x, y);
  set_gate_id(g, gate);
  set_meta_data(gate, MetaKey::monster, false);
  set_meta_data(gate, MetaKey::stashed_health, false);
  g.spawning.gates[{x, y}] = gate;
  ecs::heap_add(g.spawning.empty_gates, gate);
  return gate;
}

void init_gates(Game& g) {
  SpawnState& s = g.spawning;
  s.gates.clear();
  // The left and bottom walls sit a fraction of a cell further out than the gate rows.
  wall_piece(-1.125, 17, monolithic_gate_position_to_sprite(g, -1, 17));
  wall_piece(0, -1.0625, monolithic_gate_position_to_sprite(g, 0, -1));
  spawn_monolithic_gate_x(g, 18, 17);
  spawn_monolithic_gate_x(g, 0, 18);
  ecs::heap_empty_fast(s.empty_gates);
  s.full_gates.clear();
  for (int i = 0; i < board_size; ++i) init_gate(g, i, -1);
  for (int i = 0; i < board_size; ++i) init_gate(g, -1, i);
  for (int i = 0; i < board_size; ++i) init_gate(g, i, board_size);
  for (int i = 0; i < board_size; ++i) init_gate(g, board_size, i);
}

Entity put_monster_in_gate(Game& g, const Entity& monster) {
  // Checked before any gate changes: only a creature on the board can be stashed in a gate.
  if (!monster || !ecs::entity_has_component_p(monster, c_health) ||
      !ecs::entity_has_component_p(monster, c_position))
    throw std::invalid_argument("Only a creature with health and a position can wait in a gate.");
  std::optional<Entity> popped = ecs::heap_pop(g.spawning.empty_gates);
  if (!popped) return {};
  const Entity gate = *popped;
  set_gate_id(g, gate);
  set_meta_data(gate, MetaKey::monster, monster);
  set_meta_data(gate, MetaKey::stashed_health, get_health(monster));
  set_meta_data(gate, MetaKey::turns_left, static_cast<double>(gate_delay));
  if (ecs::entity_has_component_p(monster, c_board_position))
    ecs::remove_component(monster, c_board_position);
  ecs::remove_component(monster, c_health);
  if (ecs::entity_has_component_p(gate, c_sprite)) ecs::remove_component(gate, c_sprite);
  copy_pos_to(*get_position(gate), *get_position(monster));
  g.spawning.full_gates.insert(g.spawning.full_gates.begin(), gate);
  return gate;
}

Pos gate_to_board_position(const Entity& gate) {
  const Pos p = get_position_copy(gate);
  if (p.x == -1) return {0, p.y};
  if (p.x == board_size) return {board_size - 1, p.y};
  if (p.y == -1) return {p.x, 0};
  if (p.y == board_size) return {p.x, board_size - 1};
  no_gate_at(p.x, p.y);
}

DuremePtr gate_close_dureme(Game& g, const Entity& gate) {
  return duremeify(g, [&g, gate]() -> DuremePtr {
    timeout_x(g, 2000.0, [gate] {
      if (ecs::entity_has_component_p(gate, c_sprite)) ecs::remove_component(gate, c_sprite);
    });
    return nullptr;
  });
}

DuremePtr gate_open_dureme(Game& g, const Entity& gate) {
  return duremeify(g, [&g, gate]() -> DuremePtr {
    const Pos p = get_position_copy(gate);
    ecs::add_component(gate, c_sprite, gate_position_to_open_sprite(g, p.x, p.y));
    return nullptr;
  });
}

GateRelease gate_release_dureme(Game& g) {
  GateRelease result;
  std::vector<DuremePtr> duremes;
  std::vector<Entity> kept;
  // A copy: emptied gates go back to the heap while the walk goes on.
  const std::vector<Entity> full = g.spawning.full_gates;
  for (const Entity& gate : full) {
    const Entity m = gate_monster(gate);
    // A waiting monster deleted meanwhile (by a script) frees its gate.
    if (!m || !ecs::entity_has_component_p(m, c_position)) {
      empty_gate(g, gate);
      continue;
    }
    const Pos b = gate_to_board_position(gate);
    const Occupant o = living_thing_at_pos(g, b);
    const double h = get_meta_number(gate, MetaKey::stashed_health).value_or(0.0);
    const double t = get_meta_number(gate, MetaKey::turns_left).value_or(0.0);
    if (t > 0) {
      set_meta_data(gate, MetaKey::turns_left, t - 1);
      duremes.push_back(hop_x(g, m));
      kept.push_back(gate);
    } else if (o.none()) {
      empty_gate(g, gate);
      ecs::add_component(m, c_board_position, b.x, b.y);
      ecs::add_component(m, c_health, h);
      // The walk in ignores a sticky cell: the cell holds what stands on it, and the monster
      // must not stay drawn in the gate while it stands on the board.
      duremes.push_back(sequentially(
          g, {gate_open_dureme(g, gate), move_pos_regardless_of_stickyness_x(g, m, 150.0, b),
              gate_close_dureme(g, gate)}));
      const Entity& player = g.the_player;
      result.near = player && ecs::entity_has_component_p(player, c_position) &&
                    pos_distance(*get_position(player), b) < 3;
    } else if (column_p(o.entity)) {
      duremes.push_back(sequentially(
          g, {sequentially(
                  g, {held_until_end(tiny_explode_effect(g, b.x, b.y)), gate_blow(g, o.entity)}),
              hop_x(g, m)}));
      kept.push_back(gate);
    } else {
      duremes.push_back(sequentially(g, {trivial_dureme(g), hop_x(g, m)}));
      kept.push_back(gate);
    }
  }
  std::reverse(kept.begin(), kept.end());
  g.spawning.full_gates = std::move(kept);
  result.dureme = in_parallel(g, std::move(duremes));
  return result;
}

}  // namespace game

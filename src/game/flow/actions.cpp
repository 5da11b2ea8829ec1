/*
 * Carries out the player's actions and gives back the duremes that show them. The board and effect
 * procedures are mostly reached through g.flow.services. A refused move, dust mark or column
 * returns before turn_plus and so costs nothing. Standing on the dust mark selects the stronger
 * form of an action, so it is read before the action moves the player or clears the mark. Most
 * state changes, such as healing and placing columns, happen during the call, not when the dureme
 * plays.
 */
#include "game/flow/actions.h"

#include <string>

#include "game/board/dust_mark.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game {

namespace {

Pos player_cell(Game& g) {
  return get_board_position_copy(g.the_player);
}

// The mark's entity goes when this starts; it ends at once.
DuremePtr delete_dust_mark_dureme(Game& g) {
  return duremeify(g, [&g]() -> DuremePtr {
    clear_dust_mark(g);
    return nullptr;
  });
}

// A new column's shake and hop, played together.
DuremePtr column_effect(Game& g, const Entity& column) {
  FlowServices& s = g.flow.services;
  return in_parallel(g, {s.shake_x(g, column, 200.0, 0.5), s.hop_x(g, column, 0.5, 200.0)});
}

}  // namespace

std::optional<MoveResult> try_move(Game& g, PosFunction f) {
  FlowServices& s = g.flow.services;
  // The player turns before the target cell is looked at, so even a step refused at the board's
  // edge changes its facing. Steps up and down leave it as it was.
  if (f == pos_left) face_left(g.the_player);
  if (f == pos_right) face_right(g.the_player);
  const Pos t = f(player_cell(g));
  const Occupant r = s.living_thing_at(g, t.x, t.y);
  if (r.out_of_bounds()) return std::nullopt;
  if (r.none()) {
    turn_plus(g);
    {
      // The hook runs before the step: what it puts on the board must not take t meanwhile.
      const Arrival stepping(g, t, g.the_player);
      call_hook(g.hooks, HookName::move);
    }
    return MoveResult{MoveKind::move, s.move_pos_x(g, g.the_player, 100.0, t)};
  }
  turn_plus(g, g.sound.normal_attack);
  call_hook(g.hooks, HookName::bump);
  return MoveResult{MoveKind::attack, s.attack_x(g, g.the_player, r.entity, {})};
}

DuremePtr try_place_dust(Game& g, Direction d) {
  FlowServices& s = g.flow.services;
  const Pos here = player_cell(g);
  const Pos t = offset_position(here.x, here.y, d, 1);
  // Not none means either an occupied cell or one off the board. The old mark is still in place at
  // this return.
  if (!s.living_thing_at(g, t.x, t.y).none()) return nullptr;
  // Done before the new circle is stored, since the assignment would overwrite the only handle
  // used here to reach the old one.
  clear_dust_mark(g);
  g.board.dust_mark = s.spawn_dust_circle_x(g, t.x, t.y);
  turn_plus(g);
  return trivial_dureme(g);
}

DuremePtr heal_and_effect(Game& g, int n) {
  FlowServices& s = g.flow.services;
  // The player's health changes now; the number and the particles only show it.
  heal(g.the_player, n);
  DuremePtr p = s.pop_text(g, g.the_player, std::to_string(n), core::SkyBlue);
  DuremePtr a = s.absorb_effect(g, g.the_player, g.the_player, 0.006, n);
  return in_parallel(g, {p, a});
}

DuremePtr teleport_player_to_dust_mark(Game& g) {
  FlowServices& s = g.flow.services;
  display_x("teleport-player-to-dust-mark");
  // Nothing here checks that a mark exists, so the caller must make sure of it.
  const Pos m = get_board_position_copy(g.board.dust_mark);
  turn_plus(g, g.sound.teleport);
  // Three cases follow: a free cell is simply moved to, the player's own cell only uses up the
  // mark, and another holder is struck first. The turn has been taken in all three.
  const Entity holder = cell_holder(g, m);
  if (!holder) {
    DuremePtr d = s.move_x_pos_case(g, g.the_player, 200.0, m);
    return sequentially(g, {d, s.clear_dust_mark_effect(g)});
  }
  if (holder == g.the_player) {
    std::vector<DuremePtr> all;
    for (int i = 0; i < 4; ++i) all.push_back(s.pop_text(g, g.the_player, "?", core::White));
    all.push_back(delete_dust_mark_dureme(g));
    return in_parallel(g, std::move(all));
  }
  // The blow comes first: a thing it kills leaves the cell at once and the player takes it;
  // one that outlives it, or that no blow reaches (at health 0, or marked for deletion), keeps
  // the cell, and the player stays where it is.
  AttackOptions magic;
  magic.ersatz_attack = make_combat_data_x(100.0, 0.0, 0.0);
  DuremePtr a = s.attack_x(g, g.the_player, holder, magic);
  if (cell_holder(g, m)) return sequentially(g, {a, s.clear_dust_mark_effect(g)});
  DuremePtr mv = s.move_pos_regardless_of_stickyness_x(g, g.the_player, 200.0, m);
  // The blow had to be struck first to free the cell, but the glide is played before it.
  return sequentially(g, {mv, a, s.clear_dust_mark_effect(g)});
}

DuremePtr try_place_column(Game& g, Direction d) {
  FlowServices& s = g.flow.services;
  const PosFunction f = direction_to_pos_function(d);
  Pos t = f(player_cell(g));
  if (!player_on_dust_mark_p(g)) {
    if (!s.living_thing_at(g, t.x, t.y).none()) return nullptr;
    Entity c = s.spawn_column_x(g, t.x, t.y, 3.0);
    // The cost is taken only after the cell proved free. The text shown below is a fixed -1, so it
    // has to be kept in step with column_cost.
    damage(g.the_player, column_cost);
    turn_plus(g);
    call_hook(g.hooks, HookName::column);
    return in_parallel(g, {s.shake_x(g, c, 200.0, 0.5), s.hop_x(g, c, 0.5, 200.0),
                           s.pop_text(g, g.the_player, "-1", core::Red)});
  }
  // A run from the mark: free cells in line, up to the run length, at no cost.
  std::vector<DuremePtr> effects;
  // Each effect stands for one column, so the list's size counts them. The board's edge ends the
  // run as an occupied cell does, because neither is none.
  while (static_cast<int>(effects.size()) < dust_mark_column_run_length &&
         s.living_thing_at(g, t.x, t.y).none()) {
    effects.push_back(column_effect(g, s.spawn_column_x(g, t.x, t.y, 3.0)));
    t = f(t);
  }
  turn_plus(g);
  // Worked out before the mark's effect is inserted, which adds one to the size: 6 columns make 7
  // effects. A full run plays all at once, a shorter one in order, starting with the mark. With no
  // free cell the turn is still taken and the mark used up.
  const bool full = static_cast<int>(effects.size()) == dust_mark_column_run_length;
  effects.insert(effects.begin(), s.clear_dust_mark_effect(g));
  return full ? in_parallel(g, std::move(effects)) : sequentially(g, std::move(effects));
}

DuremePtr try_bolt(Game& g, Direction d) {
  FlowServices& s = g.flow.services;
  const bool on = player_on_dust_mark_p(g);
  const int range = on ? bolt_range_on_dust : bolt_range;
  DuremePtr b = s.bolt(g, g.the_player, d, 150.0, range);
  DuremePtr h = on ? DuremePtr(s.hop_x(g, g.the_player, 0.5, 200.0)) : trivial_dureme(g);
  start_x(in_parallel(g, {b, h}));  // the lightning is not part of the turn's animation
  const std::vector<Entity> hits = s.bolt_ents(g, g.the_player, d, range);
  std::vector<DuremePtr> absorbs;
  for (const Entity& x : hits) absorbs.push_back(s.absorb_effect(g, x, g.the_player, 0.006, 1));
  // The bolt costs 2 health and each hit gives 1 back: no hits give -2, two give 0 and five give
  // 3. heal gets the same number, negative or not.
  const int k = static_cast<int>(hits.size()) - 2;
  DuremePtr p = k == 0  ? trivial_dureme(g)
                : k > 0 ? s.pop_text(g, g.the_player, "+" + std::to_string(k), core::SkyBlue)
                        : s.pop_text(g, g.the_player, std::to_string(k), core::Red);
  // Played with the particles: each hit's hop, shake and number, and the fall of what it killed.
  DuremePtr struck = s.attack_x_list(g, g.the_player, hits);
  heal(g.the_player, k);
  turn_plus(g, g.sound.zap);
  call_hook(g.hooks, HookName::bolt);
  // The mark goes when this plays, not now. on is copied, so the choice made at the start holds
  // even if the player has moved by then.
  DuremePtr m = duremeify(g, [&g, on]() -> DuremePtr {
    if (on) clear_dust_mark(g);
    return nullptr;
  });
  DuremePtr all = in_parallel(g, std::move(absorbs));
  return in_parallel(g, {all, p, m, struck});
}

DuremePtr try_dash(Game& g, Direction d) {
  turn_plus(g);
  // Read before dash_x, which changes the player's board cell as it is built.
  const bool on = player_on_dust_mark_p(g);
  return g.flow.services.dash_x(g, g.the_player, d, on ? dash_length_on_dust : dash_length,
                                on ? dash_speed_on_dust : dash_speed,
                                dash_wall_collision_handler_damage,
                                dash_entity_collision_handler_entrails);
}

DuremePtr try_chip(Game& g, Direction d) {
  DuremePtr c = g.flow.services.bone_chip_single_x(g, g.the_player, d, chip_speed);
  turn_plus(g);
  return c;
}

DuremePtr try_chip(Game& g, const std::vector<Direction>& ds) {
  std::vector<DuremePtr> chips;
  for (Direction d : ds)
    chips.push_back(g.flow.services.bone_chip_single_x(g, g.the_player, d, chip_speed));
  // One turn for the whole list, however many chips were thrown.
  turn_plus(g);
  return in_parallel(g, std::move(chips));
}

DuremePtr try_cloudy_eye(Game& g, Direction d) {
  // The mark is checked while the arguments are made, before the swap can take the player off it.
  DuremePtr e = g.flow.services.cloudy_eye_simple_x(g, g.the_player, d, player_on_dust_mark_p(g));
  turn_plus(g);
  return e;
}

}  // namespace game

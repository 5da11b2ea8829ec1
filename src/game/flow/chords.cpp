#include "game/flow/chords.h"

#include <stdexcept>
#include <string>

#include "game/board/dust_mark.h"
#include "game/flow/actions.h"
#include "game/flow/end_game.h"
#include "game/game.h"
#include "game/monsters/spawners.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game {

namespace {

using C = ChordSymbol;

ChordResult nothing() {
  return {};
}

std::optional<Direction> direction_at(const std::vector<C>& chord, std::size_t i) {
  if (chord.size() <= i) return std::nullopt;
  return symbol_direction(chord[i]);
}

void splash(Game& g, const std::string& text) {
  g.flow.services.splash_now(g, text, core::White, assets::ascii_16_fnt);
}

// A button that is not on screen (no HUD built) has nothing to shake.
void shake_button(Game& g, const Entity& button) {
  if (button) g.flow.services.shake_now_x(g, button, 200.0, 0.5);
}

void spawn_at_empty_spot_now(Game& g, Spawner spawner) {
  g.flow.services.spawn_at_empty_spot(g, std::move(spawner))(g.turn_counter);
}

// The debug commands that follow the prefix (the key t).
void debug_command(Game& g, C c) {
  FlowServices& s = g.flow.services;
  switch (c) {
    case C::cue_skull:
      splash(g, "Gonna spawn a skeleton");
      spawn_at_empty_spot_now(g, [](Game& gg, double x, double y) {
        return spawn_skeleton_x(gg, x, y);
      });
      return;
    case C::cue_dust:
      splash(g, "Gonna spawn a brute");
      spawn_at_empty_spot_now(g, spawn_brute_x);
      return;
    case C::cue_chip:
      splash(g, "Gonna spawn an archer");
      spawn_at_empty_spot_now(g, spawn_skeleton_archer_x);
      return;
    case C::cue_entrails:
      splash(g, "Gonna spawn an knight/valkyrie");
      s.spawn_undead_knight_valkyrie_at_empty_position(g, g.turn_counter);
      return;
    case C::cue_cloudy_eye:
      splash(g, "Gonna spawn an knight alone");
      spawn_at_empty_spot_now(g, spawn_undead_knight);
      return;
    case C::cue_6:
      splash(g, "Gonna spawn a valkyrie alone");
      spawn_at_empty_spot_now(g, spawn_skeleton_valkyrie);
      return;
    case C::cue_7:
      splash(g, "Gonna spawn a tongue amalgam");
      spawn_at_empty_spot_now(g, spawn_tongue_amalgam_x);
      return;
    case C::cue_8:
      splash(g, "Gonna spawn a lithoxoos");
      spawn_at_empty_spot_now(g, spawn_lithoxoos_x);
      return;
    case C::cue_9:
      splash(g, "Gonna spawn an evil column");
      spawn_at_empty_spot_now(g, [](Game& gg, double x, double y) {
        return spawn_evil_column_x(gg, x, y);
      });
      return;
    case C::cue_0:
      spawn_at_empty_spot_now(g, spawn_spectral_mage_x);
      return;
    case C::cue_b:
      splash(g, "Gonna spawn a bloat");
      spawn_at_empty_spot_now(g, spawn_bloat_x);
      return;
    case C::cue_minus:
      splash(g, "Jumping back 10 turns.");
      g.turn_counter -= 10;
      return;
    case C::cue_plus:
      splash(g, "Jumping forward 10 turns.");
      g.turn_counter += 10;
      return;
    case C::cue_i:
      g.invincible_mode = !g.invincible_mode;
      splash(g, g.invincible_mode ? "Enabling invincible mode." : "Disabling invincible mode.");
      return;
    case C::cue_l:
      g.lore_writing_mode = !g.lore_writing_mode;
      splash(g, g.lore_writing_mode ? "Enabling lore-writing mode."
                                            : "Disabling lore-writing mode.");
      if (g.lore_writing_mode)
        s.periodically_refresh_text(g, g.lore_debug_file, 500.0);
      return;
    case C::cue_d:
      splash(g, "Dropping lore database.");
      clear_db(g.lore_db);
      return;
    default:
      return;
  }
}

bool is_debug_command(C c) {
  switch (c) {
    case C::cue_skull: case C::cue_dust: case C::cue_chip: case C::cue_entrails:
    case C::cue_cloudy_eye: case C::cue_6: case C::cue_7: case C::cue_8: case C::cue_9:
    case C::cue_0: case C::cue_b: case C::cue_minus: case C::cue_plus: case C::cue_i:
    case C::cue_l: case C::cue_d:
      return true;
    default:
      return false;
  }
}

// An item cue waiting for its direction: its hints fly out from its button at (x, y).
void cue_waiting(Game& g, const Entity& button, double x, double y) {
  FlowServices& s = g.flow.services;
  shake_button(g, button);
  s.cue_cardinal_hints(g, x, y);
  s.breakdown_highlights(g);
}

// The animation of a completed move: the monsters wait for it unless nothing living stands
// next to the player's new cell.
ChordResult move_result(Game& g, const MoveResult& r) {
  if (r.kind == MoveKind::attack) return chord_result(true, r.animation, true);
  const Pos p = get_board_position_copy(g.the_player);
  const LivingPredicate near = g.flow.services.living_adjacent_to_predicate(g, p.x, p.y);
  const bool neighbours = !ecs::system_filter_entities(near, g.sys.living_on_board).empty();
  return chord_result(true, r.animation, neighbours);
}

}  // namespace

ChordResult chord_result(bool took_turn, DuremePtr animation, bool sequential) {
  return {took_turn, std::move(animation), sequential, true};
}

ChordResult handle_current_chord(Game& g) {
  switch (g.top_level_state) {
    case TopLevelState::gameplay: return handle_current_chord_gameplay(g);
    case TopLevelState::lore_reading: return handle_current_chord_lore_reading(g);
    case TopLevelState::kill_screen: return handle_current_chord_kill_screen(g);
  }
  throw std::logic_error("Match failed: " + to_string(g.top_level_state));
}

ChordResult handle_current_chord_lore_reading(Game& g) {
  ChordResult r = nothing();
  r.from_gameplay = false;
  const std::optional<Direction> d = direction_at(g.chord, 0);
  const bool slide = d && g.chord.size() == 1;
  reset_chord(g);
  if (slide) {
    g.flow.services.lore_slide(g, *d);
    g.flow.services.store_lore_indexes(g);
  }
  return r;
}

ChordResult handle_current_chord_kill_screen(Game& g) {
  ChordResult r = nothing();
  r.from_gameplay = false;
  const bool leave = !g.chord.empty();
  reset_chord(g);
  if (leave) end_kill_screen(g);
  return r;
}

ChordResult handle_current_chord_gameplay(Game& g) {
  FlowServices& s = g.flow.services;
  const std::vector<C>& chord = g.chord;
  const Entity& player = g.the_player;

  // 1. Nothing yet.
  if (chord.empty()) return nothing();
  const C first = chord[0];

  // 2. Wait one turn.
  if (first == C::pass) {
    shake_button(g, g.screens.wait_button);
    reset_chord(g);
    DuremePtr d = s.hop_x(g, player, 0.5, 200.0);
    turn_plus(g);
    return chord_result(true, d, false);
  }
  // 3. The control hints (this game has no help button to shake).
  if (first == C::help) {
    reset_chord(g);
    splash_controls(g);
    return nothing();
  }
  // 4. Abandon a waiting item: the player hops, no turn passes.
  if (first == C::cancel) {
    reset_chord(g);
    s.cancel_button_to_wait_button(g);
    s.kill_cardinal_hints(g);
    g.screens.waiting_cancel = false;
    s.breakdown_highlights(g);
    return chord_result(false, s.hop_x(g, player, 0.5, 200.0), false);
  }
  // 5. The debug prefix waits for its command.
  if (first == C::cue_spawn) {
    pop_chord(g);
    extend_chord(g, C::spawn);
    return nothing();
  }
  // 6. A debug command right after the prefix.
  if (chord.size() == 2 && chord[1] == C::spawn && is_debug_command(first)) {
    reset_chord(g);
    debug_command(g, first);
    return nothing();
  }
  // 7, 8. Column and bolt wait for a direction.
  if (first == C::cue_column) {
    pop_chord(g);
    extend_chord(g, C::column);
    cue_waiting(g, g.screens.column_button, 1.0, 24.0);
    s.setup_column_highlights(g);
    return nothing();
  }
  if (first == C::cue_bolt) {
    pop_chord(g);
    extend_chord(g, C::bolt);
    cue_waiting(g, g.screens.bolt_button, 13.0, 24.0);
    s.setup_bolt_highlights(g);
    return nothing();
  }
  // 9. A skull heals at once; a waiting item stays waiting.
  if (first == C::cue_skull) {
    pop_chord(g);
    if (get_skulls(player) <= 0) return nothing();
    shake_button(g, g.screens.skull_button);
    decr_skulls(player);
    call_hook(g.hooks, HookName::any_item);
    s.breakdown_highlights(g);
    turn_plus(g);
    return chord_result(true, heal_and_effect(g, 5), false);
  }
  // 10-12. Entrails, chip and cloudy eye wait for a direction when there is one to use.
  if (first == C::cue_entrails) {
    pop_chord(g);
    if (get_entrails(player) <= 0) return nothing();
    cue_waiting(g, g.screens.entrails_button, 11.0, 28.0);
    s.setup_dash_highlights(g);
    extend_chord(g, C::entrails);
    return nothing();
  }
  if (first == C::cue_chip) {
    pop_chord(g);
    if (get_chips(player) <= 0) return nothing();
    cue_waiting(g, g.screens.chip_button, 7.0, 28.0);
    s.setup_eyeball_shard_highlights(g, false);
    extend_chord(g, C::chip);
    return nothing();
  }
  if (first == C::cue_cloudy_eye) {
    pop_chord(g);
    if (get_eyeballs(player) <= 0) return nothing();
    cue_waiting(g, g.screens.eyeball_button, 15.0, 28.0);
    s.setup_eyeball_shard_highlights(g, true);
    extend_chord(g, C::cloudy_eye);
    return nothing();
  }
  // 13. Dust: without a mark, wait for the direction to place one; with a mark, heal on it
  // (no turn counted) or teleport to it, for one dust.
  if (first == C::cue_dust) {
    pop_chord(g);
    if (get_dust(player) <= 0) return nothing();
    if (!g.board.dust_mark) {
      cue_waiting(g, g.screens.dust_button, 3.0, 28.0);
      s.setup_column_highlights(g);
      extend_chord(g, C::dust);
      return nothing();
    }
    decr_dust(player);
    DuremePtr d = player_on_dust_mark_p(g) ? heal_and_effect(g, 2)
                                           : teleport_player_to_dust_mark(g);
    return chord_result(true, d, true);
  }
  // 14-19. A direction completes the waiting action behind it.
  if (const std::optional<Direction> dir = direction_at(chord, 0); dir && chord.size() >= 2) {
    switch (chord[1]) {
      case C::column: {
        s.kill_cardinal_hints(g);
        reset_chord(g);
        s.breakdown_highlights(g);
        DuremePtr r = try_place_column(g, *dir);
        return r ? chord_result(true, r, false) : nothing();
      }
      case C::bolt: {
        s.kill_cardinal_hints(g);
        reset_chord(g);
        s.breakdown_highlights(g);
        return chord_result(true, try_bolt(g, *dir), false);
      }
      case C::entrails: {
        decr_entrails(player);
        reset_chord(g);
        s.kill_cardinal_hints(g);
        s.breakdown_highlights(g);
        return chord_result(true, try_dash(g, *dir), true);
      }
      case C::chip: {
        decr_chips(player);
        call_hook(g.hooks, HookName::any_item);
        s.kill_cardinal_hints(g);
        s.breakdown_highlights(g);
        reset_chord(g);
        DuremePtr d = player_on_dust_mark_p(g)
                          ? try_chip(g, std::vector<Direction>(std::begin(all_directions),
                                                               std::end(all_directions)))
                          : try_chip(g, *dir);
        return chord_result(true, d, true);
      }
      case C::cloudy_eye: {
        decr_eyeballs(player);
        call_hook(g.hooks, HookName::any_item);
        s.kill_cardinal_hints(g);
        s.breakdown_highlights(g);
        reset_chord(g);
        return chord_result(true, try_cloudy_eye(g, *dir), true);
      }
      case C::dust: {
        s.kill_cardinal_hints(g);
        s.breakdown_highlights(g);
        call_hook(g.hooks, HookName::any_item);
        reset_chord(g);
        DuremePtr r = try_place_dust(g, *dir);
        return r ? chord_result(true, r, true) : nothing();
      }
      default:
        break;
    }
  }
  // 20. A plain move or bump.
  if (const std::optional<Direction> dir = direction_at(chord, 0)) {
    const PosFunction f = direction_to_pos_function(*dir);
    reset_chord(g);
    const std::optional<MoveResult> r = try_move(g, f);
    return r ? move_result(g, *r) : nothing();
  }
  // 21. Clears the chord.
  if (first == C::print_profile) {
    reset_chord(g);
    return nothing();
  }
  // 22, 23. A waiting action, or a symbol nothing matches: the chord stays.
  return nothing();
}

}  // namespace game

#include "game/flow/chords.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

// The debug commands that follow the prefix (the key t) and put one creature on a free edge
// cell; an empty text shows nothing.
struct DebugSpawn {
  C command;
  const char* text;
  Entity (*spawner)(Game&, double, double);
};
constexpr DebugSpawn debug_spawns[] = {
    {C::cue_skull, "Gonna spawn a skeleton",
     [](Game& g, double x, double y) { return spawn_skeleton_x(g, x, y); }},
    {C::cue_dust, "Gonna spawn a brute", spawn_brute_x},
    {C::cue_chip, "Gonna spawn an archer", spawn_skeleton_archer_x},
    {C::cue_cloudy_eye, "Gonna spawn an knight alone", spawn_undead_knight},
    {C::cue_6, "Gonna spawn a valkyrie alone", spawn_skeleton_valkyrie},
    {C::cue_7, "Gonna spawn a tongue amalgam", spawn_tongue_amalgam_x},
    {C::cue_8, "Gonna spawn a lithoxoos", spawn_lithoxoos_x},
    {C::cue_9, "Gonna spawn an evil column",
     [](Game& g, double x, double y) { return spawn_evil_column_x(g, x, y); }},
    {C::cue_0, "", spawn_spectral_mage_x},
    {C::cue_b, "Gonna spawn a bloat", spawn_bloat_x},
};

const DebugSpawn* debug_spawn(C c) {
  for (const DebugSpawn& d : debug_spawns)
    if (d.command == c) return &d;
  return nullptr;
}

bool debug_command_p(C c) {
  return debug_spawn(c) || c == C::cue_entrails || c == C::cue_minus || c == C::cue_plus ||
         c == C::cue_i || c == C::cue_l || c == C::cue_d;
}

// Runs the debug command c (one for which debug_command_p holds): its text, then its action.
void debug_command(Game& g, C c) {
  FlowServices& s = g.flow.services;
  if (const DebugSpawn* d = debug_spawn(c)) {
    if (*d->text) splash(g, d->text);
    s.spawn_at_empty_spot(g, d->spawner)(g.turn_counter);
    return;
  }
  switch (c) {
    case C::cue_entrails:
      splash(g, "Gonna spawn an knight/valkyrie");
      s.spawn_undead_knight_valkyrie_at_empty_position(g, g.turn_counter);
      break;
    case C::cue_minus:
      splash(g, "Jumping back 10 turns.");
      g.turn_counter -= 10;
      break;
    case C::cue_plus:
      splash(g, "Jumping forward 10 turns.");
      g.turn_counter += 10;
      break;
    case C::cue_i:
      g.invincible_mode = !g.invincible_mode;
      splash(g, g.invincible_mode ? "Enabling invincible mode." : "Disabling invincible mode.");
      break;
    case C::cue_l:
      g.lore_writing_mode = !g.lore_writing_mode;
      splash(g,
             g.lore_writing_mode ? "Enabling lore-writing mode." : "Disabling lore-writing mode.");
      if (g.lore_writing_mode) s.periodically_refresh_text(g, g.lore_debug_file, 500.0);
      break;
    case C::cue_d:
      splash(g, "Dropping lore database.");
      g.stores.clear_db(g.lore_db);
      break;
    default:
      break;
  }
}

// An action that waits for its direction: the cue that asks for it, the symbol that waits in
// the chord, its button (shaken; its hints fly out from where it stands, in board cells), the
// item it spends (none for the column and the bolt) and the cells it marks.
struct WaitingActionCue {
  C cue;
  C waiting;
  Entity ScreenState::*button;
  double x, y;
  int (*count)(const Entity&);
  void (*marks)(Game&);
};
constexpr WaitingActionCue waiting_action_cues[] = {
    {C::cue_column, C::column, &ScreenState::column_button, 1.0, 24.0, nullptr,
     [](Game& g) { g.flow.services.setup_column_highlights(g); }},
    {C::cue_bolt, C::bolt, &ScreenState::bolt_button, 13.0, 24.0, nullptr,
     [](Game& g) { g.flow.services.setup_bolt_highlights(g); }},
    {C::cue_entrails, C::entrails, &ScreenState::entrails_button, 11.0, 28.0, get_entrails,
     [](Game& g) { g.flow.services.setup_dash_highlights(g); }},
    {C::cue_chip, C::chip, &ScreenState::chip_button, 7.0, 28.0, get_chips,
     [](Game& g) { g.flow.services.setup_eyeball_shard_highlights(g, false); }},
    {C::cue_cloudy_eye, C::cloudy_eye, &ScreenState::eyeball_button, 15.0, 28.0, get_eyeballs,
     [](Game& g) { g.flow.services.setup_eyeball_shard_highlights(g, true); }},
    {C::cue_dust, C::dust, &ScreenState::dust_button, 3.0, 28.0, get_dust,
     [](Game& g) { g.flow.services.setup_column_highlights(g); }},
};

const WaitingActionCue* cue_of(C cue) {
  for (const WaitingActionCue& a : waiting_action_cues)
    if (a.cue == cue) return &a;
  return nullptr;
}

// The symbols that wait in the chord for a direction: column:, bolt:, dust:, chip:, entrails:,
// cloudy-eye:.
bool waiting_symbol_p(C s) {
  return std::any_of(std::begin(waiting_action_cues), std::end(waiting_action_cues),
                     [s](const WaitingActionCue& a) { return a.waiting == s; });
}

// The marks of the waiting action w, made anew for the board as it stands.
void show_marks(Game& g, C w) {
  g.flow.services.breakdown_highlights(g);
  for (const WaitingActionCue& a : waiting_action_cues)
    if (a.waiting == w) a.marks(g);
}

// The action a waits for its direction: its button shakes, its hints fly out, its cells are
// marked.
void cue_waiting(Game& g, const WaitingActionCue& a) {
  shake_button(g, g.screens.*a.button);
  g.flow.services.cue_cardinal_hints(g, a.x, a.y);
  show_marks(g, a.waiting);
  extend_chord(g, a.waiting);
}

// Takes off the chord what lies in front of the action waiting for its direction (the whole
// chord when none waits): an input that runs no action leaves a waiting one waiting, so that
// the prompt on the screen and the next direction still agree.
void keep_only_waiting_action(Game& g) {
  g.chord.erase(g.chord.begin(), std::find_if(g.chord.begin(), g.chord.end(), waiting_symbol_p));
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
    case TopLevelState::gameplay:
      return handle_current_chord_gameplay(g);
    case TopLevelState::lore_reading:
      return handle_current_chord_lore_reading(g);
    case TopLevelState::kill_screen:
      return handle_current_chord_kill_screen(g);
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
  // The debug prefix waits for its command only: any other symbol drops it and is read as if
  // the prefix had not come (an arrow after it moves, or aims the action waiting under it).
  if (chord.size() >= 2 && chord[1] == C::spawn && !debug_command_p(first))
    g.chord.erase(g.chord.begin() + 1);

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
    keep_only_waiting_action(g);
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
  // 6. A debug command right after the prefix, with nothing under it but an action waiting for
  // its direction, which goes on waiting.
  if (chord.size() >= 2 && chord[1] == C::spawn && debug_command_p(first) &&
      (chord.size() == 2 || waiting_symbol_p(chord[2]))) {
    keep_only_waiting_action(g);
    debug_command(g, first);
    return nothing();
  }
  // 7, 8, 10-12. Column and bolt wait for a direction; entrails, chip and cloudy eye do when
  // there is one to use.  A newer cue replaces the waiting one.
  // 13. Dust: without a mark, wait for the direction to place one; with a mark, heal on it
  // (no turn counted) or teleport to it, for one dust.
  if (const WaitingActionCue* a = cue_of(first)) {
    pop_chord(g);
    if (a->count && a->count(player) <= 0) return nothing();
    if (a->cue == C::cue_dust && g.board.dust_mark) {
      decr_dust(player);
      DuremePtr d =
          player_on_dust_mark_p(g) ? heal_and_effect(g, 2) : teleport_player_to_dust_mark(g);
      return chord_result(true, d, true);
    }
    cue_waiting(g, *a);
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
  // 21. Clears the chord (but for an action waiting for its direction).
  if (first == C::print_profile) {
    keep_only_waiting_action(g);
    return nothing();
  }
  // 22. The debug prefix waits for its command, an action for its direction: the chord stays.
  if (first == C::spawn || waiting_symbol_p(first)) return nothing();
  // 23. A symbol that nothing matches stays in the chord, unless an action waits for its
  // direction behind it: then it goes, and the next direction aims that action.
  if (std::any_of(chord.begin(), chord.end(), waiting_symbol_p)) keep_only_waiting_action(g);
  return nothing();
}

std::optional<ChordSymbol> waiting_action(const std::vector<ChordSymbol>& chord) {
  std::size_t i = 0;
  if (i < chord.size() && chord[i] == C::spawn) ++i;
  if (i < chord.size() && waiting_symbol_p(chord[i])) return chord[i];
  return std::nullopt;
}

void show_waiting_action_marks(Game& g) {
  if (const std::optional<C> w = waiting_action(g.chord)) show_marks(g, *w);
}

}  // namespace game

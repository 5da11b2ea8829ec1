/*
 * Binds the flow's table of functions to the real procedures of the other areas. FlowState fills
 * its services member from here, and the flow then calls through g.flow.services, so replacing an
 * entry redirects those calls. Some entries take a procedure directly; others wrap it in a lambda
 * that fixes its argument list or adapts it. Nothing is captured: each call works on the Game its
 * caller passes.
 */
#include "game/flow/services.h"

#include "game/board/buttons.h"
#include "game/board/columns.h"
#include "game/board/effects.h"
#include "game/board/health_markers.h"
#include "game/board/hop_shake.h"
#include "game/board/items.h"
#include "game/board/movement.h"
#include "game/board/splash.h"
#include "game/combat/highlights.h"
#include "game/combat/projectiles.h"
#include "game/flow/new_game.h"
#include "game/game.h"
#include "game/monsters/monsters_turn.h"
#include "game/screens/controls.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/screen_entities.h"

namespace game {

// Returns a table by value, so an entry replaced in one game's copy leaves other copies alone. An
// entry of FlowServices not assigned here would still compile, but calling it would throw
// std::bad_function_call.
FlowServices real_flow_services() {
  FlowServices s;
  // Height comes before duration here, while the shakes below take duration before magnitude. All
  // are doubles, so a swapped pair would compile unnoticed.
  s.hop_x = [](Game& g, const Entity& e, double h, double d) { return hop_x(g, e, h, d); };
  s.shake_x = [](Game& g, const Entity& e, double d, double m) { return shake_x(g, e, d, m); };
  s.shake_now_x = [](Game& g, const Entity& e, double d, double m) {
    return shake_now_x(g, e, d, m);
  };
  s.move_pos_x = move_pos_x;
  s.move_x_pos_case = [](Game& g, const Entity& e, double d, const TweenEnd& target) {
    return move_x_pos_case(g, e, d, target);
  };
  s.move_pos_regardless_of_stickyness_x = move_pos_regardless_of_stickyness_x;
  s.living_thing_at = living_thing_at;
  // The procedure needs no game, so the wrapper drops that argument to fit the table's common
  // shape.
  s.living_adjacent_to_predicate = [](Game&, double x, double y) {
    return living_adjacent_to_predicate(x, y);
  };
  s.update_monsters = update_monsters;
  s.update_items_on_board = update_items_on_board;
  s.update_full_health_markers = update_full_health_markers;
  s.update_empty_health_markers = update_empty_health_markers;
  s.buttons_handle_press = buttons_handle_press;

  s.splash_now = splash_now;
  s.reset_splash_queue = reset_splash_queue;
  s.pop_text = [](Game& g, const Entity& e, const std::string& text, core::PackedColor c) {
    return pop_text(g, e, text, c);
  };
  s.absorb_effect = absorb_effect;
  s.bolt = bolt;
  s.clear_dust_mark_effect = clear_dust_mark_effect;

  // attack_x is overloaded, and its bare name could not be assigned to a std::function. This
  // wrapper picks the single-target form with options, the next one the form for a list of
  // targets.
  s.attack_x = [](Game& g, const Entity& a, const Entity& t, const AttackOptions& o) {
    return attack_x(g, a, t, o);
  };
  s.attack_x_list = [](Game& g, const Entity& a, const std::vector<Entity>& ts) {
    return attack_x(g, a, ts);
  };
  s.bolt_ents = bolt_ents;
  s.player_alive_p = player_alive_p;
  s.dash_x = dash_x;
  s.bone_chip_single_x = bone_chip_single_x;
  s.cloudy_eye_simple_x = cloudy_eye_simple_x;
  s.breakdown_highlights = breakdown_highlights;
  s.setup_bolt_highlights = setup_bolt_highlights;
  s.setup_dash_highlights = setup_dash_highlights;
  s.setup_column_highlights = setup_column_highlights;
  s.setup_eyeball_shard_highlights = setup_eyeball_shard_highlights;
  s.spawn_dust_circle_x = spawn_dust_circle_x;

  // The scheme is looked up at each call, not when the table is built: the flow member is
  // constructed before the body of Game's constructor assigns spawn_scheme.
  s.execute_spawn_scheme = [](Game& g, std::int64_t turn) {
    execute_spawn_scheme(g, g.spawning.spawn_scheme, turn);
  };
  s.spawn_at_empty_spot = spawn_at_empty_spot;
  s.spawn_undead_knight_valkyrie_at_empty_position = spawn_undead_knight_valkyrie_at_empty_position;
  s.gate_release_dureme = gate_release_dureme;
  s.spawn_column_x = spawn_column_x;
  s.spawn_text = spawn_text;
  s.spawn_kill_screen_button = spawn_kill_screen_button;

  s.cue_cardinal_hints = cue_cardinal_hints;
  s.kill_cardinal_hints = kill_cardinal_hints;
  s.cancel_button_to_wait_button = cancel_button_to_wait_button;
  s.lore_slide = lore_slide;
  s.store_lore_indexes = store_lore_indexes;
  s.periodically_refresh_text = periodically_refresh_text;
  // Lets the flow start a new game through the table as well; reinit_game itself does not rebuild
  // the table, so replaced entries stay in force.
  s.reinit_game = reinit_game;
  return s;
}

}  // namespace game

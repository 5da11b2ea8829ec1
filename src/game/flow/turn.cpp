#include "game/flow/turn.h"

#include "core/events.h"
#include "game/flow/chords.h"
#include "game/flow/end_game.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"

namespace game {

namespace {

void update_health_markers(Game& g) {
  g.flow.services.update_full_health_markers(g);
  g.flow.services.update_empty_health_markers(g);
}

// The world's answer to an action that took a turn, d its animation (not started).
void world_turn(Game& g, const DuremePtr& d, bool sequential) {
  FlowServices& s = g.flow.services;
  // An action that still waits for its direction (a skull or the dust mark was used meanwhile)
  // loses its marks while the turn plays, and has them made anew once it has been shown.
  if (waiting_action(g.chord)) s.breakdown_highlights(g);
  ecs::system_execute(g.sys.turn_hooked);
  s.execute_spawn_scheme(g, g.turn_counter);
  g.flow.buffering_input = true;
  if (g.invincible_mode && ecs::entity_has_component_p(g.the_player, c_health) &&
      get_health(g.the_player) < 20.0)
    heal(g.the_player, 10.0);
  DuremePtr m = s.update_monsters(g, d);
  const GateRelease gates = s.gate_release_dureme(g);
  DuremePtr p = sequential ? sequentially(g, {d, m}) : in_parallel(g, {d, m});
  // The items under the player are picked up once the moves have been shown.
  DuremePtr items = duremeify(g, [&g]() -> DuremePtr {
    g.flow.services.update_items_on_board(g);
    return nullptr;
  });
  DuremePtr w = sequentially(g, {p, items});
  DuremePtr total =
      gates.near ? sequentially(g, {w, gates.dureme}) : in_parallel(g, {w, gates.dureme});
  // Blocked before the hook that clears it is attached: a total that has already ended runs
  // the hook at once and must leave input free.
  g.flow.buffering_input = true;
  on_end(total, Procedure([&g] {
           g.flow.buffering_input = false;
           g.flow.on_awaited_lost = nullptr;
           show_waiting_action_marks(g);
         }));
  g.flow.awaited = total;
  g.flow.on_awaited_lost = [&g] {
    g.flow.buffering_input = false;
    show_waiting_action_marks(g);
  };
  ecs::system_execute(g.sys.health_capped);
  if (s.player_alive_p(g))
    update_health_markers(g);
  else
    end_game(g, total);
  start_x(total);
}

}  // namespace

void handle_input(Game& g, int t, int x, int y) {
  if (button_up_p(t) || button_down_p(t))
    handle_touch(g, t, x, y);
  else if (t == core::EVENT_KEYPRESS)
    handle_key(g, t, x);
  // A player killed between turns never gets here: the frame ends its game before the input
  // (end_game_of_a_dead_player).
  const bool alive = g.flow.services.player_alive_p(g);
  const ChordResult r = handle_current_chord(g);
  if (!r.from_gameplay) {  // the lore viewer's and the kill screen's readings
    if (g.flow.services.player_alive_p(g)) update_health_markers(g);
    return;
  }
  // An empty or waiting chord; or a result that names a turn or a wait but brings no
  // animation, which counts as nothing having happened.
  if (!r.animation) return;
  if (!r.took_turn && !r.sequential) {  // an animation without a turn (the cancel's hop)
    start_x(r.animation);
    update_health_markers(g);
  } else if (alive && r.took_turn) {
    world_turn(g, r.animation, r.sequential);
  } else {  // the player was already dead when the chord was read
    start_x(r.animation);
    end_game(g, r.animation);
  }
}

}  // namespace game

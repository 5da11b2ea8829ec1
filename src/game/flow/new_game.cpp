/*
 * Builds a game step by step, for the first start and for each restart. game_init_procedure runs
 * the pre-init script and then init_game; reinit_game clears the old game first, calls the same
 * init_game and opens the input afterwards. init_game prepares pool, floor and gates before
 * setup_board puts the player, columns and first monsters in place, then adds controls, markers
 * and sound. Each step is announced to g.build_trace just before it runs, so a reordered step also
 * changes the trace.
 */
#include "game/flow/new_game.h"

#include <exception>
#include <string_view>
#include <utility>

#include "game/board/columns.h"
#include "game/board/drawing.h"
#include "game/board/dust_mark.h"
#include "game/board/health_markers.h"
#include "game/board/splash.h"
#include "game/combat/projectiles.h"
#include "game/flow/end_game.h"
#include "game/game.h"
#include "game/monsters/spawners.h"
#include "game/screens/controls.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/sound.h"
#include "game/screens/tutorial.h"
#include "game/spawning/gates.h"
#include "game/world/script/script.h"
#include "game/world/store.h"

namespace game {

namespace {

// The two opening lines of a game; each has a spoken recording.
constexpr const char* opening_lines[] = {"DIE, FOUL WIZARD!", "SHALL HE BLEED LIKE ALL MORTALS?"};

// Names the next step of the build for whoever watches it (tests).
void step(Game& g, std::string_view name) {
  // The trace is normally empty, and calling an empty std::function throws, hence the test.
  if (g.build_trace) g.build_trace(name);
}

}  // namespace

void game_init_procedure(Game& g) {
  step(g, "init_pool");
  // The pre-init script runs with a pool already made; init_game calls init_pool again afterwards.
  init_pool(g);
  step(g, "maybe_load_script pre-init");
  maybe_load_script(*g.scripts, g.directory, "pre-init");
  step(g, "init_game");
  init_game(g);
}

void init_game(Game& g) {
  // The first game of the process starts the clock; later games keep it running (the kill
  // screen has set it back to 0.0 already).
  if (!g.last_tick) {
    step(g, "start the clock");
    g.last_tick = g.clock.current_time_ms();
    g.now_ms = 0.0;
  }
  step(g, "clear_dust_mark");
  clear_dust_mark(g);
  step(g, "init_pool");
  init_pool(g);
  step(g, "init_floor");
  init_floor(g);
  step(g, "init_gates");
  init_gates(g);
  step(g, "setup_board");
  setup_board(g);
  step(g, "init_turn_counter_entity");
  g.screens.turn_counter_entity = init_turn_counter_entity(g);

  using Init = void (*)(Game&);
  // Name and procedure stand side by side so that the loop can announce each one before calling
  // it; the controls are made in the order listed.
  static constexpr std::pair<const char*, Init> controls[] = {
      {"init_column_button", init_column_button},     {"init_bolt_button", init_bolt_button},
      {"init_wait_button", init_wait_button},         {"init_skull_button", init_skull_button},
      {"init_dust_button", init_dust_button},         {"init_chip_button", init_chip_button},
      {"init_entrails_button", init_entrails_button}, {"init_eyeball_button", init_eyeball_button},
      {"init_lore_button", init_lore_button},         {"init_mute_button", init_mute_button},
  };
  for (const auto& [name, init] : controls) {
    step(g, name);
    init(g);
  }

  step(g, "init_health_markers");
  init_health_markers(g);
  step(g, "update_empty_health_markers");
  update_empty_health_markers(g);
  step(g, "timeout_x 180 update_full_health_markers");
  // The full markers follow after a delay, while the empty ones are updated at once. The callback
  // holds g by reference, so it must not run after the game is gone.
  timeout_x(g, 180.0, [&g] { update_full_health_markers(g); });

  step(g, "splash_now");
  // The argument must match the number of opening lines. The draw comes from g.cosmetic, not from
  // g.rules, which setup_board uses for the number of columns.
  splash_now(g, opening_lines[g.cosmetic.random_integer(2)]);

  if (g.flow.first_load) {
    step(g, "timeout_x 3000 first_load");
    // The flag stays true until the timeout fires; once it is false, later games skip this block.
    timeout_x(g, 3000.0, [&g] { g.flow.first_load = false; });
  }

  if (g.lore_writing_mode) {
    step(g, "periodically_refresh_text");
    // A failure to start the refresh is logged and the build goes on; the music step below
    // likewise shows its failure as a splash and continues.
    try {
      periodically_refresh_text(g, g.lore_debug_file, 500.0);
    } catch (const std::exception& e) {
      display_x("Error calling periodically-refresh-text", e.what());
    }
  }

  step(g, "update_music_state");
  try {
    update_music_state(g);
  } catch (const std::exception& e) {
    splash_exception(g, e);
  }

  step(g, "maybe_load_script post-init");
  // Being part of init_game, the post-init script and the start hooks run again at each restart,
  // unlike the pre-init script. The hooks come last, when board and controls are in place.
  maybe_load_script(*g.scripts, g.directory, "post-init");
  step(g, "call_hook start:");
  call_hook(g.hooks, HookName::start);
}

void reinit_game(Game& g) {
  // The pool made here is dropped by the reset like every other entity of the old game;
  // init_game fills a fresh one.
  step(g, "init_pool");
  init_pool(g);
  step(g, "reset_all_systems_x");
  // Must come before init_game, since it drops every entity from the systems and would take the
  // new board with it.
  reset_all_systems_x(g);
  step(g, "stop deathloop");
  // A sound that cannot be stopped does not prevent the restart.
  try {
    g.speaker.stop_one(g.sound.deathloop);
  } catch (const std::exception& e) {
    splash_exception(g, e);
  }
  step(g, "init_game");
  init_game(g);
  step(g, "accept input");
  // Set only after init_game has returned, so a build that throws does not open the input.
  g.flow.accepting_input = true;
  // If still set from the old game, this flag would keep process_input_buffer from taking any
  // event out.
  g.flow.buffering_input = false;
}

void setup_board(Game& g) {
  step(g, "spawn_player_x");
  g.the_player = spawn_player_x(g, 9, 9, PlayerStart{});
  // The draw adds 0 to 4, so n lies between 10 and 14.
  const int n = 10 + static_cast<int>(g.rules.random_integer(5));
  // During the tutorial the starting columns stand only in the bottom half.
  const CellPredicate where = tutorial_done_p(g) ? CellPredicate([](int, int) { return true; })
                                                 : CellPredicate(position_in_bottom_half_of_arena);
  step(g, "spawn_column_runs_x");
  spawn_column_runs_x(g, n, where);
  for (int i = 0; i < 2; ++i) {
    step(g, "put_monster_in_gate spawn_skeleton_x");
    // Both skeletons are created with the same coordinates, and each is handed to
    // put_monster_in_gate before the next is made.
    put_monster_in_gate(g, spawn_skeleton_x(g, 1, 1));
  }
}

// Only the row counts: y = 8 is refused and y = 9, the player's starting row, is accepted.
bool position_in_bottom_half_of_arena(int, int y) {
  return y > 8;
}

}  // namespace game

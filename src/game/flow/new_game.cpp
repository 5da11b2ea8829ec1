#include "game/flow/new_game.h"

#include <exception>

#include "game/board/drawing.h"
#include "game/board/dust_mark.h"
#include "game/board/columns.h"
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
#include "game/world/script.h"
#include "game/world/store.h"

namespace game {

namespace {

// The two opening lines of a game; each has a spoken recording.
constexpr const char* opening_lines[] = {"DIE, FOUL WIZARD!", "SHALL HE BLEED LIKE ALL MORTALS?"};

}  // namespace

void game_init_procedure(Game& g) {
  init_pool(g);
  maybe_load_script(*g.scripts, g.directory, "pre-init");
  init_game(g);
}

void init_game(Game& g) {
  // The first game of the process starts the clock; later games keep it running (the kill
  // screen has set it back to 0.0 already).
  if (!g.last_tick) {
    g.last_tick = g.clock.current_time_ms();
    g.now_ms = 0.0;
  }
  clear_dust_mark(g);
  init_pool(g);
  init_floor(g);
  init_gates(g);
  setup_board(g);
  g.screens.turn_counter_entity = init_turn_counter_entity(g);

  init_column_button(g);
  init_bolt_button(g);
  init_wait_button(g);
  init_skull_button(g);
  init_dust_button(g);
  init_chip_button(g);
  init_entrails_button(g);
  init_eyeball_button(g);
  init_lore_button(g);
  init_mute_button(g);

  init_health_markers(g);
  update_empty_health_markers(g);
  timeout_x(g, 180.0, [&g] { update_full_health_markers(g); });

  splash_now(g, opening_lines[g.cosmetic.random_integer(2)]);

  if (g.flow.first_load) timeout_x(g, 3000.0, [&g] { g.flow.first_load = false; });

  if (g.lore_writing_mode) {
    try {
      periodically_refresh_text(g, g.lore_debug_file, 500.0);
    } catch (const std::exception& e) {
      display_x("Error calling periodically-refresh-text", e.what());
    }
  }

  try {
    update_music_state(g);
  } catch (const std::exception& e) {
    splash_exception(g, e);
  }

  maybe_load_script(*g.scripts, g.directory, "post-init");
  call_hook(g.hooks, HookName::start);
}

void reinit_game(Game& g) {
  // The pool made here is dropped by the reset like every other entity of the old game;
  // init_game fills a fresh one.
  init_pool(g);
  reset_all_systems_x(g);
  try {
    g.speaker.stop_one(g.sound.deathloop);
  } catch (const std::exception& e) {
    splash_exception(g, e);
  }
  init_game(g);
  g.flow.accepting_input = true;
  g.flow.buffering_input = false;
}

void setup_board(Game& g) {
  g.the_player = spawn_player_x(g, 9, 9, PlayerStart{});
  const int n = 10 + static_cast<int>(g.rules.random_integer(5));
  // During the tutorial the starting columns stand only in the bottom half.
  const CellPredicate where = tutorial_done_p(g) ? CellPredicate([](int, int) { return true; })
                                                 : CellPredicate(position_in_bottom_half_of_arena);
  spawn_column_runs_x(g, n, where);
  for (int i = 0; i < 2; ++i) put_monster_in_gate(g, spawn_skeleton_x(g, 1, 1));
}

bool position_in_bottom_half_of_arena(int, int y) {
  return y > 8;
}

}  // namespace game

#include "game/flow/end_game.h"

#include <string>

#include "ecs/registry.h"
#include "game/board/dust_mark.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/store.h"

namespace game {

namespace {

// A stored count (see as_count); anything else, or nothing, reads as 0.
std::int64_t stored_count(Game& g, const char* key) {
  const std::optional<core::Value> v = db_ref(g.db, core::Value::symbol(key));
  return v ? as_count(*v).value_or(0) : 0;
}

// The score of the game just ended goes under "last", and under "best" when it beats it.  The
// best is never lowered: a best the game cannot read as a count (+nan.0, a text) is replaced
// only after a copy of the store was kept.
void store_score(Game& g) {
  const core::Value best_key = core::Value::symbol("best");
  const std::optional<core::Value> best = db_ref(g.db, best_key);
  const std::optional<std::int64_t> best_count = best ? as_count(*best) : std::int64_t{0};
  // The copy is of the store as the game found it, so the unreadable best goes first.
  if (!best_count)
    db_set_keeping_a_copy(g.db, best_key, core::Value::integer(g.turn_counter),
                          "best holds " + best->write() + ", not a number of turns");
  db_set(g.db, core::Value::symbol("last"), core::Value::integer(g.turn_counter));
  if (best_count && g.turn_counter > *best_count)
    db_set(g.db, best_key, core::Value::integer(g.turn_counter));
}

void show_shaking_text(Game& g, double x, double y, const std::string& text) {
  const Entity e = g.flow.services.spawn_text(
      g, x, y, text, TextOptions{.transform = null_transform_x, .justify = Justify::center});
  g.flow.services.shake_now_x(g, e, 300000.0, 3.0);
}

// The control hints of the desktop game, in the order they are shown.
constexpr const char* control_hints[] = {
    "ARROW KEYS TO MOVE/POINT", "1-5 TO USE ITEMS", "COLUMNS(C)/LIGHTNING(Z) REDUCE HEALTH",
    "LIGHTNING ABSORBS HEALTH", "LINE UP MONSTERS TO GAIN MORE"};

}  // namespace

std::int64_t stored_last(Game& g) {
  return stored_count(g, "last");
}

std::int64_t stored_best(Game& g) {
  return stored_count(g, "best");
}

void end_game(Game& g, const DuremePtr& last_turn) {
  g.flow.accepting_input = false;
  reset_input_buffer(g);
  g.flow.services.reset_splash_queue(g);
  g.flow.buffering_input = true;
  reset_chord(g);
  Procedure after = [&g] {
    timeout_x(g, 100.0, [&g] {
      clear_dust_mark(g);
      store_score(g);
      reset_simple_timeouts(g);
      reset_input_buffer(g);
      stop_buffering_input(g);
      init_kill_screen(g);
    });
  };
  if (last_turn && !last_turn->ended) {
    g.flow.awaited = last_turn;
    g.flow.on_awaited_lost = after;
    on_end(last_turn, [&g, after] {
      g.flow.on_awaited_lost = nullptr;
      after();
    });
  } else {
    after();
  }
}

void init_kill_screen(Game& g) {
  g.top_level_state = TopLevelState::kill_screen;
  g.flow.on_awaited_lost = nullptr;
  reset_simple_timeouts(g);
  reset_all_systems_x(g);
  if (music_on_p(g.sound)) g.speaker.stop_one(g.sound.music);
  init_time_info(g, g.clock);
  const std::string died = "YOU DIED AFTER " + std::to_string(stored_last(g)) + " TURNS.";
  const std::string best = "(BEST: " + std::to_string(stored_best(g)) + ")";
  note_shown_text(g, died);
  note_shown_text(g, best);
  // Each line is ten copies, each shaking on its own.
  for (int i = 0; i < 10; ++i) {
    show_shaking_text(g, screen_w / 2, screen_h / 2 + 20, died);
    show_shaking_text(g, screen_w / 2, screen_h / 2, best);
  }
  g.flow.services.spawn_kill_screen_button(g);
  timeout_x(g, 300.0, [&g] { g.flow.accepting_input = true; });
  if (sound_on_p(g.sound)) g.speaker.loop(g.sound.deathloop);
}

void end_kill_screen(Game& g) {
  g.flow.accepting_input = false;
  reset_simple_timeouts(g);
  timeout_x(g, 300.0, [&g] {
    g.flow.services.reinit_game(g);
    g.top_level_state = TopLevelState::gameplay;
    g.flow.accepting_input = true;
  });
}

void splash_exception(Game& g, const std::exception& e) {
  g.flow.services.splash_now(g, e.what(), core::White, assets::ascii_16_fnt);
}

void splash_controls(Game& g) {
  for (int n = 0; n < 5; ++n) {
    const char* text = control_hints[n];
    timeout_x(g, help_wait(n), [&g, text] {
      g.flow.services.splash_now(g, text, core::MediumSeaGreen, assets::ascii_14_fnt);
    });
  }
}

double help_wait(int n) {
  return n * 2000.0;
}

}  // namespace game

#include "game/flow/end_game.h"

#include <algorithm>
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
  const std::optional<core::Value> v = g.stores.db_ref(g.db, core::Value::symbol(key));
  return v ? as_count(*v).value_or(0) : 0;
}

// The stored best: a count as it reads (absent: 0), or nothing when it is no count.
std::optional<std::int64_t> best_count(const std::optional<core::Value>& best) {
  return best ? as_count(*best) : std::int64_t{0};
}

void show_shaking_text(Game& g, double x, double y, const std::string& text,
                       const assets::FontTable& font = assets::ascii_18_fnt) {
  const Entity e = g.flow.services.spawn_text(
      g, x, y, text,
      TextOptions{.transform = null_transform_x, .justify = Justify::center, .font = &font});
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

FinalScore keep_score(Stores& stores, const std::string& db, std::int64_t turns) {
  const std::optional<std::int64_t> best =
      best_count(stores.db_ref(db, core::Value::symbol("best")));
  return FinalScore{turns, std::max(turns, best.value_or(turns)), stores.keep_score(db, turns)};
}

void end_game(Game& g, const DuremePtr& last_turn) {
  // At once: a program closed while the last turn plays out keeps the score too.
  g.flow.final_score = keep_score(g.stores, g.db, g.turn_counter);
  g.flow.accepting_input = false;
  reset_input_buffer(g);
  g.flow.services.reset_splash_queue(g);
  g.flow.buffering_input = true;
  reset_chord(g);
  Procedure after = [&g] {
    timeout_x(g, 100.0, [&g] {
      clear_dust_mark(g);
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

void end_game_of_a_dead_player(Game& g) {
  const bool in_play = g.top_level_state == TopLevelState::gameplay ||
                       g.top_level_state == TopLevelState::lore_reading;
  // Input is refused from the death on: a game whose end has begun is not ended again.  A viewer
  // that slides would be left half-way (its slide is dropped with every other entity).
  if (!in_play || !g.flow.accepting_input || g.screens.lore_sliding) return;
  // No player yet (a game whose board is not built): nobody has died.
  if (!g.the_player || g.flow.services.player_alive_p(g)) return;
  end_game(g, g.flow.awaited.lock());
}

void init_kill_screen(Game& g) {
  g.top_level_state = TopLevelState::kill_screen;
  g.flow.on_awaited_lost = nullptr;
  reset_simple_timeouts(g);
  reset_all_systems_x(g);
  if (music_on_p(g.sound)) g.speaker.stop_one(g.sound.music);
  init_time_info(g, g.clock);
  if (!g.flow.final_score) g.flow.final_score = FinalScore{stored_last(g), stored_best(g), {}};
  const FinalScore& score = *g.flow.final_score;
  const std::string died = "YOU DIED AFTER " + std::to_string(score.last) + " TURNS.";
  const std::string best = "(BEST: " + std::to_string(score.best) + ")";
  note_shown_text(g, died);
  note_shown_text(g, best);
  // Each line is ten copies, each shaking on its own.
  for (int i = 0; i < 10; ++i) {
    show_shaking_text(g, screen_w / 2, screen_h / 2 + 20, died);
    show_shaking_text(g, screen_w / 2, screen_h / 2, best);
  }
  g.flow.score_lost_shown = false;
  update_kill_screen(g);
  g.flow.services.spawn_kill_screen_button(g);
  timeout_x(g, 300.0, [&g] { g.flow.accepting_input = true; });
  if (sound_on_p(g.sound)) g.speaker.loop(g.sound.deathloop);
}

void update_kill_screen(Game& g) {
  FlowState& f = g.flow;
  if (g.top_level_state != TopLevelState::kill_screen || f.score_lost_shown || !f.final_score ||
      !f.final_score->lost())
    return;
  f.score_lost_shown = true;
  note_shown_text(g, score_not_kept_text);
  for (int i = 0; i < 10; ++i)
    show_shaking_text(g, screen_w / 2, screen_h / 2 - 24, score_not_kept_text,
                      assets::ascii_14_fnt);
}

void end_kill_screen(Game& g) {
  g.flow.accepting_input = false;
  g.flow.final_score.reset();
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

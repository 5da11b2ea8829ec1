#include "game/screens/tutorial.h"

#include <algorithm>
#include <array>
#include <utility>

#include "game/board/effects.h"
#include "game/game.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game {

namespace {

using S = TutorialStage;
constexpr std::array<std::pair<S, const char*>, 9> tutorial_stages{
    {{S::begin, "begin:"},
     {S::move, "move:"},
     {S::column, "column:"},
     {S::bolt, "bolt:"},
     {S::bolt_notes, "bolt-notes:"},
     {S::bolt_notes_2, "bolt-notes-2:"},
     {S::bump, "bump:"},
     {S::items, "items:"},
     {S::done, "done:"}}};

// A card that the next follows on its own gives way to it once it has been in sight this long.
constexpr double card_delay_ms = 5000.0;
// A card slides in from the left over this long.
constexpr double card_slide_ms = 300.0;

// A card's picture covers the screen; its panel and shadow take the picture's rows 10 to 136
// (from the top).  Standing at (0, 0) the panel lies over the arena's upper half and ends 8
// pixels above row 8; moved down by this much it lies over the lower half and begins 8 pixels
// below row 9.  Either way the head of a thing standing next to a player in the other half
// stays in sight, and so does a player's hop.
constexpr double card_lower_half_shift = 175.0;
// The first row of the arena's lower half.
constexpr double lower_half_row = 9.0;
// A card is drawn at this depth wherever it stands: over the board, under the lore viewer.
constexpr double card_depth = 300.0;

core::Value stage_key() {
  return core::Value::symbol("stage");
}

const Sprite& card(Game& g, int n) {
  return g.screens.tutorial.cards.at(static_cast<std::size_t>(n - 1));
}

bool at_stage(Game& g, TutorialStage s) {
  return get_tutorial_stage(g) == s;
}

// Once card `showing` has been in sight for card_delay_ms of game time, the card that follows
// it (counted by update_tutorial_card).
void wait_after_card(Game& g, int showing) {
  TutorialState& t = g.screens.tutorial;
  t.waiting_card = showing;
  t.sight_owed_ms = card_delay_ms;
  t.sight_counted_to_ms = g.now_ms;
}

void show_card_after(Game& g, int showing) {
  TutorialState& t = g.screens.tutorial;
  switch (showing) {
    case 4:
      place_card(g, card(g, 5));
      advance_tutorial_stage(g);  // to bolt-notes-2:
      wait_after_card(g, 5);
      return;
    case 5:
      place_card(g, card(g, 6));
      advance_tutorial_stage(g);  // to bump:
      return;
    case 7:
      place_card(g, card(g, 8));
      advance_tutorial_stage(g);  // to items:
      return;
    case 9:
      display_x("item use callback timeout called");
      if (t.card) ecs::delete_(t.card);
      t.card.reset();
      return;
    default:
      return;
  }
}

bool card_on_screen_p(const TutorialState& t) {
  return t.card && ecs::entity_has_component_p(t.card, c_position);
}

// A game that ended while a card waited for its successor took the card away: the new game
// shows that card again and waits anew, so the tutorial goes on from where it was.
void resume_waiting_card(Game& g) {
  TutorialState& t = g.screens.tutorial;
  if (!t.waiting_card || card_on_screen_p(t)) return;
  const int showing = *t.waiting_card;
  t.waiting_card.reset();
  if (showing == 9) return;  // the last card went with the old game
  place_card(g, card(g, showing));
  wait_after_card(g, showing);
}

// A callback for hook `name` that acts only at `stage`, removing itself when it does.
HookProcedure stage_callback(Game& g, HookName name, TutorialStage stage,
                             HookProcedure TutorialState::*self, std::function<void()> act) {
  return make_hook_procedure([&g, name, stage, self, act = std::move(act)] {
    if (!at_stage(g, stage)) return;
    const HookProcedure keep = g.screens.tutorial.*self;  // alive while it runs
    act();
    remove_from_hook(g.hooks, name, keep);
  });
}

// The half a card may stand over: the one the player is not in.  None while the player is
// drawn between the halves (its cell is taken at once when it moves, its picture glides after)
// and while an action waits for its direction.
std::optional<CardPlace> clear_place(Game& g) {
  if (g.screens.cardinal_hints || g.combat.highlights) return std::nullopt;
  const Entity& player = g.the_player;
  if (!player || !ecs::entity_has_component_p(player, c_position)) return CardPlace::upper_half;
  const double drawn = get_position_copy(player).y;
  const double cell = ecs::entity_has_component_p(player, c_board_position)
                          ? get_board_position_copy(player).y
                          : drawn;
  if (std::min(drawn, cell) >= lower_half_row) return CardPlace::upper_half;
  if (std::max(drawn, cell) <= lower_half_row - 1.0) return CardPlace::lower_half;
  return std::nullopt;
}

// True while what the last turn shows is still being shown: the turn driver holds input until
// the turn's animation (the action, the hits, the deaths, the monsters' moves, the gates) has
// ended, and the effects that play on their own (the hits' numbers, health particles, the
// bolt's lightning) outlast it.
bool turn_still_showing_p(Game& g) {
  return g.flow.buffering_input || effects_on_their_own_p(g);
}

// The open lore viewer lies over the whole screen, the card included.
bool card_covered_p(Game& g) {
  return g.top_level_state == TopLevelState::lore_reading;
}

// Counts the game time since the last frame toward the waiting card's time in sight (when it
// was in sight), and shows the next card once that time is over: as for a timer, in the first
// frame that ends after it.
void count_time_in_sight(Game& g, bool in_sight) {
  TutorialState& t = g.screens.tutorial;
  if (!t.waiting_card) return;
  if (in_sight) t.sight_owed_ms -= std::max(0.0, g.now_ms - t.sight_counted_to_ms);
  t.sight_counted_to_ms = g.now_ms;
  if (t.sight_owed_ms >= 0.0) return;
  const int showing = *t.waiting_card;
  t.waiting_card.reset();
  show_card_after(g, showing);
}

void set_card_position(TutorialState& t) {
  const double u = t.card_in;
  // Eased as the board's glides are: a slow start, a fast arrival.
  const double x = -screen_w * (1.0 - u * u * u);
  const double y = t.card_place == CardPlace::lower_half ? -card_lower_half_shift : 0.0;
  set_position(t.card, x, y);
  ecs::entity_component_set(t.card, c_offset, card_depth - y);
}

}  // namespace

std::string to_string(TutorialStage s) {
  for (const auto& [stage, name] : tutorial_stages)
    if (stage == s) return name;
  return "???:";
}

std::optional<TutorialStage> tutorial_stage_from_string(std::string_view s) {
  for (const auto& [stage, name] : tutorial_stages)
    if (s == name) return stage;
  return std::nullopt;
}

std::optional<TutorialStage> get_tutorial_stage(Game& g) {
  const std::optional<core::Value> v = g.stores.db_ref(g.tutorial_db, stage_key());
  if (!v) return TutorialStage::begin;
  if (!v->is_keyword()) return std::nullopt;
  return tutorial_stage_from_string(v->keyword_name() + ":");
}

void set_tutorial_stage_x(Game& g, TutorialStage stage) {
  std::string name = to_string(stage);
  name.pop_back();  // the keyword's written form adds the colon back
  g.stores.db_set(g.tutorial_db, stage_key(), core::Value::keyword(name));
}

std::optional<TutorialStage> next_tutorial_stage(TutorialStage s) {
  for (std::size_t i = 0; i + 1 < tutorial_stages.size(); ++i)
    if (tutorial_stages[i].first == s) return tutorial_stages[i + 1].first;
  return std::nullopt;
}

void advance_tutorial_stage(Game& g) {
  const std::optional<TutorialStage> old = get_tutorial_stage(g);
  if (!old) return;
  const std::optional<TutorialStage> next = next_tutorial_stage(*old);
  if (!next) return;
  display_x("Advancing tutorial stage from ", to_string(*old), " to ", to_string(*next));
  set_tutorial_stage_x(g, *next);
}

void place_card(Game& g, const Sprite& sprite) {
  TutorialState& t = g.screens.tutorial;
  if (t.card) ecs::delete_(t.card);
  t.card = ecs::entity({with(c_sprite, sprite), with(c_position, 0.0, 0.0),
                        with(c_transform, Transform(null_transform_x)),
                        with(c_meta_data, MetaData{{MetaKey::persistent, false}}),
                        with(c_offset, card_depth)});
  t.card_in = 0.0;
  t.went_away = false;
  if (const std::optional<CardPlace> place = clear_place(g)) t.card_place = *place;
  set_card_position(t);
}

void update_tutorial_card(Game& g) {
  TutorialState& t = g.screens.tutorial;
  if (!card_on_screen_p(t)) return;
  const std::optional<CardPlace> place = clear_place(g);
  if (!place || *place != t.card_place) {  // out of the way at once
    if (t.card_in > 0.0) t.went_away = true;
    t.card_in = 0.0;
  }
  // A card out of the way (or new) comes in once the last turn has been shown whole; one on
  // its way in or in its place stays while the next turn plays.
  const bool shows = place && (t.card_in > 0.0 || !turn_still_showing_p(g));
  if (shows) {
    t.card_place = *place;
    t.card_in = std::min(1.0, t.card_in + g.dt / card_slide_ms);
  }
  set_card_position(t);
  // A card counts as seen in its place, and while it first slides in (an unhindered card gives
  // way 5 s after it came); once it has gone away, its slides back do not count: one knocked
  // aside again and again while it slides in is barely in sight.
  const bool seen = t.card_in >= 1.0 || (t.card_in > 0.0 && !t.went_away);
  count_time_in_sight(g, shows && seen && !card_covered_p(g));
}

void install_tutorial(Game& g) {
  TutorialState& t = g.screens.tutorial;
  t.ts_001_cb = stage_callback(g, HookName::start, S::begin, &TutorialState::ts_001_cb, [&g] {
    place_card(g, card(g, 1));
    advance_tutorial_stage(g);
  });
  t.ts_002_cb = stage_callback(g, HookName::move, S::move, &TutorialState::ts_002_cb, [&g] {
    place_card(g, card(g, 2));
    advance_tutorial_stage(g);
  });
  t.ts_003_cb = stage_callback(g, HookName::column, S::column, &TutorialState::ts_003_cb, [&g] {
    place_card(g, card(g, 3));
    advance_tutorial_stage(g);
  });
  t.ts_004_cb = stage_callback(g, HookName::bolt, S::bolt, &TutorialState::ts_004_cb, [&g] {
    place_card(g, card(g, 4));
    advance_tutorial_stage(g);  // to bolt-notes:
    wait_after_card(g, 4);
  });
  t.ts_007_cb = stage_callback(g, HookName::bump, S::bump, &TutorialState::ts_007_cb, [&g] {
    place_card(g, card(g, 7));
    wait_after_card(g, 7);
  });
  t.ts_009_cb = stage_callback(g, HookName::any_item, S::items, &TutorialState::ts_009_cb, [&g] {
    display_x("item use callback called");
    place_card(g, card(g, 9));
    advance_tutorial_stage(g);  // to done:
    wait_after_card(g, 9);
  });
  t.resume_cb = make_hook_procedure([&g] { resume_waiting_card(g); });

  add_to_hook(g.hooks, HookName::start, t.ts_001_cb);
  add_to_hook(g.hooks, HookName::start, t.resume_cb);
  add_to_hook(g.hooks, HookName::move, t.ts_002_cb);
  add_to_hook(g.hooks, HookName::column, t.ts_003_cb);
  add_to_hook(g.hooks, HookName::bolt, t.ts_004_cb);
  add_to_hook(g.hooks, HookName::bump, t.ts_007_cb);
  add_to_hook(g.hooks, HookName::any_item, t.ts_009_cb);

  if (get_tutorial_stage(g) != S::done) set_tutorial_stage_x(g, S::begin);
}

bool tutorial_done_p(Game& g) {
  return get_tutorial_stage(g) == S::done;
}

}  // namespace game

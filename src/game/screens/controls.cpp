/*
 * Builds the control panel below the board and turns taps into chord symbols. A button entity
 * carries a callback that passes its symbol to extend_chord on release, and counters beside the
 * item buttons show the player's inventory. The button handles live in g.screens, whose sprites
 * must be set before the init functions run. The wait button doubles as cancel while the direction
 * hints are up, so cueing and killing the hints change the button, the waiting_cancel flag and the
 * arrows together.
 */
#include "game/screens/controls.h"

#include <functional>
#include <string>

#include "core/events.h"
#include "game/board/movement.h"
#include "game/game.h"
#include "game/screens/screen_entities.h"
#include "game/world/body.h"

namespace game {

namespace {

bool button_release_p(int t) {
  return t == core::EVENT_BUTTON1UP || t == core::EVENT_BUTTON2UP || t == core::EVENT_BUTTON3UP;
}

// A tap (a release) adds s to the current chord; a press does nothing.
ButtonCallback chord_callback(Game& g, ChordSymbol s) {
  // The callback ignores which entity was tapped and where; the symbol captured here decides what
  // the button does. It holds g by reference, so g must outlive the button.
  return [&g, s](const Entity&, int t, int, int) {
    if (button_release_p(t)) extend_chord(g, s);
  };
}

Entity make_button(Game& g, double x, double y, const Sprite& sprite, ChordSymbol s) {
  return ecs::entity({with(c_position, x, y), with(c_sprite, sprite),
                      with(c_transform, Transform(game_pos_to_screen_pos_x)),
                      with(c_button, std::vector<ButtonCallback>{chord_callback(g, s)}),
                      with(c_offset, 0.0)});
}

// The count of one item in the player's inventory, drawn beside its button; it reads the
// inventory whenever it is drawn.
void make_counter(Game& g, double button_x, int Inventory::*count) {
  ecs::entity({with(c_position, button_x + 0.125, 27.8125),
               with(c_transform, Transform(game_pos_to_screen_pos_x)),
               with(c_sprite, Sprite(dynamic_string_x([&g, count] {
                      // The player is looked up anew at each drawing, so the count follows a
                      // replaced player entity and reads 0 when there is no player or no
                      // inventory.
                      const std::optional<Inventory> inventory =
                          g.the_player ? get_inventory(g.the_player) : std::nullopt;
                      return std::to_string(inventory ? (*inventory).*count : 0);
                    }))),
               with(c_offset, 100.0)});
}

// Wait and cancel share one button; an empty or emptied one (a finished game) is left alone.
void set_wait_button(Game& g, const Sprite& sprite, ChordSymbol s) {
  const Entity& b = g.screens.wait_button;
  if (!b || !ecs::entity_has_component_p(b, c_sprite) || !ecs::entity_has_component_p(b, c_button))
    return;
  // Picture and callback change together on the same entity, so the button shows what it sends,
  // and the handle in g.screens stays the same.
  ecs::entity_component_set(b, c_sprite, sprite);
  ecs::entity_component_set(b, c_button, std::vector<ButtonCallback>{chord_callback(g, s)});
}

}  // namespace

Entity init_turn_counter_entity(Game& g, std::int64_t n) {
  // The hook below reads g.turn_counter, not n, and does not advance it: the counter must be
  // raised before the turn hooks run for the text to show the new turn.
  g.turn_counter = n;
  return ecs::entity({with(c_position, 9.0, 19.0),
                      with(c_sprite, Sprite(center_string_x("SURVIVED: " + std::to_string(n)))),
                      with(c_transform, Transform(game_pos_to_screen_pos_x)),
                      with(c_turn_hook, std::vector<TurnHook>{[&g](const Entity& e) {
                             update_renderable_string(
                                 ecs::entity_component(e, c_sprite),
                                 "SURVIVED: " + std::to_string(g.turn_counter));
                           }})});
}

void init_column_button(Game& g) {
  g.screens.column_button =
      make_button(g, 1.0, 24.0, g.screens.column_button_sprite, ChordSymbol::cue_column);
}

void init_bolt_button(Game& g) {
  g.screens.bolt_button =
      make_button(g, 13.0, 24.0, g.screens.bolt_button_sprite, ChordSymbol::cue_bolt);
}

void init_wait_button(Game& g) {
  // Starts out as wait. Until this has run, set_wait_button finds no button and changes nothing.
  g.screens.wait_button =
      make_button(g, 5.0, 24.0, g.screens.wait_button_sprites, ChordSymbol::pass);
}

void init_skull_button(Game& g) {
  // The item buttons stand in a row at y 28, 4 apart, from x -1 to 15; a counter sits 0.125 to the
  // right of its button's x, here at -0.875.
  make_counter(g, -1.0, &Inventory::skulls);
  g.screens.skull_button =
      make_button(g, -1.0, 28.0, g.screens.skull_button_sprite, ChordSymbol::cue_skull);
}

void init_dust_button(Game& g) {
  make_counter(g, 3.0, &Inventory::dust);
  g.screens.dust_button =
      make_button(g, 3.0, 28.0, g.screens.dust_button_sprite, ChordSymbol::cue_dust);
}

void init_chip_button(Game& g) {
  make_counter(g, 7.0, &Inventory::chips);
  g.screens.chip_button =
      make_button(g, 7.0, 28.0, g.screens.chip_button_sprite, ChordSymbol::cue_chip);
}

void init_entrails_button(Game& g) {
  make_counter(g, 11.0, &Inventory::entrails);
  g.screens.entrails_button =
      make_button(g, 11.0, 28.0, g.screens.entrails_button_sprite, ChordSymbol::cue_entrails);
}

void init_eyeball_button(Game& g) {
  make_counter(g, 15.0, &Inventory::eyeballs);
  g.screens.eyeball_button =
      make_button(g, 15.0, 28.0, g.screens.eyeball_button_sprite, ChordSymbol::cue_cloudy_eye);
}

void wait_button_to_cancel_button(Game& g) {
  set_wait_button(g, g.screens.cancel_button_sprite, ChordSymbol::cancel);
}

void cancel_button_to_wait_button(Game& g) {
  set_wait_button(g, g.screens.wait_button_sprites, ChordSymbol::pass);
}

void cue_cardinal_hints(Game& g, double x, double y) {
  // Old hints must go first: kill_cardinal_hints clears waiting_cancel and brings back the wait
  // button, so calling it after the next two lines would undo them.
  if (g.screens.cardinal_hints) kill_cardinal_hints(g);
  wait_button_to_cancel_button(g);
  g.screens.waiting_cancel = true;
  // Out from the cueing button to the edges of the board.
  struct Hint {
    Direction d;
    Pos to;
  };
  static constexpr Hint hints[] = {{Direction::left, {0.0, 10.0}},
                                   {Direction::right, {15.0, 10.0}},
                                   {Direction::up, {7.5, 3.0}},
                                   {Direction::down, {7.5, 17.0}}};
  std::vector<Entity> arrows;
  for (const Hint& h : hints) arrows.push_back(spawn_ui_arrow(g, h.d, x, y));
  g.screens.cardinal_hints = arrows;
  // The arrows were made in the order of hints, so index i pairs an arrow with its goal. All four
  // take 175 ms, so an arrow with further to go moves faster.
  for (std::size_t i = 0; i < arrows.size(); ++i)
    start_x(move_x(g, arrows[i], 175.0, hints[i].to.x, hints[i].to.y));
}

void kill_cardinal_hints(Game& g) {
  g.screens.waiting_cancel = false;
  cancel_button_to_wait_button(g);
  // With no hints up there is nothing to delete, but the flag and the wait button have still been
  // put back.
  if (g.screens.cardinal_hints)
    for (const Entity& arrow : *g.screens.cardinal_hints) ecs::delete_(arrow);
  g.screens.cardinal_hints.reset();
}

}  // namespace game

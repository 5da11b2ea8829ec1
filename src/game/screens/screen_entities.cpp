/*
 * Puts together the entities for the direction arrows, the kill screen's button and the lore
 * pictures, each with a sprite, position, transform and layer. The arrows and the kill screen
 * share one callback, chord_button, so a tap's only effect is a symbol added to the current chord.
 * The pictures have no callback.
 */
#include "game/screens/screen_entities.h"

#include "assets/images.h"
#include "core/events.h"
#include "game/game.h"

namespace game {

namespace {

// Presses and other events fail this test, so one tap adds one symbol, on release.
bool button_release_p(int t) {
  return t == core::EVENT_BUTTON1UP || t == core::EVENT_BUTTON2UP || t == core::EVENT_BUTTON3UP;
}

// A button whose release extends the current chord with s.
ButtonCallback chord_button(Game& g, ChordSymbol s) {
  // g is held by reference and must outlive the entity; the symbol is copied.
  return [&g, s](const Entity&, int t, int, int) {
    if (button_release_p(t)) extend_chord(g, s);
  };
}

Entity arrow(Game& g, const assets::ImageDescriptor& img, Direction d, double x, double y) {
  return ecs::entity(
      {with(c_sprite, Sprite(sprite_x(img))), with(c_position, x, y),
       with(c_transform, Transform(game_pos_to_screen_pos_x)),
       with(c_button, std::vector<ButtonCallback>{chord_button(g, direction_symbol(d))}),
       with(c_offset, 0.0)});
}

}  // namespace

Entity spawn_ui_up(Game& g, double x, double y) {
  return arrow(g, assets::ui_arrow_up_img, Direction::up, x, y);
}
Entity spawn_ui_down(Game& g, double x, double y) {
  return arrow(g, assets::ui_arrow_down_img, Direction::down, x, y);
}
Entity spawn_ui_left(Game& g, double x, double y) {
  return arrow(g, assets::ui_arrow_left_img, Direction::left, x, y);
}
Entity spawn_ui_right(Game& g, double x, double y) {
  return arrow(g, assets::ui_arrow_right_img, Direction::right, x, y);
}

Entity spawn_ui_arrow(Game& g, Direction d, double x, double y) {
  switch (d) {
    case Direction::up:
      return spawn_ui_up(g, x, y);
    case Direction::down:
      return spawn_ui_down(g, x, y);
    case Direction::left:
      return spawn_ui_left(g, x, y);
    case Direction::right:
      return spawn_ui_right(g, x, y);
  }
  // Reached only by a value outside the four directions, which gives an empty entity.
  return {};
}

Entity spawn_kill_screen_button(Game& g) {
  return ecs::entity(
      {with(c_sprite, Sprite(sprite_x(assets::empty_screen_img))), with(c_position, 0.0, 0.0),
       with(c_transform, Transform(null_transform_x)),
       with(c_button, std::vector<ButtonCallback>{chord_button(g, ChordSymbol::left)}),
       with(c_offset, 0.0)});
}

// The tag and the false persistent flag let the lore viewer slide this picture and delete it with
// its page. Layer 400 lies between the blank page's 300 and the headers' 1000 and above.
Entity spawn_full_screen_entity(Game&, const assets::ImageDescriptor& image) {
  return ecs::entity({with(c_sprite, Sprite(sprite_x(image))), with(c_position, 0.0, 0.0),
                      with(c_transform, Transform(null_transform_x)), with(c_offset, 400.0),
                      with(t_part_of_lore_viewer),
                      with(c_meta_data, MetaData{{MetaKey::persistent, false}})});
}

}  // namespace game

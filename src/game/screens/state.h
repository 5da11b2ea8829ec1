#pragma once
// The screens' part of a game's state: the HUD buttons and their pictures, the direction
// hints, the lore collection and its viewer, and the tutorial.  The pictures are made once,
// when the game module loads (the compiled-in images are registered before).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assets/images.h"
#include "game/world/entity_model.h"
#include "game/world/hooks.h"
#include "game/world/lore.h"

namespace game {

// The tutorial's stages, in order ("begin:" ... "done:").
enum class TutorialStage { begin, move, column, bolt, bolt_notes, bolt_notes_2, bump, items, done };

// Where a tutorial card stands: over the arena's upper half or over its lower half.
enum class CardPlace { upper_half, lower_half };

struct TutorialState {
  // Cards 1 to 9 (the desktop wording where there are two).
  std::array<Sprite, 9> cards{
      Sprite(sprite_x(assets::tutorial_pc_001_img)), Sprite(sprite_x(assets::tutorial_pc_002_img)),
      Sprite(sprite_x(assets::tutorial_pc_003_img)), Sprite(sprite_x(assets::tutorial_004_img)),
      Sprite(sprite_x(assets::tutorial_005_img)),    Sprite(sprite_x(assets::tutorial_006_img)),
      Sprite(sprite_x(assets::tutorial_007_img)),    Sprite(sprite_x(assets::tutorial_pc_008_img)),
      Sprite(sprite_x(assets::tutorial_009_img))};
  Entity card;  // the card on screen
  // Where the card stands and how far it has slid in there (0 out of sight at the left, 1 in
  // its place).
  CardPlace card_place = CardPlace::upper_half;
  double card_in = 0.0;
  bool went_away = false;  // the card has stepped aside since it was placed
  // The callbacks installed in the hooks (each removes itself once its stage is done).
  HookProcedure ts_001_cb, ts_002_cb, ts_003_cb, ts_004_cb, ts_007_cb, ts_009_cb;
  // A card that gives way to the next once it has been in sight long enough (1-based), the
  // time in sight it still waits for, and the game time up to which that has been counted.
  // The end of a game takes the card away; the next game shows it again and waits anew.
  std::optional<int> waiting_card;
  double sight_owed_ms = 0.0;
  double sight_counted_to_ms = 0.0;
  HookProcedure resume_cb;  // takes such a wait up again when a game starts
};

struct ScreenState {
  Entity column_button, wait_button, bolt_button, skull_button, dust_button, chip_button,
      entrails_button, eyeball_button, lore_button, mute_button;
  Entity help_button;  // never built
  Entity turn_counter_entity;
  std::optional<std::vector<Entity>> cardinal_hints;
  bool waiting_cancel = false;

  // The desktop pictures of the buttons.
  Sprite wait_button_sprites = sprite_x(assets::wait_button_quenbal_pc_img);
  Sprite cancel_button_sprite = sprite_x(assets::cancel_button_quenbal_pc_img);
  Sprite column_button_sprite = sprite_x(assets::ostrel_column_button_PC_img);
  Sprite help_button_sprite = sprite_x(assets::help_button_pc_img);
  Sprite bolt_button_sprite = sprite_x(assets::ostrel_bolt_button_PC_img);
  Sprite dust_button_sprite = sprite_x(assets::dust_button_quenbal_pc_img);
  Sprite chip_button_sprite = sprite_x(assets::chip_button_quenbal_pc_img);
  Sprite entrails_button_sprite = sprite_x(assets::entrails_button_quenbal_pc_img);
  Sprite skull_button_sprite = sprite_x(assets::ostrel_skull_button_PC_img);
  Sprite eyeball_button_sprite = sprite_x(assets::ostrel_eyeball_button_PC_img);
  // The sound button's picture for each sound state.
  Sprite sound_and_music_sprite = sprite_x(assets::sound_and_music_button_img);
  Sprite sound_only_sprite = sprite_x(assets::sound_alone_button_img);
  Sprite muted_sprite = sprite_x(assets::neither_sound_nor_music_button_img);

  // The lore collection and the viewer.
  lore::LoreData lore_data;
  Entity lore_backdrop;
  // True while the viewer moves (opening, a page turn until its clean-up, closing): a tap on
  // the lore button then is ignored, and so is a turn asked for while a turn runs.
  bool lore_sliding = false;
  // True while the viewer opens; a turn asked for meanwhile waits here for the opening's end.
  bool lore_opening = false;
  std::optional<Direction> lore_turn_waiting;
  // Lore-writing mode: the timer chain that re-reads lore.txt (pending while the clock's timers
  // have not been dropped since), and whether the file's absence has been logged.
  bool lore_refresh_pending = false;
  std::uint64_t lore_refresh_generation = 0;
  bool lore_file_complaint_logged = false;
  // Books that scripts added to the collection: their names as given -> book index.
  std::map<std::string, int> added_lore_books;

  TutorialState tutorial;
};

}  // namespace game

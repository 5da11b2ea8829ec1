// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/screens/controls.h"
#include "game/screens/screen_entities.h"
#include "game/screens/sound.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/tutorial.h"

namespace game {
Entity init_turn_counter_entity(Game& g, std::int64_t n) { return {}; }
void init_column_button(Game& g) {}
void init_bolt_button(Game& g) {}
void init_wait_button(Game& g) {}
void init_skull_button(Game& g) {}
void init_dust_button(Game& g) {}
void init_chip_button(Game& g) {}
void init_entrails_button(Game& g) {}
void init_eyeball_button(Game& g) {}
void init_lore_button(Game& g) {}
void wait_button_to_cancel_button(Game& g) { throw_pending("wait_button_to_cancel_button"); }
void cancel_button_to_wait_button(Game& g) { throw_pending("cancel_button_to_wait_button"); }
void cue_cardinal_hints(Game& g, double x, double y) { throw_pending("cue_cardinal_hints"); }
void kill_cardinal_hints(Game& g) { throw_pending("kill_cardinal_hints"); }
Entity spawn_ui_arrow(Game& g, Direction d, double x, double y) { throw_pending("spawn_ui_arrow"); }
Entity spawn_kill_screen_button(Game& g) { throw_pending("spawn_kill_screen_button"); }
Entity spawn_full_screen_entity(Game& g, const assets::ImageDescriptor& image) { throw_pending("spawn_full_screen_entity"); }
void sound_setup(Game& g) {}
SoundState advance_sound_state(SoundState s) { throw_pending("advance_sound_state"); }
SoundState advance_global_sound_state_x(Game& g) { throw_pending("advance_global_sound_state_x"); }
void update_music_state(Game& g) {}
void audio_state_transition_event(Game& g, const Entity& button) { throw_pending("audio_state_transition_event"); }
void init_mute_button(Game& g) {}
void lore_slide(Game& g, Direction d) { throw_pending("lore_slide"); }
void store_lore_indexes(Game& g) { throw_pending("store_lore_indexes"); }
void periodically_refresh_text(Game& g, const std::string& path, double period) { throw_pending("periodically_refresh_text"); }
// Until the lore collection is built it stands for what the game starts with: one book (the
// help pages), every page of it found.
int lore_data_fragment_count(Game& g) { return 1; }
bool mark_next_unfound_page_found(Game& g, int fragment) { return false; }
void install_tutorial(Game& g) {}
bool tutorial_done_p(Game& g) { return {}; }
}  // namespace game

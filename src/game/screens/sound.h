#pragma once
// The sound layer: the three-state setting stored in dbal2, loading the game's sounds, the
// music and the sound button.  A sound file that is missing leaves its id empty, and playing it
// does nothing (the audio subsystem logs the missing file).  Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/store.h"

namespace game {

struct Game;

// Reads the stored setting and loads every sound and recording (the audio output is opened by
// the program before).
void sound_setup(Game& g);
// The setting stored under mute-state in db: a missing store or key, and the old value
// unmuted:, mean sound-and-music:; so does any value the game does not know, with a WARNING
// log line.
SoundState read_sound_state(Stores& stores, const std::string& db);
// Loads each (text, recording) pair's recording and maps the text to it; a later pair with the
// same text replaces the earlier one.
void add_to_splash_sound_map(Game& g,
                             const std::vector<std::pair<std::string, std::string>>& pairs);
SoundState advance_sound_state(SoundState s);
// The next state, stored at once.
SoundState advance_global_sound_state_x(Game& g);
// Stops the music, or loops it from its beginning when the state is sound-and-music:.
void update_music_state(Game& g);
const Sprite& sound_state_to_sprite(Game& g, SoundState s);
void audio_state_transition_event(Game& g, const Entity& button);
// Any event on the sound button advances the setting.
void mute_button_callback(Game& g, const Entity& button, int type, int x, int y);
void init_mute_button(Game& g);

}  // namespace game

#pragma once
// The sound layer: the three-state setting stored in dbal2, loading the game's sounds, the
// music and the sound button.
#include "game/world/entity_model.h"

namespace game {

struct Game;

// Reads the stored setting and loads every sound and recording (the audio output is opened by
// the program before).
void sound_setup(Game& g);
SoundState advance_sound_state(SoundState s);
SoundState advance_global_sound_state_x(Game& g);
void update_music_state(Game& g);
void audio_state_transition_event(Game& g, const Entity& button);
void init_mute_button(Game& g);

}  // namespace game

/*
 * Turns the sound setting into two yes/no answers, where music implies sound, and drops a play
 * request when sound is off.
 */
#include "game/world/sound_cues.h"

namespace game {

bool sound_on_p(const SoundCues& s) {
  return s.sound_state == SoundState::sound_and_music || s.sound_state == SoundState::sound_only;
}
bool music_on_p(const SoundCues& s) {
  return s.sound_state == SoundState::sound_and_music;
}
void play_sound(const SoundCues& s, Sound& speaker, SoundId id) {
  if (sound_on_p(s)) speaker.play(id);
}

}  // namespace game

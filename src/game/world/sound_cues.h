#pragma once
// The sound setting and the game's sound ids: every part of the game that makes a noise asks
// sound_on_p or music_on_p first.  Loading, the stored setting and the sound button live with
// the screens; this is the low part every area may call.
#include <map>
#include <optional>
#include <string>

#include "game/seams.h"
#include "game/world/names.h"

namespace game {

using SoundId = std::optional<int>;

struct SoundCues {
  SoundState sound_state = SoundState::sound_and_music;
  SoundId junk, step, zap, normal_attack, teleport, music, deathloop;
  // Splash text -> spoken recording, matched exactly.
  std::map<std::string, SoundId, std::less<>> splash_sound_map;
};

bool sound_on_p(const SoundCues& s);
bool music_on_p(const SoundCues& s);
// Plays id when sound is on.
void play_sound(const SoundCues& s, Sound& speaker, SoundId id);

}  // namespace game

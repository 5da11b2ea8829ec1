/*
 * Loads the game's sounds and keeps the three-way sound setting, in g.sound for the running game
 * and in the store for the next start. sound_setup reads the stored setting and has to run before
 * init_mute_button, which picks its picture from it. A tap on the button then advances the
 * setting, stores it, changes the picture and starts or stops the music, in that order.
 */
#include "game/screens/sound.h"

#include <array>
#include <utility>

#include "core/log.h"
#include "core/string.h"
#include "game/game.h"
#include "game/world/store.h"

namespace game {

namespace {

// The spoken recordings, by the exact text they voice.
constexpr std::array<std::pair<const char*, const char*>, 17> recordings{{
    {"DIE, FOUL WIZARD!", "Dialog_Session_2016_mixdown_Die_Foul_Wizard"},
    {"YOUR CREATIONS STILL WALK", "Dialog_Session_2016_mixdown_Your_Creations_Still_Walk"},
    {"EVEN THE DEAD HANKOR FOR REVENGE",
     "Dialog_Session_2016_mixdown_Even_the_Dead_Hankor_for_Revenge"},
    {"GREET YOUR FORMER GENERALS", "Dialog_Session_2016_mixdown_Greet_Your_Former_Generals"},
    {"INDEED, THEY ARE YET DISTENDED", "Dialog_Session_2016_mixdown_Indeed_they_are_yet_distended"},
    {"LET FLY THINE BONE ARROWS", "Dialog_Session_2016_mixdown_Let_Fly_Thy_Bone_Arrows"},
    {"NOW PIERCE THY FORMER MASTER", "KVELM_AltArcher_NowPierceThyFormerMaster"},
    {"LITHOXOIS END THIS EXECUTION", "Dialog_Session_2016_mixdown_Lithoxoi_End_This_Execution"},
    {"LOOSE THOSE SICKENING AMALGAMS",
     "Dialog_Session_2016_mixdown_Loose_those_sickening_amalgams"},
    {"??? ??? ???", "Dialog_Session_2016_mixdown_Questions"},
    {"RELEASE THE BRUTES!", "Dialog_Session_2016_mixdown_Release_the_Brutes"},
    {"SEND IN THE STONE MAGI", "Dialog_Session_2016_mixdown_Send_in_the_Stone_Magi"},
    {"SHALL HE BLEED LIKE ALL MORTALS?",
     "Dialog_Session_2016_mixdown_Shall_He_Bleed_Like_All_Mortals"},
    {"SPECTRAL MAGES RISE!", "Dialog_Session_2016_mixdown_Spectral_Mages_Rise"},
    {"THE BEASTS OF TONGUES", "Dialog_Session_2016_mixdown_The_Beasts_of_Tongues"},
    {"THESE SWOLLEN BEASTS WILL END YOU",
     "Dialog_Session_2016_mixdown_These_Swollen_Beasts_Will_End_You"},
    {"WE TIRE OF THIS LONG EXECUTION",
     "Dialog_Session_2016_mixdown_We_Tire_Of_this_Long_Execution"},
}};

// Reading and writing share this key, so the two cannot drift apart.
core::Value mute_state_key() {
  return core::Value::symbol("mute-state");
}

// The keyword a state is stored as ("sound-only:").
core::Value stored_form(SoundState s) {
  // For sound_only the text "sound-only:" becomes the keyword named "sound-only"; read_sound_state
  // adds the colon again before it looks the state up.
  std::string name = to_string(s);
  name.pop_back();  // the colon, which the keyword's written form adds back
  return core::Value::keyword(name);
}

}  // namespace

// Always yields a usable state: nothing stored means sound and music, and so does a value that
// cannot be understood, after a warning.
SoundState read_sound_state(Stores& stores, const std::string& db) {
  const std::optional<core::Value> v = stores.db_ref(db, mute_state_key());
  if (!v) return SoundState::sound_and_music;
  std::string written;
  // Only a keyword supplies a name to match; any other kind of value is left to the warning below.
  if (v->is_keyword()) written = v->keyword_name() + ":";
  // A further spelling accepted for sound and music, tested before the regular names.
  if (written == "unmuted:") return SoundState::sound_and_music;
  if (const std::optional<SoundState> s = sound_state_from_string(written)) return *s;
  // A value the game never writes (a damaged or hand-edited store): play on with the default.
  core::log_warning("Stored mute-state ", core::string_abbreviate(v->write()),
                    " is not a sound state; using ", to_string(SoundState::sound_and_music));
  return SoundState::sound_and_music;
}

void add_to_splash_sound_map(Game& g,
                             const std::vector<std::pair<std::string, std::string>>& pairs) {
  // A text that is already in the map gets the newly loaded sound in place of the old one.
  for (const auto& [text, file] : pairs)
    g.sound.splash_sound_map.insert_or_assign(text, g.speaker.load(file));
}

void sound_setup(Game& g) {
  SoundCues& s = g.sound;
  s.sound_state = read_sound_state(g.stores, g.db);
  s.junk = g.speaker.load("altFootstep");
  s.step = g.speaker.load("altFootstep");
  s.zap = g.speaker.load("zap");
  s.normal_attack = g.speaker.load("normalAttackLow");
  s.teleport = g.speaker.load("teleportsfx2");
  s.music = g.speaker.load("quietmgtheme");
  s.deathloop = g.speaker.load("deathloop");
  // Emptied first, so that running the set-up again keeps no texts from an earlier round.
  s.splash_sound_map.clear();
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [text, file] : recordings) pairs.emplace_back(text, file);
  add_to_splash_sound_map(g, pairs);
}

// Goes round in a circle, so three taps lead back to the starting state. The return after the
// switch serves only values outside the enumeration.
SoundState advance_sound_state(SoundState s) {
  switch (s) {
    case SoundState::sound_and_music:
      return SoundState::sound_only;
    case SoundState::sound_only:
      return SoundState::muted;
    case SoundState::muted:
      return SoundState::sound_and_music;
  }
  return SoundState::sound_and_music;
}

SoundState advance_global_sound_state_x(Game& g) {
  g.sound.sound_state = advance_sound_state(g.sound.sound_state);
  // Written at every change, so the choice is there for the next sound_setup without a separate
  // save.
  g.stores.db_set(g.db, mute_state_key(), stored_form(g.sound.sound_state));
  return g.sound.sound_state;
}

// Brings the music in line with the current state, so it must be called after the state has
// changed.
void update_music_state(Game& g) {
  switch (g.sound.sound_state) {
    case SoundState::sound_only:
    case SoundState::muted:
      // Stops the music alone; other sounds that are playing run on.
      g.speaker.stop_one(g.sound.music);
      return;
    case SoundState::sound_and_music:
      // Allowing music is not enough to start it: music_on_p must agree as well.
      if (music_on_p(g.sound)) g.speaker.loop(g.sound.music);
      return;
  }
}

// The reference points into g.screens, so the three sprites must be in place there before the
// button is made.
const Sprite& sound_state_to_sprite(Game& g, SoundState s) {
  switch (s) {
    case SoundState::sound_only:
      return g.screens.sound_only_sprite;
    case SoundState::muted:
      return g.screens.muted_sprite;
    case SoundState::sound_and_music:
      break;
  }
  return g.screens.sound_and_music_sprite;
}

void audio_state_transition_event(Game& g, const Entity& button) {
  // The picture and the music both follow the new state, so the advance comes first.
  const SoundState s = advance_global_sound_state_x(g);
  ecs::entity_component_set(button, c_sprite, sound_state_to_sprite(g, s));
  update_music_state(g);
}

void mute_button_callback(Game& g, const Entity& button, int, int, int) {
  audio_state_transition_event(g, button);
}

void init_mute_button(Game& g) {
  // Placed 24 units in from the right and top edges (320 - 24 and 480 - 24). Without the lore
  // viewer's tag it takes no part in the viewer's slides or clean-up.
  g.screens.mute_button = ecs::entity(
      {with(c_position, 296.0, 456.0),
       with(c_sprite, sound_state_to_sprite(g, g.sound.sound_state)),
       with(c_transform, Transform(null_transform_x)),
       with(c_button, std::vector<ButtonCallback>{[&g](const Entity& e, int t, int x, int y) {
              mute_button_callback(g, e, t, x, y);
            }}),
       with(c_meta_data, MetaData{{MetaKey::state, Direction::up},
                                  {MetaKey::persistent, true},
                                  {MetaKey::fixed_under_slide, true}}),
       with(c_offset, 200.0)});
}

}  // namespace game

// The sound layer on a recording speaker: what is loaded, the stored setting, the sound
// button's cycle and what each state plays.
#include "game/screens/sound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/events.h"
#include "ecs/registry.h"
#include "game/board/splash.h"
#include "game/combat/projectiles.h"
#include "game/flow/end_game.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/store.h"
#include "screens_fixture.h"
#include "support/log_capture.h"

namespace game_testing {
namespace {

using game::SoundState;
using testing::ElementsAre;

// The helpers reach the setting through the game's store and the button through its component.
// Each test then reads the calls the recording speaker noted, so expectations are call names in
// order, not audio.
class SoundTest : public ScreensTest {
 protected:
  // The tests follow this with restart(), because the starting state is taken from the store when
  // the game is made; writing here does not change a running game's sound_state.
  void store_mute_state(const core::Value& v) {
    game::db_set(db(), core::Value::symbol("mute-state"), v);
  }
  // Goes to the stored value rather than to sound_state, so a tap that changed the state but
  // failed to store it would show.
  std::optional<core::Value> stored_mute_state() {
    return stored_in_file(db(), core::Value::symbol("mute-state"));
  }
  // Taps the sound button (its callback, as the hit test calls it on a release).
  void tap_sound_button() {
    const game::Entity& b = g().screens.mute_button;
    // The component holds a list of callbacks, and all of them are run. The point (300, 460) lies
    // 4 units in from the button's position (296, 456) on both axes.
    for (const auto& cb : ecs::entity_component(b, game::c_button))
      cb(b, core::EVENT_BUTTON1UP, 300, 460);
  }
  const game::Sprite& button_sprite() {
    return ecs::entity_component(g().screens.mute_button, game::c_sprite);
  }
};

TEST_F(SoundTest, LoadsTheSevenSoundsThenTheSeventeenRecordings) {
  std::vector<std::string> loaded;
  for (const SoundCall& c : sound.calls)
    if (c.kind == SoundCall::Kind::load) loaded.push_back(c.name);
  // 7 sounds and 17 recordings make 24. The check must stop the test on failure, since the lines
  // below index up to loaded[23].
  ASSERT_EQ(loaded.size(), 24u);
  EXPECT_THAT(std::vector<std::string>(loaded.begin(), loaded.begin() + 7),
              ElementsAre("altFootstep", "altFootstep", "zap", "normalAttackLow", "teleportsfx2",
                          "quietmgtheme", "deathloop"));
  EXPECT_EQ(loaded[7], "Dialog_Session_2016_mixdown_Die_Foul_Wizard");
  EXPECT_EQ(loaded[23], "Dialog_Session_2016_mixdown_We_Tire_Of_this_Long_Execution");

  const game::SoundCues& s = g().sound;
  // Ids count from 1 in load order. altFootstep is loaded twice and gets a separate id each time,
  // 1 for junk and 2 for step, so zap is 3 and the seventh load, deathloop, is 7.
  EXPECT_EQ(s.junk, 1);
  EXPECT_EQ(s.step, 2);
  EXPECT_EQ(s.zap, 3);
  EXPECT_EQ(s.deathloop, 7);
  ASSERT_EQ(s.splash_sound_map.size(), 17u);
  // Each text maps to the recording named after it.
  const std::pair<const char*, const char*> samples[] = {
      {"NOW PIERCE THY FORMER MASTER", "KVELM_AltArcher_NowPierceThyFormerMaster"},
      {"??? ??? ???", "Dialog_Session_2016_mixdown_Questions"},
      {"LITHOXOIS END THIS EXECUTION", "Dialog_Session_2016_mixdown_Lithoxoi_End_This_Execution"},
      {"LET FLY THINE BONE ARROWS", "Dialog_Session_2016_mixdown_Let_Fly_Thy_Bone_Arrows"},
      {"SHALL HE BLEED LIKE ALL MORTALS?",
       "Dialog_Session_2016_mixdown_Shall_He_Bleed_Like_All_Mortals"}};
  // A file name cannot be worked out from its text: THINE is spoken by a file with Thy, and the
  // question marks by one ending in Questions. The pairs have to be listed by hand.
  for (const auto& [text, file] : samples) {
    SCOPED_TRACE(text);
    const auto it = s.splash_sound_map.find(text);
    ASSERT_NE(it, s.splash_sound_map.end());
    ASSERT_TRUE(it->second);
    // Ids start at 1 and names at index 0, hence the minus one: id 3 is names[2], "zap".
    EXPECT_EQ(sound.names.at(static_cast<std::size_t>(*it->second - 1)), file);
  }
}

TEST_F(SoundTest, MissingFilesLeaveEmptyIdsThatPlayNothing) {
  // Must be set before restart(), which makes the game anew and loads the sounds again.
  sound.missing = {"zap", "quietmgtheme", "Dialog_Session_2016_mixdown_Questions"};
  restart();
  EXPECT_FALSE(g().sound.zap);
  EXPECT_FALSE(g().sound.music);
  EXPECT_TRUE(g().sound.junk);
  // The text keeps its entry in the map with an empty id, so at() finds it and does not throw.
  EXPECT_FALSE(g().sound.splash_sound_map.at("??? ??? ???"));
  clear_heard();
  game::turn_plus(g(), g().sound.zap);
  game::update_music_state(g());
  // The game passes an empty id on without checking it, so a speaker has to accept one for both
  // play and loop.
  EXPECT_THAT(heard(), ElementsAre("play (none)", "loop (none)"));  // the speaker ignores both
  EXPECT_TRUE(sound.played().empty());
}

TEST_F(SoundTest, StoredSettingGivesTheStartingState) {
  struct Row {
    const char* name;
    std::optional<core::Value> stored;
    SoundState expected;
    bool complaint;
  };
  // Four keywords are accepted, with "unmuted" read as sound_and_music. The type counts as well as
  // the text: the string "muted:" is refused although the keyword muted is valid. A refused value
  // falls back to sound_and_music with one log line, while an absent one does so silently.
  const Row rows[] = {
      {"no store", std::nullopt, SoundState::sound_and_music, false},
      {"sound-and-music:", core::Value::keyword("sound-and-music"), SoundState::sound_and_music,
       false},
      {"sound-only:", core::Value::keyword("sound-only"), SoundState::sound_only, false},
      {"muted:", core::Value::keyword("muted"), SoundState::muted, false},
      {"unmuted:", core::Value::keyword("unmuted"), SoundState::sound_and_music, false},
      {"unknown keyword", core::Value::keyword("loud"), SoundState::sound_and_music, true},
      {"a string", core::Value("muted:"), SoundState::sound_and_music, true},
      {"a number", core::Value(2), SoundState::sound_and_music, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's value; without this the setting could carry over, and "no store"
    // would hold only for a first row.
    std::filesystem::remove(db());
    if (row.stored) store_mute_state(*row.stored);
    // Opened before restart() to catch a complaint made while the game starts, and new for each
    // row so that the count begins at 0.
    testing_support::LogCapture log;
    restart();
    EXPECT_EQ(g().sound.sound_state, row.expected);
    int complaints = 0;
    for (const auto& line : log.lines())
      if (line.message.find("mute-state") != std::string::npos) ++complaints;
    EXPECT_EQ(complaints, row.complaint ? 1 : 0);
  }
}

TEST_F(SoundTest, ButtonCyclesStoresAndShowsEachState) {
  std::filesystem::remove(db());
  restart();
  start_game();
  EXPECT_TRUE(shows(button_sprite(), assets::sound_and_music_button_img));
  struct Step {
    SoundState state;
    const char* keyword;
    const assets::ImageDescriptor& image;
    const char* music;
  };
  // Three taps lead back to the starting state. The tap into muted sends the stop again although
  // the music was already stopped by the tap before.
  const Step steps[] = {
      {SoundState::sound_only, "sound-only", assets::sound_alone_button_img, "stop quietmgtheme"},
      {SoundState::muted, "muted", assets::neither_sound_nor_music_button_img, "stop quietmgtheme"},
      // From silence the music starts again from its beginning.
      {SoundState::sound_and_music, "sound-and-music", assets::sound_and_music_button_img,
       "loop quietmgtheme"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keyword);
    clear_heard();
    tap_sound_button();
    EXPECT_EQ(g().sound.sound_state, step.state);
    EXPECT_EQ(stored_mute_state(), core::Value::keyword(step.keyword));
    EXPECT_TRUE(shows(button_sprite(), step.image));
    EXPECT_THAT(heard(), ElementsAre(step.music));
  }
  // The next program starts in the stored state.
  tap_sound_button();
  // The fourth tap leaves sound_only, which differs from the default sound_and_music, so the state
  // after the restart can only have come from the store.
  restart();
  EXPECT_EQ(g().sound.sound_state, SoundState::sound_only);
}

TEST_F(SoundTest, ButtonSitsTopRightAboveTheViewer) {
  start_game();
  const game::Entity& b = g().screens.mute_button;
  EXPECT_EQ(game::get_position_copy(b).x, 296.0);
  EXPECT_EQ(game::get_position_copy(b).y, 456.0);
  EXPECT_EQ(ecs::entity_component(b, game::c_offset), 200.0);
  EXPECT_TRUE(game::get_meta_flag(b, game::MetaKey::persistent));
  EXPECT_TRUE(game::get_meta_flag(b, game::MetaKey::fixed_under_slide));
}

TEST_F(SoundTest, WhatEachStatePlays) {
  // A turn's footstep, a spoken line, the music at a game's start, the kill screen's loop.
  struct Row {
    SoundState state;
    std::vector<std::string> turn, splash, game_start, kill_screen;
  };
  // The kill screen stops the music only in the state that plays it, and muted sends nothing
  // there. The music update, in contrast, sends a stop in both states without music.
  const Row rows[] = {
      {SoundState::sound_and_music,
       {"play altFootstep"},
       {"play Dialog_Session_2016_mixdown_Release_the_Brutes"},
       {"loop quietmgtheme"},
       {"stop quietmgtheme", "loop deathloop"}},
      {SoundState::sound_only,
       {"play altFootstep"},
       {"play Dialog_Session_2016_mixdown_Release_the_Brutes"},
       {"stop quietmgtheme"},
       {"loop deathloop"}},
      {SoundState::muted, {}, {}, {"stop quietmgtheme"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(game::to_string(row.state));
    std::filesystem::remove(db());
    restart();
    game::init_pool(g());  // splash lines glide
    // Set directly, without the button, so no music call is made and nothing is stored.
    g().sound.sound_state = row.state;
    clear_heard();
    game::turn_plus(g());
    EXPECT_EQ(heard(), row.turn);

    clear_heard();
    game::splash_now(g(), "RELEASE THE BRUTES!");
    // The recording starts with the line in the next frame, not inside splash_now.
    frame();
    EXPECT_EQ(heard(), row.splash);

    clear_heard();
    game::update_music_state(g());
    EXPECT_EQ(heard(), row.game_start);

    // The kill screen, with its texts and button made by stand-ins.
    g().flow.services.spawn_text = [](game::Game&, double x, double y, const std::string&,
                                      const game::TextOptions&) {
      // Replaced in every row, because restart() makes a new game with its own services.
      return ecs::entity({game::with(game::c_position, x, y)});
    };
    g().flow.services.spawn_kill_screen_button = [](game::Game&) { return ecs::entity({}); };
    clear_heard();
    game::init_kill_screen(g());
    EXPECT_EQ(heard(), row.kill_screen);
  }
}

TEST_F(SoundTest, OnlyTheExactTextIsSpoken) {
  game::init_pool(g());  // splash lines glide
  const char* near_misses[] = {"THESE SWOLLEN BEASTS WILL END YOU!!!",
                               "these swollen beasts will end you",
                               "THESE SWOLLEN BEASTS WILL END YOU ", "??? ???"};
  for (const char* text : near_misses) {
    SCOPED_TRACE(text);
    clear_heard();
    game::splash_now(g(), text);
    frame();
    EXPECT_TRUE(heard().empty());
    // Keeps the lines apart, since each check looks at a single frame after splash_now.
    run_for(2400.0);
  }
  clear_heard();
  // The exact text does play, which shows that the silence above came from the mismatch and not
  // from a muted game or a missing recording.
  game::splash_now(g(), "THESE SWOLLEN BEASTS WILL END YOU");
  frame();
  EXPECT_THAT(heard(),
              ElementsAre("play Dialog_Session_2016_mixdown_These_Swollen_Beasts_Will_End_You"));
}

TEST_F(SoundTest, LaterPairForTheSameTextReplacesTheEarlier) {
  // Pairs are applied in list order and overwrite; an insert that kept existing keys would leave
  // "first" here.
  game::add_to_splash_sound_map(g(), {{"HELLO", "first"}, {"HELLO", "second"}});
  const auto id = g().sound.splash_sound_map.at("HELLO");
  ASSERT_TRUE(id);
  EXPECT_EQ(sound.names.at(static_cast<std::size_t>(*id - 1)), "second");
}

TEST_F(SoundTest, AdvanceCyclesThroughTheThreeStates) {
  // Works on plain values, so the cycle is checked apart from the button and the store; the third
  // result equals the first input, which closes the ring.
  EXPECT_EQ(game::advance_sound_state(SoundState::sound_and_music), SoundState::sound_only);
  EXPECT_EQ(game::advance_sound_state(SoundState::sound_only), SoundState::muted);
  EXPECT_EQ(game::advance_sound_state(SoundState::muted), SoundState::sound_and_music);
}

}  // namespace
}  // namespace game_testing

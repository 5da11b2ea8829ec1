/*
 * Checks the audiofile functions from a sound's name to its state in the shared sound_table().
 * Tests using the fixture write files into a temporary "sounds" folder, load them by bare name and
 * then look at the id returned, the log line or the state. Refused loads are told apart by the
 * exact text logged. The table is reached through a global accessor, so ids depend on what was
 * loaded earlier in the process and are compared with each other or with count().
 */
#include "audio/audiofile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audioaux.h"
#include "fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using audio::sound_table;

// Gives each test its own application directory. Setup has to create "sounds" itself, because the
// tests write files straight into it.
class AudiofileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() / "sounds");
    audio::audiofile_set_appdirectory(dir.path().string());
  }
  // Runs before the member dir is destroyed, so playback has been stopped and the directory
  // setting cleared while the folder still exists.
  void TearDown() override {
    audio::audiofile_stop_all();
    audio::audiofile_set_appdirectory(std::nullopt);
  }
  std::filesystem::path sound(const std::string& file) const {
    return dir.path() / "sounds" / file;
  }
  testing_support::TempDir dir;
};

// The existence check is passed in, so no disk is touched. "step" has a .wav and gives that path;
// "hum" has no file at all and still gives the .ogg path, the fallback. Android gets just the name
// in lower case, and an unknown platform gets nothing.
TEST(AudiofilePath, FollowsPlatformRule) {
  // The file is present in both folders, so the ios row shows which folder the platform rule
  // picks, not merely which one has the file.
  const std::set<std::string> present = {"/app/sounds/step.wav", "/app/step.wav"};
  auto exists = [&](const std::string& p) { return present.count(p) > 0; };
  struct Row {
    const char* platform;
    const char* name;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"linux", "step", "/app/sounds/step.wav"},
      {"linux", "hum", "/app/sounds/hum.ogg"},
      {"win32", "step", "/app/sounds/step.wav"},
      {"macosx", "hum", "/app/sounds/hum.ogg"},
      {"ios", "step", "/app/step.wav"},
      {"android", "Step", "step"},
      {"beos", "step", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.platform);
    EXPECT_EQ(audio::audiofile_path(row.platform, "/app", "/", row.name, exists), row.expected);
  }
}

// The path logged ends in .ogg because that is the fallback when no .wav exists.
TEST_F(AudiofileTest, MissingSoundLogsOggPathAndGivesNothing) {
  testing_support::LogCapture log;
  EXPECT_EQ(audio::audiofile_load("nowhere"), std::nullopt);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, "SYSTEM");
  EXPECT_EQ(log.lines()[0].message,
            "audiofile: file " + sound("nowhere.ogg").string() + " not found");
}

// A file that is there but cannot be played is named as such, not as missing.
TEST_F(AudiofileTest, AFileThatIsThereButUnusableSaysWhy) {
  // One unusable entry: make creates it at the given path, and said is the end of the log line
  // expected after that path.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* ext;
    const char* said;
  };
  const Case cases[] = {
      {"a WAV at 22,050 Hz",
       [](const auto& p) { audio_test::write_wav(p, audio_test::ramp(10), {.rate = 22050}); },
       ".wav", " could not be decoded"},
      {"text named .ogg", [](const auto& p) { std::ofstream(p) << "not a sound"; }, ".ogg",
       " could not be decoded"},
      {"a folder named .wav", [](const auto& p) { std::filesystem::create_directory(p); }, ".wav",
       " could not be read"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stem for each case (odd1, odd2, odd3). With a shared one, the .wav left by the first
    // case would be picked before the .ogg of the second.
    const std::string stem = "odd" + std::to_string(++n);
    c.make(sound(stem + c.ext));
    testing_support::LogCapture log;
    EXPECT_EQ(audio::audiofile_load(stem), std::nullopt);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "audiofile: file " + sound(stem + c.ext).string() + c.said);
  }
}

// Ogg files that once crashed the decoder, leaked, hung it or asked for gigabytes (kept as the
// fuzz corpus): each is refused with a log line saying it could not be decoded.  The valid
// ones, and those whose headers are sound but whose audio is not ("decodes-"), load and play.
TEST_F(AudiofileTest, MalformedOggFilesAreRefusedAsUndecodable) {
  namespace fs = std::filesystem;
  // Counts the refused files, so that the check at the end fails if the corpus were empty or held
  // only playable files.
  int malformed = 0;
  for (const auto& e : fs::directory_iterator(MORROWGAST_SOURCE_DIR "/fuzz/corpus/sound_ogg")) {
    const std::string stem = e.path().stem().string();
    SCOPED_TRACE(stem);
    // Loading takes a bare name and builds the path itself, so the file has to be copied into this
    // test's sounds folder.
    fs::copy_file(e.path(), sound(stem + ".ogg"));
    testing_support::LogCapture log;
    const auto id = audio::audiofile_load(stem);
    if (stem.rfind("valid-", 0) == 0 || stem.rfind("decodes-", 0) == 0) {
      ASSERT_TRUE(id);
      audio::audiofile_play(id);
      std::vector<std::int16_t> out(2 * 4096);
      // Four calls ask for 16,384 frames in all. The samples are not compared: for damaged audio
      // the point is that decoding returns.
      for (int i = 0; i < 4; ++i) sound_table().mix(out.data(), 4096);
      audio::audiofile_stop_one(id);
      continue;
    }
    ++malformed;
    EXPECT_EQ(id, std::nullopt);
    EXPECT_TRUE(log.contains(
        "SYSTEM", "audiofile: file " + sound(stem + ".ogg").string() + " could not be decoded"));
  }
  EXPECT_GE(malformed, 6);
}

// The same name loaded twice gives two ids. Ids count up from 1, so the newest one equals count().
TEST_F(AudiofileTest, EachLoadIsNewSlot) {
  audio_test::write_wav(sound("step.wav"), audio_test::ramp(10));
  const auto first = audio::audiofile_load("step");
  const auto second = audio::audiofile_load("step");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(*second, sound_table().count());
}

TEST_F(AudiofileTest, PlayLoopStopTakeOnlyIds) {
  audio_test::write_wav(sound("a.wav"), audio_test::ramp(10));
  const auto a = audio::audiofile_load("a");
  const auto b = audio::audiofile_load("a");
  ASSERT_TRUE(a && b);
  // No id, 0 and -1 are all ignored by play, loop and forceplay. The state check after the loop
  // shows that they did not fall back on a loaded sound.
  for (std::optional<int> none :
       {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-1}}) {
    audio::audiofile_play(none);
    audio::audiofile_loop(none);
    audio::audiofile_forceplay(none);
  }
  EXPECT_EQ(sound_table().state(*a), audio::stopped);

  audio::audiofile_play(a);
  audio::audiofile_loop(b);
  EXPECT_EQ(sound_table().state(*a), audio::playing_once);
  EXPECT_EQ(sound_table().state(*b), audio::looping);
  audio::audiofile_stop(b);
  EXPECT_EQ(sound_table().state(*b), audio::stopped);
  EXPECT_EQ(sound_table().state(*a), audio::playing_once);
  audio::audiofile_loop(b);
  // Without an id, stop applies to every sound; with one, as above, it leaves the others playing.
  audio::audiofile_stop();
  EXPECT_EQ(sound_table().state(*a), audio::stopped);
  EXPECT_EQ(sound_table().state(*b), audio::stopped);
}

TEST_F(AudiofileTest, StoppingNoSoundRaisesFixedText) {
  try {
    // Unlike play and loop, which ignore an empty id, this call throws, and the text of the
    // exception is part of what is checked.
    audio::audiofile_stop_one(std::nullopt);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "audiofile-stop-one: not a sound id");
  }
  EXPECT_NO_THROW(audio::audiofile_stop_one(99999));  // an integer naming no sound is ignored
}

TEST(Audioaux, FixedAnswersOnThisPlatform) {
  // Volumes are set first to show that the getters answer 0.0 whatever was set.
  audio::audiofile_setvolume(0.5);
  audio::audioaux_setvolume(0.5);
  EXPECT_FALSE(audio::audioaux_headphonepresent());
  EXPECT_EQ(audio::audioaux_getvolume(), 0.0);
  EXPECT_EQ(audio::audiofile_getvolume(), 0.0);
}

}  // namespace

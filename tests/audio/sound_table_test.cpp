/*
 * Follows sounds through SoundTable from a file on disk to the mixed samples. A test writes WAV or
 * Ogg files to a temporary folder, loads them for ids, starts them and calls the mixer itself, so
 * playback advances by exactly the frames asked for. The last test instead mixes on a second
 * thread while sounds are loaded and started. Each test has its own table, so its ids start at 1
 * and can be written as plain numbers.
 */
#include "audio/sound_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "fixtures.h"
#include "support/temp_dir.h"

namespace {

using audio::SoundTable;
using audio_test::mix;
using audio_test::ramp;
using audio_test::WavFormat;
using audio_test::write_ogg;
using audio_test::write_wav;
using Samples = std::vector<std::int16_t>;

class SoundTableTest : public ::testing::Test {
 protected:
  // Writes the file and returns its path in the form that load takes.
  std::string wav(const std::string& name, const Samples& samples, WavFormat format = {}) {
    const auto path = dir.path() / name;
    write_wav(path, samples, format);
    return path.string();
  }
  testing_support::TempDir dir;
  // Declared after dir, so it is destroyed first, while the folder of its sounds still exists.
  SoundTable table;
};

// A mono sample goes to both channels; stereo samples stay in order. Both sounds end inside the
// four frames asked for: the rest is zero, and the state is already stopped when the call returns.
TEST_F(SoundTableTest, MonoDuplicatesAndStereoInterleaves) {
  struct Row {
    const char* name;
    int channels;
    Samples samples;
    Samples expected;  // four frames
  };
  const Row rows[] = {
      {"mono", 1, {1, 2, 3}, {1, 1, 2, 2, 3, 3, 0, 0}},
      {"stereo", 2, {1, -2, 3, -4}, {1, -2, 3, -4, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto id =
        table.load(wav(std::string(row.name) + ".wav", row.samples, {.channels = row.channels}));
    ASSERT_GT(id, 0);
    table.play(id);
    EXPECT_EQ(mix(table, 4), row.expected);
    EXPECT_EQ(table.state(id), audio::stopped);
  }
}

// The sum keeps its low 16 bits: 30000 + 30000 = 60000, which reads as 60000 - 65536 = -5536. The
// second frame, 100 - 32768 = -32668, fits and is unchanged.
TEST_F(SoundTableTest, SumWrapsAroundWithoutClipping) {
  const auto a = table.load(wav("a.wav", {30000, 100}));
  const auto b = table.load(wav("b.wav", {30000, -32768}));
  table.play(a);
  table.play(b);
  EXPECT_EQ(mix(table, 2), (Samples{-5536, -5536, -32668, -32668}));
}

// A refused load returns 0 and must not use up an id: count() is checked after every row.
TEST_F(SoundTableTest, RefusedFilesLeaveNoSlot) {
  ASSERT_TRUE(write_ogg(dir.path() / "fast.ogg", ramp(2000), {.rate = 48000}));
  // The text is longer than a plain 44-byte WAV header, so the file is not refused merely for
  // being short.
  std::ofstream(dir.path() / "plain.wav") << "no RIFF header here, just text of some length....";
  struct Row {
    const char* what;
    std::string path;
  };
  const Row rows[] = {
      {"22,050 Hz WAV", wav("slow.wav", ramp(100), {.rate = 22050})},
      {"8-bit WAV", wav("coarse.wav", ramp(100), {.bits = 8})},
      {"48,000 Hz Ogg Vorbis", (dir.path() / "fast.ogg").string()},
      {"not a RIFF file", (dir.path() / "plain.wav").string()},
      {"missing file", (dir.path() / "absent.wav").string()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(table.load(row.path), 0);
    EXPECT_EQ(table.count(), 0);
  }
  EXPECT_EQ(table.load(wav("good.wav", ramp(10))), 1);  // the place is reused
}

// All four headers carry the same five samples and must play alike. The sixth frame has to be
// silent: with extra chunks, the bytes after the data are not zero and would be heard if the
// reader ran on into them.
TEST_F(SoundTableTest, WavChunksAreWalked) {
  struct Row {
    const char* what;
    WavFormat format;
  };
  const Row rows[] = {
      {"plain 44-byte header", {}},
      {"chunks around fmt and data", {.extra_chunks = true}},
      {"data size past the end of the file", {.open_ended = true}},
      {"data size 0: samples run to the end of the file", {.unfinished = true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto id = table.load(wav(std::string(row.what) + ".wav", ramp(5), row.format));
    ASSERT_GT(id, 0);
    table.play(id);
    EXPECT_EQ(mix(table, 6), (Samples{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0}));
  }
}

TEST_F(SoundTableTest, LastCharacterOfPathChoosesReader) {
  // Same contents under the other reader's ending must be refused.
  ASSERT_TRUE(write_ogg(dir.path() / "tone.ogg", ramp(3000, 1000)));
  // Ogg data under a .wav name; the copy made below is the reverse.
  std::filesystem::copy_file(dir.path() / "tone.ogg", dir.path() / "tone-as.wav");
  wav("wave.wav", ramp(10));
  std::filesystem::copy_file(dir.path() / "wave.wav", dir.path() / "wave-as.ogg");
  struct Row {
    const char* file;
    bool loads;
  };
  const Row rows[] = {
      {"tone.ogg", true}, {"tone-as.wav", false}, {"wave.wav", true}, {"wave-as.ogg", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // load gives a positive id or 0, so the comparison turns it into whether the file loaded.
    EXPECT_EQ(table.load((dir.path() / row.file).string()) > 0, row.loads);
  }
}

TEST_F(SoundTableTest, OggVorbisPlaysItsLengthThenStops) {
  // 6,000 samples of value 8000, which in stereo make 3,000 frames.
  ASSERT_TRUE(write_ogg(dir.path() / "tone.ogg", Samples(6000, 8000), {.channels = 2}));
  const auto id = table.load((dir.path() / "tone.ogg").string());
  ASSERT_GT(id, 0);
  table.play(id);
  // Asks for 1,000 frames more than the sound has, so its end falls inside this one buffer.
  const Samples out = mix(table, 4000);
  // A lossy codec: the level is near the source, and the sound ends after 3,000 frames.
  EXPECT_NEAR(out[2 * 1500], 8000, 800);
  EXPECT_NEAR(out[2 * 1500 + 1], 8000, 800);
  // Frame 3,500 lies past the end and must be exactly zero, not just near it.
  EXPECT_EQ(out[2 * 3500], 0);
  EXPECT_EQ(table.state(id), audio::stopped);
}

TEST_F(SoundTableTest, PlayRestartsFromFirstSample) {
  const auto id = table.load(wav("r.wav", ramp(6)));
  table.play(id);
  // Moves three frames in, so a play that merely carried on would give 4 next, not 1.
  mix(table, 3);
  table.play(id);  // while playing
  EXPECT_EQ(mix(table, 2), (Samples{1, 1, 2, 2}));
  mix(table, 10);  // played to the end: the file is closed
  ASSERT_EQ(table.state(id), audio::stopped);
  table.play(id);  // reopened
  EXPECT_EQ(mix(table, 2), (Samples{1, 1, 2, 2}));
}

// The levels 10 and 1 tell the sounds apart in the sum: 11 means both play, 1 means only the loop
// is left.
TEST_F(SoundTableTest, StopOneLeavesOthersStopAllSilences) {
  const auto a = table.load(wav("a.wav", Samples(50, 10)));
  const auto b = table.load(wav("b.wav", Samples(50, 1)));
  table.play(a);
  table.loop(b);
  EXPECT_EQ(mix(table, 1), (Samples{11, 11}));
  table.stop_one(a);
  EXPECT_EQ(mix(table, 1), (Samples{1, 1}));
  // Started again so that stop_all has both a single play and a loop to silence.
  table.play(a);
  table.stop_all();
  EXPECT_EQ(mix(table, 2), (Samples{0, 0, 0, 0}));
  // Ids that name no sound are ignored.
  for (int id : {0, -1, 3, 1000}) {
    // Two sounds are loaded, so 3 is the first id past the end; 0, -1 and 1000 are outside the
    // range too.
    table.play(id);
    table.loop(id);
    table.stop_one(id);
  }
  EXPECT_EQ(mix(table, 1), (Samples{0, 0}));
}

TEST_F(SoundTableTest, SilentWhenNothingPlays) {
  EXPECT_EQ(mix(table, 3), Samples(6, 0));
  // Loading alone must not start a sound.
  table.load(wav("idle.wav", ramp(10)));  // loaded, stopped
  EXPECT_EQ(mix(table, 3), Samples(6, 0));
}

TEST_F(SoundTableTest, LoopContinuesAcrossEndWithoutGap) {
  // Longer than one refill block, so block and loop boundaries both fall inside buffers.
  const int n = 5003;
  const auto id = table.load(wav("loop.wav", ramp(n)));
  table.loop(id);
  Samples left;
  for (int i = 0; i < 12; ++i) {
    // Twelve buffers make 12,288 frames, so the 5,003-frame loop passes its end twice, each time
    // in the middle of a buffer.
    const Samples buffer = mix(table, 1024);
    for (std::size_t k = 0; k < 1024; ++k) {
      ASSERT_EQ(buffer[2 * k], buffer[2 * k + 1]);
      left.push_back(buffer[2 * k]);
    }
  }
  // Frame 5,002 must hold 5003 and frame 5,003 must hold 1 again. A dropped or repeated frame
  // would shift all that follow, and the assertion stops at the first mismatch.
  for (std::size_t k = 0; k < left.size(); ++k)
    ASSERT_EQ(left[k], static_cast<std::int16_t>(k % n + 1)) << "frame " << k;
  EXPECT_EQ(table.state(id), audio::looping);
}

TEST_F(SoundTableTest, LoopOfLessThanOneFrameStops) {
  // A stereo file whose data ends inside its first frame gives nothing to play on a loop pass;
  // the mixer must stop it rather than reopen it forever.  A trailing half frame is dropped.
  struct Row {
    const char* what;
    Samples samples;
    Samples expected;  // three frames
    int state;
  };
  // Three samples make one whole frame (1, 2) and half of another. The half is left out, so the
  // loop repeats 1, 2.
  const Row rows[] = {
      {"one sample", {7}, {0, 0, 0, 0, 0, 0}, audio::stopped},
      {"three samples", {1, 2, 3}, {1, 2, 1, 2, 1, 2}, audio::looping},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto id = table.load(wav(std::string(row.what) + ".wav", row.samples, {.channels = 2}));
    ASSERT_GT(id, 0);
    table.loop(id);
    EXPECT_EQ(mix(table, 3), row.expected);
    EXPECT_EQ(table.state(id), row.state);
    // A row that is still looping would otherwise be added into the mix of a row after it.
    table.stop_one(id);
  }
}

// The same path is loaded twice, so the loop and the single play have separate ids, 1 and 2, and
// separate states.
TEST_F(SoundTableTest, VanishedFileStopsLoopAndFailsPlay) {
  const auto path = wav("gone.wav", ramp(4));
  const auto looped = table.load(path);
  const auto played = table.load(path);
  table.loop(looped);
  table.play(played);
  // Removed only after both were started: on POSIX systems a file already open stays readable, so
  // the first pass plays in full. Both give the same ramp, hence the sums 2, 4, 6, 8.
  std::filesystem::remove(path);
  // Both reach their end: the loop cannot reopen and stops, the other ends as usual.
  EXPECT_EQ(mix(table, 6), (Samples{2, 2, 4, 4, 6, 6, 8, 8, 0, 0, 0, 0}));
  EXPECT_EQ(table.state(looped), audio::stopped);
  testing::internal::CaptureStderr();
  // The sound has ended, so playing it again needs the file, which is gone. The failure is
  // reported on standard error and the state stays stopped.
  table.play(played);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tried Starting audio file with id 2 playing\n, but failed.");
  EXPECT_EQ(table.state(played), audio::stopped);
}

// Loads and state changes are made here while another thread keeps mixing. What is mixed is not
// compared; the test asks that ids stay in sequence and that everything finishes.
TEST_F(SoundTableTest, LoadsAndPlaysWhileMixerRuns) {
  const auto path = wav("busy.wav", ramp(3000));
  ASSERT_TRUE(write_ogg(dir.path() / "busy.ogg", ramp(3000)));
  std::atomic<bool> stop{false};
  std::thread mixer([&] {
    Samples out(2 * 1024);
    while (!stop) table.mix(out.data(), 1024);
  });
  // A fixed seed, so every run makes the same choices; only the timing against the mixer thread
  // varies.
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    // Every third load, starting with the first, is the Ogg file, so both readers are used while
    // mixing goes on.
    const auto id = table.load(i % 3 ? path : (dir.path() / "busy.ogg").string());
    ASSERT_EQ(id, i + 1);
    // Picks an id from 1 to the newest, so the call always names a loaded sound, which may be
    // playing at that moment.
    const int other = 1 + static_cast<int>(random() % static_cast<unsigned>(id));
    switch (random() % 4) {
      case 0:
        table.play(other);
        break;
      case 1:
        table.loop(other);
        break;
      case 2:
        table.stop_one(other);
        break;
      default:
        table.play(id);
        break;
    }
  }
  table.stop_all();
  // Set before the join, as the mixer loop ends only when it sees this flag. The join comes before
  // table and the flag go out of use.
  stop = true;
  mixer.join();
  EXPECT_EQ(table.count(), 60);
}

}  // namespace

// The real output stream through PortAudio on ALSA, with the harness's file device.
#include "audio/stream.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "audio/audiofile.h"
#include "audio/devices.h"
#include "audio/rtaudio.h"
#include "fixtures.h"
#include "support/alsa_harness.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace {

using namespace std::chrono_literals;
using Samples = std::vector<std::int16_t>;

// Tears the stream down before the harness (declared first, destroyed last) goes away.
class StreamTest : public ::testing::Test {
 protected:
  explicit StreamTest(testing_support::AlsaHarness::Options options = {})
      : alsa(std::move(options)) {}
  void SetUp() override {
    std::filesystem::create_directory(alsa.dir() / "sounds");
    audio::audiofile_set_appdirectory(alsa.dir().string());
  }
  void TearDown() override {
    audio::audiofile_stop_all();
    audio::audio_terminate();
    audio::pa_odev_set(-1);
    audio::audiofile_set_appdirectory(std::nullopt);
  }
  testing_support::AlsaHarness alsa;
};

// Index of the first non-silent frame at or after from, or npos.
std::size_t first_sound(const Samples& capture, std::size_t from = 0) {
  for (std::size_t f = from; 2 * f + 1 < capture.size(); ++f)
    if (capture[2 * f] != 0 || capture[2 * f + 1] != 0) return f;
  return std::string::npos;
}

TEST_F(StreamTest, PlayedSoundReachesCaptureSampleForSample) {
  Samples stereo;  // left rises, right falls: order and channel errors both show
  for (int i = 0; i < 3000; ++i) {
    stereo.push_back(static_cast<std::int16_t>(1 + i));
    stereo.push_back(static_cast<std::int16_t>(-1 - 7 * i));
  }
  audio_test::write_wav(alsa.dir() / "sounds" / "blip.wav", stereo, {.channels = 2});

  ASSERT_EQ(audio::audiofile_native_init(), 0);
  EXPECT_GE(audio::audiofile_stream_device(), 0);
  const auto id = audio::audiofile_load("blip");
  ASSERT_TRUE(id);
  ASSERT_TRUE(alsa.wait_for_bytes(4 * 1024));  // the stream runs: silence flows
  audio::audiofile_play(id);

  std::size_t start = std::string::npos;
  Samples capture;
  testing_support::wait_until([&] {
    capture = alsa.captured<std::int16_t>();
    start = first_sound(capture);
    return start != std::string::npos && capture.size() >= 2 * (start + 3000 + 64);
  });
  ASSERT_NE(start, std::string::npos) << "nothing audible captured";
  ASSERT_GE(capture.size(), 2 * (start + 3000 + 64));
  const Samples played(capture.begin() + static_cast<long>(2 * start),
                       capture.begin() + static_cast<long>(2 * (start + 3000)));
  EXPECT_EQ(played, stereo);
  EXPECT_EQ(first_sound(capture, start + 3000), std::string::npos) << "sound after the end";
}

// The program opens the output in the background after its first frame: what was played
// before is heard whole once the stream runs, and the next call waits for the opening.
TEST_F(StreamTest, ABackgroundOpeningPlaysWhatWasStartedBefore) {
  Samples stereo;
  for (int i = 0; i < 2000; ++i) {
    stereo.push_back(static_cast<std::int16_t>(100 + i));
    stereo.push_back(static_cast<std::int16_t>(-100 - i));
  }
  audio_test::write_wav(alsa.dir() / "sounds" / "early.wav", stereo, {.channels = 2});
  const auto id = audio::audiofile_load("early");
  ASSERT_TRUE(id);
  audio::audiofile_play(id);
  audio::audiofile_native_init_in_background();
  EXPECT_GE(audio::audiofile_stream_device(), 0);  // waited for the opening
  audio::audiofile_native_init_in_background();    // already running: nothing to do
  EXPECT_GE(audio::audiofile_stream_device(), 0);

  std::size_t start = std::string::npos;
  Samples capture;
  testing_support::wait_until([&] {
    capture = alsa.captured<std::int16_t>();
    start = first_sound(capture);
    return start != std::string::npos && capture.size() >= 2 * (start + 2000);
  });
  ASSERT_NE(start, std::string::npos) << "nothing audible captured";
  ASSERT_GE(capture.size(), 2 * (start + 2000));
  EXPECT_EQ(Samples(capture.begin() + static_cast<long>(2 * start),
                    capture.begin() + static_cast<long>(2 * (start + 2000))),
            stereo);
}

TEST_F(StreamTest, MissingSoundLogsAndStaysSilent) {
  ASSERT_EQ(audio::audiofile_native_init(), 0);
  testing_support::LogCapture log;
  const auto id = audio::audiofile_load("absent");
  EXPECT_EQ(id, std::nullopt);
  EXPECT_TRUE(log.contains(
      "SYSTEM",
      "audiofile: file " + (alsa.dir() / "sounds" / "absent.ogg").string() + " not found"));
  audio::audiofile_play(id);
  ASSERT_TRUE(alsa.wait_for_bytes(16 * 1024));
  EXPECT_EQ(first_sound(alsa.captured<std::int16_t>()), std::string::npos);
}

TEST_F(StreamTest, TerminateLetsQueriesInitialiseAgain) {
  ASSERT_EQ(audio::audiofile_native_init(), 0);
  EXPECT_EQ(audio::pa_needs_init, 0);
  audio::audio_terminate();
  EXPECT_EQ(audio::pa_needs_init, 1);
  EXPECT_EQ(audio::audiofile_stream_device(), -1);
  EXPECT_GT(audio::pa_devcount(), 0);  // re-initialised, not a dead library
  EXPECT_EQ(audio::pa_needs_init, 0);
  EXPECT_EQ(audio::audiofile_native_init(), 0);
}

TEST_F(StreamTest, SelectedDeviceOpensOrCountsAsNone) {
  const auto outputs = audio::pa_devlist_outputs();
  const auto sink = std::find_if(outputs.begin(), outputs.end(),
                                 [](const auto& e) { return e.name == "morrowgast_sink"; });
  ASSERT_NE(sink, outputs.end());
  audio::pa_odev_set(sink->index);
  ASSERT_EQ(audio::audiofile_native_init(), 0);
  EXPECT_EQ(audio::audiofile_stream_device(), sink->index);
  EXPECT_TRUE(alsa.wait_for_bytes(4 * 1024));
  audio::audio_terminate();

  audio::pa_odev_set(4242);  // an index PortAudio does not know
  EXPECT_EQ(audio::audiofile_native_init(), -1);
  EXPECT_EQ(audio::pa_needs_init, 1);
}

TEST_F(StreamTest, DeviceListShowsConfiguredPcms) {
  const auto all = audio::pa_devlist();
  ASSERT_EQ(static_cast<int>(all.size()), audio::pa_devcount());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].index, static_cast<int>(i));
    names.push_back(all[i].name);
  }
  EXPECT_THAT(names,
              testing::UnorderedElementsAre("default", "morrowgast_sink", "morrowgast_source"));
  for (const char* name : {"default", "morrowgast_sink"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(audio::pa_dev_exists_p(name));
    EXPECT_TRUE(audio::pa_odev_exists_p(name));
  }
  EXPECT_TRUE(audio::pa_idev_exists_p("morrowgast_source"));
  EXPECT_FALSE(audio::pa_dev_exists_p("hw:7"));
  EXPECT_EQ(audio::pa_devinfo_name(static_cast<int>(all.size())), std::nullopt);
  EXPECT_EQ(audio::pa_devinfo_outputs(-3), std::nullopt);
}

class UnopenableStreamTest : public StreamTest {
 protected:
  UnopenableStreamTest() : StreamTest({.pcm_config = "pcm.!default { type hw card 42 }\n"}) {}
};

TEST_F(UnopenableStreamTest, InitFailsAndProgramStaysSilent) {
  audio_test::write_wav(alsa.dir() / "sounds" / "blip.wav", audio_test::ramp(100));
  EXPECT_EQ(audio::audiofile_native_init(), -1);
  EXPECT_EQ(audio::pa_needs_init, 1);
  EXPECT_EQ(audio::audiofile_stream_device(), -1);
  audio::audiofile_init();  // the game's call: no result, no crash
  const auto id = audio::audiofile_load("blip");
  ASSERT_TRUE(id);
  audio::audiofile_play(id);
  audio::audiofile_stop_one(id);
  EXPECT_TRUE(audio::pa_devlist_outputs().empty());
  EXPECT_EQ(alsa.captured_bytes(), 0u);
}

class NoSoundDeviceTest : public StreamTest {
 protected:
  NoSoundDeviceTest() : StreamTest({.pcm_config = "# no PCM at all\n"}) {}
};

TEST_F(NoSoundDeviceTest, ProgramRunsSilentlyWithOneLogLine) {
  testing_support::LogCapture log;
  audio_test::write_wav(alsa.dir() / "sounds" / "blip.wav", audio_test::ramp(100));
  EXPECT_EQ(audio::audiofile_native_init(), -1);
  audio::audiofile_init();
  EXPECT_EQ(audio::pa_needs_init, 1);
  const auto id = audio::audiofile_load("blip");
  ASSERT_TRUE(id);
  audio::audiofile_play(id);
  EXPECT_EQ(audio::pa_devcount(), 0);
  EXPECT_TRUE(audio::pa_devlist_outputs().empty());
  audio::rtaudio_start(44100, 0.0);
  audio::rtaudio_stop();
  // One line for the whole process (no other test of this binary lacks a device).
  int said = 0;
  for (const auto& line : log.lines())
    said += line.message == "audio: no sound device; the program runs silently";
  EXPECT_EQ(said, 1);
  EXPECT_EQ(alsa.captured_bytes(), 0u);
}

int lines_with(const testing_support::LogCapture& log, const std::string& part) {
  int n = 0;
  for (const auto& l : log.lines()) n += l.message.find(part) != std::string::npos;
  return n;
}

// The default PCM writes into a pipe that the test reads as a speaker would, then closes: the
// device fails under the running stream.  One line says so; the sound table plays on (silently)
// and the program's end closes the dead stream without a word more.
class FailingDeviceTest : public ::testing::Test {
 protected:
  FailingDeviceTest()
      : alsa({.pcm_config = "pcm.!default { type file slave.pcm \"null\" file \"@DIR@/speaker\" "
                            "format \"raw\" }\npcm.null { type null }\n"}) {}
  testing_support::AlsaHarness alsa;
};

TEST_F(FailingDeviceTest, AFailureDuringPlayIsLoggedOnceAndPlayGoesOn) {
  const auto speaker_path = alsa.dir() / "speaker";
  ASSERT_EQ(mkfifo(speaker_path.c_str(), 0600), 0);
  const int speaker = open(speaker_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(speaker, 0);
  std::filesystem::create_directory(alsa.dir() / "sounds");
  audio::audiofile_set_appdirectory(alsa.dir().string());
  audio_test::write_wav(alsa.dir() / "sounds" / "hum.wav", audio_test::ramp(20000));
  testing_support::LogCapture log;
  ASSERT_EQ(audio::audiofile_native_init(), 0);
  const auto id = audio::audiofile_load("hum");
  ASSERT_TRUE(id);
  audio::audiofile_loop(id);
  std::size_t heard = 0;
  char buf[4096];
  testing_support::wait_until([&] {
    for (ssize_t n; (n = read(speaker, buf, sizeof buf)) > 0;) heard += static_cast<std::size_t>(n);
    return heard >= 32 * 1024;
  });
  EXPECT_GE(heard, 32u * 1024);
  close(speaker);
  const std::string said =
      "audio: the sound output failed while playing; the program plays on "
      "silently";
  testing_support::wait_until([&] { return lines_with(log, said) > 0; });
  EXPECT_EQ(lines_with(log, said), 1);
  audio::audiofile_play(id);  // the game goes on playing, unheard
  audio::audiofile_stop_all();
  audio::audio_terminate();
  EXPECT_EQ(lines_with(log, said), 1);
  audio::audiofile_set_appdirectory(std::nullopt);
}

// ALSA reads its configuration files to their end: one that is a device (never ending) or a pipe
// is named, and ALSA is never asked -- the opening neither hangs nor grows.
TEST(SoundConfiguration, AConfigurationThatIsNotAFileLeavesTheProgramSilent) {
  testing_support::TempDir dir;
  const auto pipe = dir.path() / "asound.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& config : {std::string("/dev/zero"), pipe.string(), dir.path().string()}) {
    SCOPED_TRACE(config);
    testing_support::AlsaHarness alsa;  // restores ALSA_CONFIG_PATH when it goes
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    testing_support::LogCapture log;
    EXPECT_EQ(audio::audiofile_native_init(), -1);
    EXPECT_EQ(audio::pa_devcount(), 0);
    EXPECT_EQ(lines_with(log, "audio: the sound configuration " + config +
                                  " is not a file; the program runs silently"),
              1);
  }
}

// An opening that never finishes (the PCM's pipe has no reader) holds the program's end for
// 1 s at most; then it is abandoned, said once, and PortAudio is left to that thread: every
// later call answers as without a device.  (In a child process: the abandoned state lasts.)
// The end comes once the opening is stuck in its open of the pipe; what the end may be held
// to is the time it sleeps (its wait), as load stretches the rest.
TEST(StreamDeathTest, AnOpeningThatNeverFinishesIsAbandonedAtTheEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::AlsaHarness alsa(
            {.pcm_config = "pcm.!default { type file slave.pcm \"null\" file \"@DIR@/nobody\" "
                           "format \"raw\" }\npcm.null { type null }\n"});
        const auto nobody = alsa.dir() / "nobody";
        mkfifo(nobody.c_str(), 0600);
        testing_support::LogCapture log;
        audio::audiofile_native_init_in_background();
        const bool stuck = testing_support::wait_until(
            [&] { return testing_support::blocked_opening(getpid(), nobody); });
        const auto start = testing_support::this_thread_clock();
        audio::audio_terminate();
        const auto end = testing_support::this_thread_clock();
        audio::audio_terminate();
        const double slept = start && end ? testing_support::slept_seconds(*start, *end) : 1.0;
        const bool ok =
            stuck && slept < 1.5 && slept > 0.9 &&
            lines_with(log,
                       "audio: the sound output did not finish opening within 1 s; it was "
                       "abandoned") == 1 &&
            audio::audiofile_native_init() == -1 && audio::pa_devcount() == 0 &&
            audio::audiofile_stream_device() == -1;
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace

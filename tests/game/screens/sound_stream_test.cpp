// The sound layer through the real audio subsystem: the game's own sound files (as the build
// makes them beside the program) played by a Game on the real sound seam, through PortAudio on
// the test harness's ALSA file device, and the captured samples compared with the files.
//
// MORROWGAST_LISTEN=<folder> also renders a minute of play into <folder>/listen.wav and checks
// its levels and spectrum with sox (`sox listen.wav -n stat -freq`); without it that test is
// skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "audio/audiofile.h"
#include "audio/stream.h"
#include "game/board/splash.h"
#include "game/combat/projectiles.h"
#include "game/flow/new_game.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/platform/real_seams.h"
#include "game/screens/sound.h"
#include "support/alsa_harness.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace game_testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Samples = std::vector<std::int16_t>;

// The build's sounds folder, beside the program.
fs::path sounds_dir() {
  return fs::path(MORROWGAST_PATH).parent_path() / "sounds";
}

// The samples of a 16-bit WAV file as interleaved stereo (a mono file doubled, as the mixer
// plays it).
Samples read_wav_as_stereo(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return {};
  const int channels = static_cast<unsigned char>(bytes[22]);
  Samples out;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
    out.push_back(s);
    if (channels == 1) out.push_back(s);
  }
  return out;
}

std::size_t first_sound_frame(const Samples& s, std::size_t from = 0) {
  for (std::size_t f = from; 2 * f + 1 < s.size(); ++f)
    if (s[2 * f] != 0 || s[2 * f + 1] != 0) return f;
  return std::string::npos;
}

// Adds a sound starting at frame `at`, wrapping round like the mixer's 16-bit sum.
void mix_in(Samples& into, const Samples& sound, std::size_t at) {
  for (std::size_t i = 0; i < sound.size() && 2 * at + i < into.size(); ++i)
    into[2 * at + i] = static_cast<std::int16_t>(into[2 * at + i] + sound[i]);
}

// The stream and the game: the harness first, the audio terminated before it goes.
class SoundStreamTest : public ::testing::Test {
 protected:
  explicit SoundStreamTest(double speed = 16.0)
      : alsa({.pcm_config = {}, .bytes_per_second = 44100.0 * 4 * speed}) {}
  void SetUp() override {
    if (!fs::exists(sounds_dir() / "altFootstep.wav")) GTEST_SKIP() << "no sounds in the build";
    game::ensure_engine_tables();
    audio::audiofile_set_appdirectory(sounds_dir().parent_path().string());
    ASSERT_EQ(audio::audiofile_native_init(), 0);
    game = std::make_unique<game::Game>(game::Seams{clock, rules, cosmetic, canvas, speaker},
                                        game::GameOptions{folder.path().string()});
    ASSERT_TRUE(alsa.wait_for_bytes(16 * 1024, 5s));  // the stream runs: silence flows
  }
  void TearDown() override {
    game.reset();
    audio::audiofile_stop_all();
    audio::audio_terminate();
    audio::audiofile_set_appdirectory(std::nullopt);
  }
  game::Game& g() { return *game; }
  // The capture once it holds at least `frames` frames.
  Samples capture_until(std::size_t frames, std::chrono::seconds timeout = 20s) {
    EXPECT_TRUE(alsa.wait_for_bytes(4 * frames, timeout));
    return alsa.captured<std::int16_t>();
  }

  testing_support::AlsaHarness alsa;
  testing_support::TempDir folder;
  game::FrameClock clock;
  game::SeededRng rules{1};
  game::SeededRng cosmetic{2};
  game::NullCanvas canvas;
  game::AudioSound speaker;
  std::unique_ptr<game::Game> game;
};

TEST_F(SoundStreamTest, ATurnsFootstepAndASpokenTauntReachTheSpeakerMixed) {
  g().sound.sound_state = game::SoundState::sound_only;  // no music: the capture is exact
  const Samples step = read_wav_as_stereo(sounds_dir() / "altFootstep.wav");
  const Samples taunt =
      read_wav_as_stereo(sounds_dir() / "Dialog_Session_2016_mixdown_Release_the_Brutes.wav");
  ASSERT_FALSE(step.empty());
  ASSERT_FALSE(taunt.empty());

  game::init_pool(g());  // splash lines glide
  const std::size_t start = alsa.captured<std::int16_t>().size() / 2;
  game::turn_plus(g());  // the footstep
  game::splash_now(g(), "RELEASE THE BRUTES!");
  game::do_game(g());  // the splash line starts, with its recording
  const std::size_t end = start + (std::max(step.size(), taunt.size()) / 2) + 44100;
  // Room for a late start: a stream starved on a loaded machine recovers a little later.
  const Samples capture = capture_until(end + 4 * 44100);
  ASSERT_GE(capture.size(), 2 * end);

  // Each sound starts at a mixing buffer's edge; find both and rebuild the capture from the
  // files: one of them starts at the first sound, the other where the rest first differs.
  const std::size_t first = first_sound_frame(capture, start);
  ASSERT_NE(first, std::string::npos) << "nothing audible captured";
  const auto rebuild = [&](const Samples& a, const Samples& b) -> std::optional<Samples> {
    const std::size_t a0 = first_sound_frame(a);
    if (a0 > first) return std::nullopt;
    Samples guess(capture.size(), 0);
    mix_in(guess, a, first - a0);
    Samples rest(capture.size());
    for (std::size_t i = 0; i < capture.size(); ++i)
      rest[i] = static_cast<std::int16_t>(capture[i] - guess[i]);
    const std::size_t r0 = first_sound_frame(rest, first);
    const std::size_t b0 = first_sound_frame(b);
    if (r0 == std::string::npos || b0 > r0) return std::nullopt;
    mix_in(guess, b, r0 - b0);
    return guess;
  };
  std::optional<Samples> expected = rebuild(step, taunt);
  if (!expected || *expected != capture) expected = rebuild(taunt, step);
  ASSERT_TRUE(expected);
  std::size_t mismatches = 0;
  for (std::size_t i = 2 * start; i < 2 * end; ++i)
    if ((*expected)[i] != capture[i]) ++mismatches;
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(SoundStreamTest, MissingSoundsLeaveTheGameSilentWithALogLinePerFile) {
  testing_support::TempDir empty;
  fs::create_directory(empty.path() / "sounds");
  audio::audiofile_set_appdirectory(empty.path().string());
  testing_support::LogCapture log;
  game.reset();
  game = std::make_unique<game::Game>(game::Seams{clock, rules, cosmetic, canvas, speaker},
                                      game::GameOptions{folder.path().string()});
  EXPECT_FALSE(g().sound.junk);
  EXPECT_FALSE(g().sound.music);
  int missing = 0;
  for (const auto& line : log.lines())
    if (line.type == "SYSTEM" && line.message.find("not found") != std::string::npos) ++missing;
  EXPECT_EQ(missing, 24);  // seven loads (the footstep twice) and seventeen recordings
  const std::size_t start = alsa.captured<std::int16_t>().size() / 2;
  game::game_init_procedure(g());  // music, the opening line
  game::turn_plus(g());
  for (int i = 0; i < 10; ++i) {
    clock.ms += 16.0;
    game::do_game(g());
  }
  const Samples capture = capture_until(start + 44100);
  EXPECT_EQ(first_sound_frame(capture, start), std::string::npos);
}

// Sox's "stat" figures of a WAV file, by name with single spaces ("RMS amplitude" ...).
std::map<std::string, double> sox_stat(const fs::path& wav) {
  std::map<std::string, double> out;
  const std::string command = "sox '" + wav.string() + "' -n stat 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    const std::string s(line);
    const auto colon = s.find(':');
    if (colon == std::string::npos) continue;
    std::string name;
    for (char c : s.substr(0, colon))
      if (c != ' ' || (!name.empty() && name.back() != ' ')) name += c;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    try {
      out[name] = std::stod(s.substr(colon + 1));
    } catch (const std::exception&) {
    }
  }
  pclose(p);
  return out;
}

// The power spectrum of the file's two channels summed, from sox's "stat -freq" (one line per
// frequency bin and analysis window), added up over the windows: bin frequency -> power.
std::map<double, double> sox_spectrum(const fs::path& wav) {
  std::map<double, double> out;
  const std::string command = "sox '" + wav.string() + "' -n remix 1,2 stat -freq 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  double f = 0, power = 0;
  char line[256];
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "%lf %lf", &f, &power) == 2) out[f] += power;
  pclose(p);
  return out;
}

// At the speed of a player's speaker, so that the game keeps pace with what is heard.
class ListenTest : public SoundStreamTest {
 protected:
  ListenTest() : SoundStreamTest(1.0) {}
};

TEST_F(ListenTest, AMinuteOfPlaySoundsAsItShould) {
  const char* listen = std::getenv("MORROWGAST_LISTEN");
  if (!listen) GTEST_SKIP() << "set MORROWGAST_LISTEN=<folder> to render a minute of play";
  // A game with music; then, in game time kept level with the sound: a footstep every 700 ms,
  // a bolt's zap every 9 s, the spawn schedule's taunts at 15 s and 40 s.
  const std::size_t start = alsa.captured<std::int16_t>().size() / 2;
  game::game_init_procedure(g());
  const double minute_ms = 60000.0;
  double next_step = 700.0, next_zap = 9000.0;
  bool taunt_1 = false, taunt_2 = false;
  while (g().now_ms < minute_ms) {
    // Keep the game no more than a frame ahead of what the speaker has played.
    const double played_ms =
        (static_cast<double>(alsa.captured_bytes() / 4) - static_cast<double>(start)) / 44.1;
    if (g().now_ms > played_ms) {
      std::this_thread::sleep_for(1ms);
      continue;
    }
    clock.ms += 16.0;
    game::do_game(g());
    if (g().now_ms >= next_step) {
      game::turn_plus(g());
      next_step += 700.0;
    }
    if (g().now_ms >= next_zap) {
      game::turn_plus(g(), g().sound.zap);
      next_zap += 9000.0;
    }
    if (!taunt_1 && g().now_ms >= 15000.0) {
      game::splash_now(g(), "RELEASE THE BRUTES!");
      taunt_1 = true;
    }
    if (!taunt_2 && g().now_ms >= 40000.0) {
      game::splash_now(g(), "SPECTRAL MAGES RISE!");
      taunt_2 = true;
    }
  }
  const Samples capture = capture_until(start + 60 * 44100);
  const Samples minute(capture.begin() + static_cast<long>(2 * start),
                       capture.begin() + static_cast<long>(2 * (start + 60 * 44100)));
  fs::create_directories(listen);
  const fs::path wav = fs::path(listen) / "listen.wav";
  testing_support::write_stereo_wav(wav, minute);
  auto stat = sox_stat(wav);
  ASSERT_TRUE(stat.count("RMS amplitude")) << "sox stat failed";
  const double rms = stat["RMS amplitude"];
  const double peak = stat["Maximum amplitude"];
  const double trough = stat["Minimum amplitude"];
  double total = 0, weighted = 0, low = 0, high = 0;
  for (const auto& [f, power] : sox_spectrum(wav)) {
    total += power;
    weighted += f * power;
    if (f < 1000.0) low += power;
    if (f >= 4000.0) high += power;
  }
  ASSERT_GT(total, 0.0);
  const double centroid = weighted / total;
  std::printf(
      "minute of play: RMS %.4f (%.1f dBFS), max %.4f, min %.4f; spectral centroid "
      "%.0f Hz, %.1f %% of the power below 1 kHz, %.2f %% above 4 kHz\n",
      rms, 20 * std::log10(rms), peak, trough, centroid, 100 * low / total, 100 * high / total);
  // Audible, with headroom: no sum wrapped round or reached full scale.
  EXPECT_GT(rms, 0.01);
  EXPECT_LT(rms, 0.25);
  EXPECT_LT(peak, 0.99);
  EXPECT_GT(trough, -0.99);
  // Mostly low and middle frequencies (the music's drone and pad, thuds, a low voice), and
  // little at the top (no clicks or hiss).
  EXPECT_LT(centroid, 1500.0);
  EXPECT_GT(low / total, 0.6);
  EXPECT_LT(high / total, 0.05);
}

}  // namespace
}  // namespace game_testing

// The game's sound files as the build leaves them in <build>/sounds: every name the game loads
// is there in a form the sound table reads (44,100 Hz 16-bit WAV with the canonical header, or
// Ogg Vorbis), peaks leave the mixer headroom, lengths suit their use, loops join at zero, and
// the generator makes the same bytes again from the same score.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_table.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

enum class Use { effect, music, speech };

struct Expected {
  const char* name;
  Use use;
  double min_seconds, max_seconds;
  bool loops;
};

// The names the game loads, what each is for, and how long it may last.
const Expected kSounds[] = {
    {"altFootstep", Use::effect, 0.03, 0.2, false},  // plays on almost every turn
    {"zap", Use::effect, 0.1, 0.25, false},          // as long as the bolt flies
    {"normalAttackLow", Use::effect, 0.1, 0.6, false},
    {"teleportsfx2", Use::effect, 0.3, 1.5, false},
    {"quietmgtheme", Use::music, 30.0, 90.0, true},
    {"deathloop", Use::music, 2.0, 10.0, true},
    {"Dialog_Session_2016_mixdown_Die_Foul_Wizard", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Your_Creations_Still_Walk", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Even_the_Dead_Hankor_for_Revenge", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Greet_Your_Former_Generals", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Indeed_they_are_yet_distended", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Let_Fly_Thy_Bone_Arrows", Use::speech, 0.8, 6.0, false},
    {"KVELM_AltArcher_NowPierceThyFormerMaster", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Lithoxoi_End_This_Execution", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Loose_those_sickening_amalgams", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Questions", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Release_the_Brutes", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Send_in_the_Stone_Magi", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Shall_He_Bleed_Like_All_Mortals", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_Spectral_Mages_Rise", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_The_Beasts_of_Tongues", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_These_Swollen_Beasts_Will_End_You", Use::speech, 0.8, 6.0, false},
    {"Dialog_Session_2016_mixdown_We_Tire_Of_this_Long_Execution", Use::speech, 0.8, 6.0, false},
};

// The highest peak each use may reach: the mixer sums without limiting and wraps round.
double peak_limit_db(Use use) {
  return use == Use::speech ? -9.0 : -12.0;
}

const fs::path kSoundDir = MORROWGAST_SOUNDS_DIR;

// The file the game would load: name.wav, else name.ogg.
std::optional<fs::path> sound_file(const std::string& name) {
  for (const char* ext : {".wav", ".ogg"}) {
    const fs::path p = kSoundDir / (name + ext);
    if (fs::exists(p)) return p;
  }
  return std::nullopt;
}

std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

struct Samples {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> data;  // interleaved
  double seconds() const {
    return channels && rate ? static_cast<double>(data.size()) / channels / rate : 0.0;
  }
  std::size_t frames() const { return data.size() / static_cast<std::size_t>(channels); }
  std::int16_t at(std::size_t frame, int channel) const {
    return data[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
  }
};

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::uint8_t> b(fs::exists(p) ? fs::file_size(p) : 0);
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return b;
}

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Files hold little-endian samples, as this machine does.
std::vector<std::int16_t> little_endian_samples(const std::uint8_t* p, std::size_t bytes) {
  static_assert(std::endian::native == std::endian::little);
  std::vector<std::int16_t> v(bytes / 2);
  std::memcpy(v.data(), p, v.size() * 2);
  return v;
}

// The highest absolute sample (a plain loop: the tests run unoptimised).
int peak_of(const std::vector<std::int16_t>& v) {
  int lo = 0, hi = 0;
  const std::int16_t* p = v.data();
  for (std::size_t i = 0, n = v.size(); i < n; ++i) {
    lo = p[i] < lo ? p[i] : lo;
    hi = p[i] > hi ? p[i] : hi;
  }
  return std::max(-lo, hi);
}

// The samples as the sound table reads them: a WAV file's from byte 44 on (its header is
// checked by its own test), an Ogg Vorbis file decoded by sox.  Decoded once per process.
const Samples& samples_of(const fs::path& file) {
  static std::map<fs::path, Samples> cache;
  auto [it, fresh] = cache.try_emplace(file);
  Samples& s = it->second;
  if (!fresh) return s;
  if (file.extension() == ".wav") {
    const auto b = bytes_of(file);
    if (b.size() < 44) return s;
    s.channels = static_cast<int>(le(b, 22, 2));
    s.rate = static_cast<int>(le(b, 24, 4));
    s.data = little_endian_samples(b.data() + 44, b.size() - 44);
  } else {
    const std::string info = std::string(MORROWGAST_SOX) + " --info ";
    s.channels = std::atoi(run(info + "-c " + quoted(file)).c_str());
    s.rate = std::atoi(run(info + "-r " + quoted(file)).c_str());
    testing_support::TempDir dir;
    const fs::path raw = dir.path() / "decoded.raw";
    const std::string command = std::string(MORROWGAST_SOX) + " " + quoted(file) +
                                " -t raw -e signed-integer -b 16 -L " + quoted(raw);
    if (std::system(command.c_str()) != 0) return s;
    const auto b = bytes_of(raw);
    s.data = little_endian_samples(b.data(), b.size());
  }
  return s;
}

double to_db(double sample) {
  return 20.0 * std::log10(std::max(sample, 1e-9) / 32768.0);
}

TEST(GameSounds, EveryNameTheGameLoadsIsThereOnce) {
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    const bool wav = fs::exists(kSoundDir / (std::string(e.name) + ".wav"));
    const bool ogg = fs::exists(kSoundDir / (std::string(e.name) + ".ogg"));
    EXPECT_TRUE(wav || ogg) << "missing";
    // Beside a WAV file of the same name an Ogg file is never played: a stale leftover.
    EXPECT_FALSE(wav && ogg) << "both .wav and .ogg";
  }
}

TEST(GameSounds, WavFilesHaveTheCanonicalHeader) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kSoundDir)) {
    if (entry.path().extension() != ".wav") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++seen;
    const auto b = bytes_of(entry.path());
    ASSERT_GE(b.size(), 46u);
    const std::string tags(b.begin(), b.begin() + 44);
    EXPECT_EQ(tags.substr(0, 4), "RIFF");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(tags.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);  // a plain PCM format block
    EXPECT_EQ(le(b, 20, 2), 1u);   // integer PCM
    const std::uint32_t channels = le(b, 22, 2);
    EXPECT_TRUE(channels == 1 || channels == 2) << channels;
    EXPECT_EQ(le(b, 24, 4), 44100u);
    EXPECT_EQ(le(b, 28, 4), 44100u * 2 * channels);
    EXPECT_EQ(le(b, 32, 2), 2 * channels);
    EXPECT_EQ(le(b, 34, 2), 16u);
    EXPECT_EQ(tags.substr(36, 4), "data");
    // The samples run from byte 44 to the end of the file, nothing after them.
    EXPECT_EQ(le(b, 40, 4), b.size() - 44);
    EXPECT_EQ((b.size() - 44) % (2 * channels), 0u);
  }
  EXPECT_GE(seen, 1);
}

TEST(GameSounds, AllAre44100HzWithRoomForTheMixer) {
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    const auto file = sound_file(e.name);
    ASSERT_TRUE(file);
    const Samples& s = samples_of(*file);
    EXPECT_EQ(s.rate, 44100);
    EXPECT_TRUE(s.channels == 1 || s.channels == 2) << s.channels;
    ASSERT_FALSE(s.data.empty());
    EXPECT_GE(s.seconds(), e.min_seconds);
    EXPECT_LE(s.seconds(), e.max_seconds);

    const int peak = peak_of(s.data);
    const double limit = peak_limit_db(e.use);
    EXPECT_LE(to_db(peak), limit);
    // Heard at all: no sound is more than 18 dB under its limit.
    EXPECT_GE(to_db(peak), limit - 18.0);
  }
}

TEST(GameSounds, LoopsJoinAtZeroAndOneShotsEndInSilence) {
  // A step of this size at the join is a click; the loops stay well below it.
  const int near_zero = 328;  // -40 dBFS
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    const auto file = sound_file(e.name);
    ASSERT_TRUE(file);
    const Samples& s = samples_of(*file);
    ASSERT_GT(s.frames(), 4u);
    const std::size_t last = s.frames() - 1;
    for (int c = 0; c < s.channels; ++c) {
      SCOPED_TRACE("channel " + std::to_string(c));
      EXPECT_LE(std::abs(s.at(last, c)), near_zero);
      if (e.loops) {
        EXPECT_LE(std::abs(s.at(0, c)), near_zero);
        EXPECT_LE(std::abs(s.at(last, c) - s.at(0, c)), near_zero);
      }
    }
    if (e.loops) {
      // Seamless: the music does not fall silent at the join.
      double energy = 0.0;
      const std::size_t tenth = static_cast<std::size_t>(s.rate) / 10;
      ASSERT_GT(s.frames(), tenth);
      for (std::size_t f = 0; f < tenth; ++f) energy += std::abs(s.at(f, 0));
      EXPECT_GT(energy / static_cast<double>(tenth), 32.0);
    }
  }
}

// The game's own reader (the sound table, with stb_vorbis for Ogg) plays what the files hold.
TEST(GameSounds, TheSoundTablePlaysEachAsDecoded) {
  audio::SoundTable table;
  const std::size_t most = 5 * 44100;  // the music's first five seconds are enough
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    const auto file = sound_file(e.name);
    ASSERT_TRUE(file);
    const Samples& s = samples_of(*file);
    const audio::SoundId id = table.load(file->string());
    ASSERT_GT(id, 0);
    if (e.loops) {
      table.loop(id);
    } else {
      table.play(id);
    }
    const std::size_t frames = std::min(s.frames(), most);
    std::vector<std::int16_t> out(2 * frames);
    table.mix(out.data(), frames);
    int worst = 0;  // Vorbis decoders may round a sample differently
    for (std::size_t f = 0; f < frames; ++f) {
      for (int c = 0; c < 2; ++c) {
        const int want = s.at(f, s.channels == 2 ? c : 0);
        worst = std::max(worst, std::abs(out[2 * f + static_cast<std::size_t>(c)] - want));
      }
    }
    EXPECT_LE(worst, file->extension() == ".ogg" ? 2 : 0);
    if (s.frames() <= most) {
      // Past the end a one-shot has stopped and a loop starts again from its first frame.
      std::vector<std::int16_t> after(2 * 64);
      table.mix(after.data(), 64);
      EXPECT_EQ(table.state(id), e.loops ? audio::looping : audio::stopped);
      for (std::size_t f = 0; f < 64; ++f) {
        EXPECT_EQ(after[2 * f], e.loops ? s.at(f, 0) : 0) << "frame " << f;
      }
    }
    table.stop_one(id);
  }
}

TEST(GameSounds, TheGeneratorMakesTheSameBytesAgain) {
  testing_support::TempDir dir;
  for (const char* name : {"zap", "normalAttackLow"}) {
    SCOPED_TRACE(name);
    const fs::path score =
        fs::path(MORROWGAST_SOURCE_DIR) / "assets/sounds" / (std::string(name) + ".score");
    const fs::path out = dir.path() / (std::string(name) + ".wav");
    const std::string command =
        std::string(MORROWGAST_SOUNDGEN) + " " + quoted(score) + " " + quoted(out);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(bytes_of(out), bytes_of(kSoundDir / (std::string(name) + ".wav")));
  }
}

}  // namespace

// The sound generator's score language and renderer: errors name the file and line, repeats
// and chords place their notes, and a loop takes back what rings past its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "score.h"
#include "synth.h"

namespace {

soundgen::Score parse(const std::string& text) {
  std::istringstream in(text);
  return soundgen::parse_score(in, "test.score");
}

const std::string kTone = "instrument tone\n  layer sine release 0.3\nend\n";
const std::string kHeader = "length 2\n" + kTone;

TEST(ScoreParser, ErrorsNameTheFileAndLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Most errors name the offending line, but a missing end or a score without tracks is found only
  // when the input runs out, so it names the last line. In the late note's row, the rest of 2
  // beats puts C4 at beat 2, exactly the end, which is already too late.
  const Case cases[] = {
      {"length 1\nvolume 3\n", "test.score:2: unknown directive: volume"},
      {"channels 3\n", "test.score:1: channels must be 1 or 2"},
      {"tempo fast\n", "test.score:1: not a number: fast"},
      {kHeader + "track tone\n  C4:1 C4\nend\n", "test.score:6: a note is pitch:beats, not: C4"},
      {kHeader + "track tone\n  H4:1\nend\n", "test.score:6: no pitch: H4"},
      {kHeader + "track tone\n  C4:1 }2\nend\n", "test.score:6: } without {"},
      {kHeader + "track horn\nend\n", "test.score:5: no such instrument: horn"},
      {kHeader + "track tone\n  C4:3\n", "test.score:6: missing end"},
      {kHeader + "track tone\n  r:2 C4:1\nend\n",
       "test.score:6: a note starts at or after the end (beat 2)"},
      {"length 1\ninstrument a\n  layer sine attack\nend\n", "test.score:3: attack takes 1 value"},
      {"length 1\ninstrument a\n  layer sine sustain 2\nend\n",
       "test.score:3: sustain must lie in 0..1: 2"},
      {"length 1\ninstrument a\nend\n", "test.score:3: instrument without layers"},
      {"length 1\n", "test.score:1: no tracks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse(c.text);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(ScoreParser, PlacesRepeatsChordsAndSharps) {
  // The group lasts 2 beats and plays three times, so A4 falls on beats 0, 2 and 4 and the chord
  // on 6. Rests and the bar add no notes. A # inside a pitch is a sharp, while the one after the
  // pan starts a comment.
  const soundgen::Score score = parse(std::string("length 8\ntempo 120\n") + kTone +
                                      "track tone gain -6 pan 0.5  # comment\n"
                                      "  { A4:1 r:1 }3 | C#4+E4:1.5@0.5\nend\n");
  EXPECT_DOUBLE_EQ(score.tempo, 120.0);
  ASSERT_EQ(score.tracks.size(), 1u);
  const auto& notes = score.tracks[0].notes;
  ASSERT_EQ(notes.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(notes[static_cast<std::size_t>(i)].beat, 2.0 * i);
    EXPECT_DOUBLE_EQ(notes[static_cast<std::size_t>(i)].hz.at(0), 440.0);
  }
  EXPECT_DOUBLE_EQ(notes[3].beat, 6.0);
  EXPECT_DOUBLE_EQ(notes[3].beats, 1.5);
  EXPECT_DOUBLE_EQ(notes[3].velocity, 0.5);
  // A chord is one note with several frequencies, in the order written. Against A4 at 440 Hz, C#4
  // is 8 semitones down, 440 * 2^(-8/12) = 277.18, and E4 is 5 down.
  ASSERT_EQ(notes[3].hz.size(), 2u);
  EXPECT_NEAR(notes[3].hz[0], 277.18, 0.01);
  EXPECT_NEAR(notes[3].hz[1], 329.63, 0.01);
  EXPECT_DOUBLE_EQ(score.tracks[0].gain_db, -6.0);
}

// A 2 s sound with one note at 1.5 s whose release rings on past the end.
std::string ringing_note(bool loop) {
  // The two scores differ in the loop line alone, so any difference between the renders comes from
  // the handling of the end.
  return std::string("length 2\nloop ") + (loop ? "yes" : "no") + "\npeak -12\n" + kTone +
         "track tone\n  r:1.5 A4:0.5\nend\n";
}

TEST(SynthRender, ALoopTakesBackWhatRingsPastItsEnd) {
  const soundgen::Sound once = soundgen::render(parse(ringing_note(false)));
  const soundgen::Sound loop = soundgen::render(parse(ringing_note(true)));
  // 2 s at 44,100 frames a second. The ringing tail lengthens neither sound: it is cut off in one
  // and folded back to the start in the other.
  ASSERT_EQ(once.frames(), 88200u);
  ASSERT_EQ(loop.frames(), 88200u);
  // Uses the frame number as the sample index, which holds for one channel only, and the range
  // must lie within the sound.
  auto peak_in = [](const soundgen::Sound& s, double from, double to) {
    int peak = 0;
    for (auto f = static_cast<std::size_t>(from * soundgen::kRate);
         f < static_cast<std::size_t>(to * soundgen::kRate); ++f) {
      peak = std::max(peak, std::abs(static_cast<int>(s.samples[f])));
    }
    return peak;
  };
  // Played once, the first 1.5 s are silent; looped, the release of the note is heard there.
  EXPECT_EQ(peak_in(once, 0.0, 1.4), 0);
  EXPECT_GT(peak_in(loop, 0.3, 0.5), 800);
  // The peak is the one asked for (-12 dBFS); the loop starts and ends near zero (-40 dBFS).
  EXPECT_NEAR(peak_in(loop, 0.0, 2.0), 32767 * std::pow(10.0, -12.0 / 20.0), 1.0);
  // 328 is 32767 / 100 rounded up, since -40 dB is a factor of 0.01.
  EXPECT_LE(std::abs(loop.samples.front()), 328);
  EXPECT_LE(std::abs(loop.samples.back()), 328);
  // One-shots fade to exactly nothing.
  EXPECT_EQ(once.samples.back(), 0);
}

TEST(SynthRender, SameScoreSameSamples) {
  // Noise, crackle and reverb in stereo: the parts where chance or leftover state could make two
  // renders differ.
  const std::string noisy =
      "length 0.5\nchannels 2\nreverb 0.3 0.5 0.5\ninstrument n\n"
      "  layer noise bandpass 2000 1 crackle 500 1 decay 0.1 sustain 0\n"
      "end\ntrack n pan 0.3\n  C4:0.3\nend\n";
  const soundgen::Sound a = soundgen::render(parse(noisy));
  const soundgen::Sound b = soundgen::render(parse(noisy));
  EXPECT_EQ(a.channels, 2);
  EXPECT_EQ(a.samples, b.samples);
}

TEST(SynthRender, SilenceIsAnError) {
  // Velocity 0 leaves nothing that could be scaled up to a peak. The score itself must stay valid,
  // because the parser throws the same exception type.
  EXPECT_THROW(soundgen::render(parse(kHeader + "track tone gain -120\n  r:1 C4:0.1@0\nend\n")),
               std::runtime_error);
}

}  // namespace

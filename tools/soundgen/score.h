#pragma once
// The score language of the sound generator: a sound is a few instruments (layers of
// oscillators or noise with envelopes and filters) and tracks of notes played on them, plus
// the file's length, channels, loudness, reverb and whether it loops.  parse_score throws
// std::runtime_error("<source>:<line>: <why>") on any text it does not understand.
#include <istream>
#include <string>
#include <vector>

namespace soundgen {

enum class Wave { sine, triangle, saw, square, noise };
enum class Filter { none, lowpass, highpass, bandpass };

// One sound source of an instrument.  Times are seconds, levels dB unless said otherwise.
struct Layer {
  Wave wave = Wave::sine;
  double ratio = 1.0;  // of the note's frequency
  double hz = 0.0;     // a fixed frequency instead, when above 0
  double detune_cents = 0.0;
  double glide_from = 1.0;  // the frequency starts at this multiple and settles exponentially
  double glide_time = 0.0;  // time constant of that settling (0: no glide)
  double vibrato_rate = 0.0, vibrato_cents = 0.0;
  double fm_ratio = 0.0, fm_index = 0.0, fm_decay = 0.0;  // phase modulation by a sine
  int unison = 1;
  double unison_cents = 0.0;  // spread of the unison voices, lowest to highest
  double attack = 0.005;      // linear rise
  double decay = 0.0;         // time constant towards sustain (0: stays at full level)
  double sustain = 1.0;       // level, 0..1
  double release = 0.05;      // time constant after the note ends
  double gain_db = 0.0;
  Filter filter = Filter::none;
  double cutoff = 1000.0, q = 0.707;
  double sweep_from = 1.0, sweep_time = 0.0;       // the cutoff's glide, as for the frequency
  double crackle_rate = 0.0, crackle_depth = 0.0;  // random jumps of the level, per second
  double tremolo_rate = 0.0, tremolo_depth = 0.0;
  double drive = 0.0;  // tanh saturation strength (0: none)
  double delay = 0.0;  // start after the note's start
  double pan = 0.0;    // -1 left .. 1 right, added to the track's
  unsigned seed = 1;   // varies the noise and crackle of otherwise equal layers
};

struct Instrument {
  std::string name;
  std::vector<Layer> layers;
};

struct Note {
  double beat = 0.0;       // start
  double beats = 0.0;      // length
  std::vector<double> hz;  // one or more pitches sounding together
  double velocity = 1.0;
};

struct Track {
  int instrument = 0;  // index into Score::instruments
  double gain_db = 0.0;
  double pan = 0.0;
  double send = 1.0;  // share of the track fed to the reverb
  std::vector<Note> notes;
};

struct Score {
  int channels = 1;
  double tempo = 60.0;     // beats per minute
  double length = 0.0;     // beats: the file's length, or the loop's
  bool loop = false;       // tails wrap round to the start; the loop starts at a quiet sample
  double peak_db = -12.5;  // the loudest sample after rendering, dBFS
  double reverb_mix = 0.0, reverb_size = 0.5, reverb_damp = 0.5;
  double fade_in = 0.0005, fade_out = 0.005;  // seconds, one-shot sounds only
  std::vector<Instrument> instruments;
  std::vector<Track> tracks;

  double seconds_per_beat() const { return 60.0 / tempo; }
};

Score parse_score(std::istream& in, const std::string& source);

// "A4" -> 440 Hz; letters A-G, then # or b (any number), then the octave (C4 is middle C).
// Throws std::runtime_error naming the text when it is no pitch.
double pitch_hz(const std::string& name);

}  // namespace soundgen

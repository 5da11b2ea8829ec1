#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace soundgen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// An exponential release has fallen by 60 dB after this many time constants; what is left
// is far below anything else in the mix.
constexpr double kReleaseSpan = 6.9;

double db_to_gain(double db) {
  return std::pow(10.0, db / 20.0);
}
// The fractional part; phases mostly lie in [0, 1) already, which skips the floor.
double frac(double x) {
  return (x >= 0.0 && x < 1.0) ? x : x - std::floor(x);
}

// Deterministic noise: xorshift32 from a seed that is never 0.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  double uniform() {  // 0 <= u < 1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 4294967296.0;
  }
  double bipolar() { return 2.0 * uniform() - 1.0; }

 private:
  std::uint32_t state_;
};

// Correction around a jump of a naive saw or square (polynomial band-limited step).
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double oscillate(Wave wave, double phase, double dt) {
  const double p = frac(phase);
  switch (wave) {
    case Wave::sine:
      return std::sin(kTwoPi * p);
    case Wave::triangle:
      return 1.0 - 4.0 * std::abs(frac(p + 0.25) - 0.5);
    case Wave::saw:
      return 2.0 * p - 1.0 - poly_blep(p, dt);
    case Wave::square:
      return (p < 0.5 ? 1.0 : -1.0) + poly_blep(p, dt) - poly_blep(frac(p + 0.5), dt);
    case Wave::noise:
      break;
  }
  return 0.0;
}

// State-variable filter (trapezoidal integration), stable under fast cutoff changes.
class Svf {
 public:
  void tune(double cutoff, double q) {
    const double fc = std::clamp(cutoff, 10.0, 0.45 * kRate);
    g_ = std::tan(kPi * fc / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  double process(Filter kind, double v0) {
    const double v3 = v0 - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (kind) {
      case Filter::lowpass:
        return v2;
      case Filter::bandpass:
        return v1;
      case Filter::highpass:
        return v0 - k_ * v1 - v2;
      case Filter::none:
        break;
    }
    return v0;
  }

 private:
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// A Schroeder-Moorer reverb of eight damped combs and four allpasses per side (the classic
// "freeverb" tunings at 44.1 kHz, the right side 23 samples longer).
class Reverb {
 public:
  Reverb(double size, double damp) {
    static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpasses[4] = {556, 441, 341, 225};
    feedback_ = size * 0.28 + 0.7;
    damp_ = damp * 0.4;
    for (int side = 0; side < 2; ++side) {
      for (int c : combs) comb_[side].push_back(Line(c + 23 * side));
      for (int a : allpasses) allpass_[side].push_back(Line(a + 23 * side));
    }
  }
  // Seconds until the combs have fallen by 80 dB (their lowest frequencies, which the damping
  // spares, decay by the feedback alone on each pass round the longest comb).
  double tail_seconds() const {
    return std::min(30.0, std::log(1e-4) / std::log(feedback_) * 1640.0 / kRate);
  }
  void process(double in, double& left, double& right) {
    const double x = in * 0.015;
    double out[2] = {0.0, 0.0};
    for (int side = 0; side < 2; ++side) {
      for (Line& c : comb_[side]) {
        const double y = c.buf[c.at];
        c.store = y * (1.0 - damp_) + c.store * damp_;
        c.buf[c.at] = x + c.store * feedback_;
        if (++c.at == c.buf.size()) c.at = 0;
        out[side] += y;
      }
      for (Line& a : allpass_[side]) {
        const double y = a.buf[a.at];
        a.buf[a.at] = out[side] + y * 0.5;
        if (++a.at == a.buf.size()) a.at = 0;
        out[side] = y - out[side];
      }
    }
    left = out[0] * 3.0;
    right = out[1] * 3.0;
  }

 private:
  struct Line {
    explicit Line(int n) : buf(static_cast<std::size_t>(n), 0.0) {}
    std::vector<double> buf;
    std::size_t at = 0;
    double store = 0.0;
  };
  double feedback_, damp_;
  std::vector<Line> comb_[2], allpass_[2];
};

// The mix being rendered: the dry stereo sum and the mono feed of the reverb.
struct Mix {
  std::vector<double> left, right, send;
  explicit Mix(std::size_t n) : left(n, 0.0), right(n, 0.0), send(n, 0.0) {}
};

// What a track does to each of its notes.
struct TrackOutput {
  double gain = 1.0, pan = 0.0, send = 1.0;
};

// How long a layer sounds from its own start (after its delay): the note, then its release.
std::size_t layer_frames(const Layer& l, double gate) {
  return static_cast<std::size_t>((gate + l.release * kReleaseSpan) * kRate) + 1;
}

// Adds one layer of one pitch of one note into the mix, starting at frame start.  Pitch, filter,
// modulation and tremolo move at a control rate of one value per kControlBlock samples; the
// envelope moves every sample.
void render_layer(const Layer& l, double note_hz, double gate, double velocity,
                  const TrackOutput& track, std::uint32_t seed, std::size_t start, Mix& out) {
  constexpr std::size_t kControlBlock = 16;
  const std::size_t total = out.left.size();
  start += static_cast<std::size_t>(l.delay * kRate);
  if (start >= total) return;
  const std::size_t frames = std::min(layer_frames(l, gate), total - start);

  const double base = (l.hz > 0.0 ? l.hz : note_hz * l.ratio) * std::exp2(l.detune_cents / 1200.0);
  const double pan = std::clamp(track.pan + l.pan, -1.0, 1.0);
  const double amp = db_to_gain(l.gain_db) * velocity * track.gain;
  const double to_send =
      (std::cos((pan + 1.0) * kPi / 4.0) + std::sin((pan + 1.0) * kPi / 4.0)) * amp * track.send;
  const double to_left = amp * std::cos((pan + 1.0) * kPi / 4.0);
  const double to_right = amp * std::sin((pan + 1.0) * kPi / 4.0);

  const int voices = l.wave == Wave::noise ? 1 : l.unison;
  std::vector<double> phase(static_cast<std::size_t>(voices)), spread(phase.size(), 1.0);
  for (int k = 0; k < voices; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (voices > 1) {
      spread[i] = std::exp2((-l.unison_cents / 2.0 + l.unison_cents * k / (voices - 1)) / 1200.0);
      phase[i] = frac(0.618034 * k);  // voices start apart so that they do not add up in phase
    }
  }
  const double unison_gain = 1.0 / std::sqrt(static_cast<double>(voices));
  double mod_phase = 0.0;
  Noise noise(seed * 2654435761u + l.seed * 40503u);
  Svf filter;
  if (l.filter != Filter::none) filter.tune(l.cutoff * l.sweep_from, l.q);

  // Envelope: linear attack, exponential decay towards sustain, exponential release; the
  // exponentials advance by one multiplication per sample.
  const auto attack_frames = static_cast<std::size_t>(l.attack * kRate);
  const auto gate_frames = static_cast<std::size_t>(gate * kRate);
  const double decay_step = l.decay > 0.0 ? std::exp(-1.0 / (l.decay * kRate)) : 1.0;
  const double release_step = std::exp(-1.0 / (l.release * kRate));
  double above_sustain = 1.0;  // (level - sustain) / (1 - sustain) once the attack is over
  double level = 0.0;
  double crackle = 1.0;
  double freq = base, index = l.fm_index, tremolo = 1.0;

  for (std::size_t n = 0; n < frames; ++n) {
    if (n % kControlBlock == 0) {
      const double t = static_cast<double>(n) / kRate;
      freq = base;
      if (l.glide_time > 0.0) freq *= std::pow(l.glide_from, std::exp(-t / l.glide_time));
      if (l.vibrato_rate > 0.0) {
        freq *= std::exp2(l.vibrato_cents / 1200.0 * std::sin(kTwoPi * l.vibrato_rate * t));
      }
      if (l.fm_decay > 0.0) index = l.fm_index * std::exp(-t / l.fm_decay);
      if (l.filter != Filter::none && l.sweep_time > 0.0) {
        filter.tune(l.cutoff * std::pow(l.sweep_from, std::exp(-t / l.sweep_time)), l.q);
      }
      if (l.tremolo_rate > 0.0) {
        tremolo = 1.0 - l.tremolo_depth * 0.5 * (1.0 - std::cos(kTwoPi * l.tremolo_rate * t));
      }
    }
    if (n < gate_frames) {
      if (n < attack_frames) {
        level = static_cast<double>(n) / static_cast<double>(attack_frames);
      } else {
        level = l.sustain + (1.0 - l.sustain) * above_sustain;
        above_sustain *= decay_step;
      }
    } else {
      level *= release_step;
    }

    double x = 0.0;
    if (l.wave == Wave::noise) {
      x = noise.bipolar();
    } else {
      double pm = 0.0;
      if (l.fm_index > 0.0) {
        pm = index * std::sin(kTwoPi * mod_phase) / kTwoPi;
        mod_phase = frac(mod_phase + freq * l.fm_ratio / kRate);
      }
      for (std::size_t k = 0; k < phase.size(); ++k) {
        const double dt = freq * spread[k] / kRate;
        x += oscillate(l.wave, phase[k] + pm, dt);
        phase[k] = frac(phase[k] + dt);
      }
      x *= unison_gain;
    }
    if (l.filter != Filter::none) x = filter.process(l.filter, x);
    if (l.crackle_rate > 0.0) {
      if (noise.uniform() < l.crackle_rate / kRate)
        crackle = 1.0 - l.crackle_depth * noise.uniform();
      x *= crackle;
    }
    x *= tremolo;
    if (l.drive > 0.0) x = std::tanh(l.drive * x) / std::tanh(l.drive);
    x *= level;
    out.left[start + n] += x * to_left;
    out.right[start + n] += x * to_right;
    out.send[start + n] += x * to_send;
  }
}

// How long the sound rings on after the score's length, in frames.
std::size_t tail_frames(const Score& score, double reverb_tail) {
  const double spb = score.seconds_per_beat();
  double end = score.length * spb;
  for (const Track& t : score.tracks) {
    for (const Layer& l : score.instruments[static_cast<std::size_t>(t.instrument)].layers) {
      for (const Note& n : t.notes) {
        end = std::max(end, n.beat * spb + l.delay +
                                static_cast<double>(layer_frames(l, n.beats * spb)) / kRate);
      }
    }
  }
  return static_cast<std::size_t>((end - score.length * spb + reverb_tail) * kRate) + 1;
}

// The loop start within a quarter second of the nominal one whose neighbourhood (the sample before
// it, which becomes the loop's last, and the sample itself) is quietest on every channel.
std::size_t quietest_join(const std::vector<double>& x, int channels) {
  const std::size_t frames = x.size() / static_cast<std::size_t>(channels);
  const auto window = static_cast<std::ptrdiff_t>(std::min<std::size_t>(frames / 4, kRate / 4));
  auto loudness = [&](std::ptrdiff_t frame) {
    double worst = 0.0;
    for (std::ptrdiff_t f : {frame - 1, frame}) {
      const auto at = static_cast<std::size_t>(
          (f % static_cast<std::ptrdiff_t>(frames) + static_cast<std::ptrdiff_t>(frames)) %
          static_cast<std::ptrdiff_t>(frames));
      for (int c = 0; c < channels; ++c) {
        worst = std::max(
            worst,
            std::abs(x[at * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]));
      }
    }
    return worst;
  };
  std::ptrdiff_t best = 0;
  double best_loudness = loudness(0);
  for (std::ptrdiff_t d = 1; d <= window; ++d) {
    for (std::ptrdiff_t f : {-d, d}) {
      const double v = loudness(f);
      if (v < best_loudness) {
        best_loudness = v;
        best = f;
      }
    }
  }
  return static_cast<std::size_t>((best + static_cast<std::ptrdiff_t>(frames)) %
                                  static_cast<std::ptrdiff_t>(frames));
}

}  // namespace

Sound render(const Score& score) {
  const double spb = score.seconds_per_beat();
  const auto length = static_cast<std::size_t>(std::llround(score.length * spb * kRate));
  if (length == 0) throw std::runtime_error("the sound is shorter than one sample");
  std::unique_ptr<Reverb> reverb;
  if (score.reverb_mix > 0.0)
    reverb = std::make_unique<Reverb>(score.reverb_size, score.reverb_damp);
  const std::size_t total =
      score.loop ? length + tail_frames(score, reverb ? reverb->tail_seconds() : 0.0) : length;

  Mix dry(total);
  for (std::size_t ti = 0; ti < score.tracks.size(); ++ti) {
    const Track& track = score.tracks[ti];
    const Instrument& ins = score.instruments[static_cast<std::size_t>(track.instrument)];
    const TrackOutput output{db_to_gain(track.gain_db), track.pan, track.send};
    for (std::size_t ni = 0; ni < track.notes.size(); ++ni) {
      const Note& note = track.notes[ni];
      const auto start = static_cast<std::size_t>(std::llround(note.beat * spb * kRate));
      for (std::size_t li = 0; li < ins.layers.size(); ++li) {
        for (std::size_t pi = 0; pi < note.hz.size(); ++pi) {
          const auto seed =
              static_cast<std::uint32_t>(((ti * 7919 + ni) * 104729 + li) * 31 + pi + 1);
          render_layer(ins.layers[li], note.hz[pi], note.beats * spb, note.velocity, output, seed,
                       start, dry);
        }
      }
    }
  }
  if (reverb) {
    for (std::size_t n = 0; n < total; ++n) {
      double l = 0.0, r = 0.0;
      reverb->process(dry.send[n], l, r);
      dry.left[n] += l * score.reverb_mix;
      dry.right[n] += r * score.reverb_mix;
    }
  }
  if (score.loop) {
    for (std::size_t n = length; n < total; ++n) {
      dry.left[n % length] += dry.left[n];
      dry.right[n % length] += dry.right[n];
    }
  }

  const auto channels = static_cast<std::size_t>(score.channels);
  std::vector<double> x(length * channels);
  for (std::size_t n = 0; n < length; ++n) {
    if (channels == 1) {
      x[n] = 0.5 * (dry.left[n] + dry.right[n]);
    } else {
      x[2 * n] = dry.left[n];
      x[2 * n + 1] = dry.right[n];
    }
  }
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  if (peak < 1e-9) throw std::runtime_error("the score renders silence");
  const double scale = db_to_gain(score.peak_db) / peak;
  for (double& v : x) v *= scale;

  if (score.loop) {
    const std::size_t first = quietest_join(x, score.channels);
    std::rotate(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(first * channels), x.end());
  } else {
    const auto fade_in = std::min(length, static_cast<std::size_t>(score.fade_in * kRate));
    const auto fade_out = std::min(length, static_cast<std::size_t>(score.fade_out * kRate));
    for (std::size_t n = 0; n < length; ++n) {
      double g = 1.0;
      if (n < fade_in) {
        g *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(n) / static_cast<double>(fade_in));
      }
      const std::size_t from_end = length - 1 - n;
      if (from_end < fade_out) {
        g *= 0.5 -
             0.5 * std::cos(kPi * static_cast<double>(from_end) / static_cast<double>(fade_out));
      }
      for (std::size_t c = 0; c < channels; ++c) x[n * channels + c] *= g;
    }
  }

  Sound sound;
  sound.channels = score.channels;
  sound.samples.reserve(x.size());
  for (double v : x) {
    sound.samples.push_back(
        static_cast<std::int16_t>(std::clamp(std::lround(v * 32767.0), -32767L, 32767L)));
  }
  return sound;
}

void write_wav(const std::string& path, const Sound& sound) {
  const auto data_bytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
  const auto channels = static_cast<std::uint16_t>(sound.channels);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(44 + data_bytes);
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(s[i]));
  };
  auto u16 = [&](std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  text("RIFF");
  u32(36 + data_bytes);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // integer PCM
  u16(channels);
  u32(kRate);
  u32(kRate * 2u * channels);  // bytes per second
  u16(2u * channels);          // bytes per frame
  u16(16);
  text("data");
  u32(data_bytes);
  for (std::int16_t s : sound.samples) u16(static_cast<std::uint16_t>(s));

  // Written beside the target and renamed, so that a failed run leaves no half file.
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + part);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace soundgen

/*
 * Turns the text of a score into a Score, one line at a time, and stops at the first error with an
 * exception that names the source and line. Each line is stripped of its comment and split into
 * words, and the block that is open decides who reads them: instrument lines become layers, track
 * lines become notes, and the rest are settings or block openers. Notes have no written start; a
 * cursor in beats advances with each token, and groups are expanded into plain notes as they
 * close. Instruments must be defined before a track names them, while the length may come anywhere
 * outside a block.
 */
#include "score.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace soundgen {
namespace {

// Holds the state of one pass over one text. parse moves the finished score out, so an instance
// serves for a single call.
class Parser {
 public:
  explicit Parser(std::string source) : source_(std::move(source)) {}

  [[noreturn]] void fail(const std::string& why) const {
    throw std::runtime_error(source_ + ":" + std::to_string(line_) + ": " + why);
  }

  // The whole word must be a number: strtod stops at the first character it cannot use, so "4x"
  // leaves end on the "x" and fails. Empty text needs its own test because end then already points
  // at the terminator. The isfinite test rejects "inf", "nan" and values too large for a double.
  double number(const std::string& text) const {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) fail("not a number: " + text);
    return v;
  }

  // Both bounds are allowed values. NaN would pass the two comparisons, but number has already
  // refused it.
  double ranged(const std::string& text, double lo, double hi, const char* what) const {
    const double v = number(text);
    if (v < lo || v > hi) {
      std::ostringstream s;
      s << what << " must lie in " << lo << ".." << hi << ": " << text;
      fail(s.str());
    }
    return v;
  }

  // The words of a directive after its name: exactly n of them.
  const std::vector<std::string>& args(const std::vector<std::string>& words, std::size_t n) const {
    if (words.size() != n + 1) {
      fail(words[0] + " takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
    }
    return words;
  }

  // Blocks do not nest: inside one, each line goes to that block's reader until a line whose first
  // word is "end".
  Score parse(std::istream& in) {
    std::string text;
    while (std::getline(in, text)) {
      ++line_;
      // A comment starts with a "#" at the start of a word ("C#4" is a pitch).
      for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters because isspace is undefined for negative char values, which bytes
        // beyond ASCII can give.
        if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])))) {
          text.erase(i);
          break;
        }
      }
      std::istringstream split(text);
      std::vector<std::string> words;
      for (std::string w; split >> w;) words.push_back(w);
      if (words.empty()) continue;
      if (words[0] == "end") {
        if (!instrument_ && !track_) fail("end outside an instrument or track");
        // Checked on closing, so a track can only ever refer to an instrument with at least one
        // layer.
        if (instrument_ && instrument_->layers.empty()) fail("instrument without layers");
        instrument_ = nullptr;
        track_ = nullptr;
      } else if (instrument_) {
        instrument_line(words);
      } else if (track_) {
        for (const auto& w : words) note_token(w);
      } else {
        top_line(words);
      }
    }
    if (instrument_ || track_) fail("missing end");
    if (score_.length <= 0.0) fail("no length given");
    if (score_.tracks.empty()) fail("no tracks");
    // Repeats the check made while reading notes, since the length may be given, or given again,
    // after the tracks. Errors found here carry the number of the last line read.
    for (const auto& t : score_.tracks) {
      for (const auto& n : t.notes) check_inside(n);
    }
    return std::move(score_);
  }

 private:
  void top_line(const std::vector<std::string>& w) {
    const std::string& key = w[0];
    if (key == "channels") {
      const double c = number(args(w, 1)[1]);
      // Exact comparison lets only 1 and 2 through, so the cast below loses nothing.
      if (c != 1.0 && c != 2.0) fail("channels must be 1 or 2");
      score_.channels = static_cast<int>(c);
    } else if (key == "tempo") {
      score_.tempo = ranged(args(w, 1)[1], 1.0, 1000.0, "tempo");
    } else if (key == "length") {
      score_.length = ranged(args(w, 1)[1], 0.001, 100000.0, "length");
    } else if (key == "loop") {
      const std::string& v = args(w, 1)[1];
      if (v != "yes" && v != "no") fail("loop takes yes or no");
      score_.loop = v == "yes";
    } else if (key == "peak") {
      score_.peak_db = ranged(args(w, 1)[1], -60.0, -0.1, "peak");
    } else if (key == "reverb") {
      // Called only for its count check, which must come before w[1] to w[3] are read.
      args(w, 3);
      score_.reverb_mix = ranged(w[1], 0.0, 1.0, "reverb mix");
      score_.reverb_size = ranged(w[2], 0.0, 1.0, "reverb size");
      score_.reverb_damp = ranged(w[3], 0.0, 1.0, "reverb damping");
    } else if (key == "fade") {
      args(w, 2);
      score_.fade_in = ranged(w[1], 0.0, 10.0, "fade in");
      score_.fade_out = ranged(w[2], 0.0, 10.0, "fade out");
    } else if (key == "instrument") {
      const std::string& name = args(w, 1)[1];
      if (instrument_index_.count(name)) fail("instrument defined twice: " + name);
      // The size before the push is the index the new instrument will get. Tracks keep this index
      // rather than a pointer, as the vector may move its elements when it grows.
      instrument_index_[name] = static_cast<int>(score_.instruments.size());
      score_.instruments.push_back(Instrument{name, {}});
      // This pointer stays valid while the block is open, because no other instrument can be added
      // before its "end".
      instrument_ = &score_.instruments.back();
    } else if (key == "track") {
      track_line(w);
    } else {
      fail("unknown directive: " + key);
    }
  }

  // Reads "track <instrument>" and its option pairs, then opens the block. If an option is
  // repeated, the last value wins.
  void track_line(const std::vector<std::string>& w) {
    if (w.size() < 2) fail("track needs an instrument");
    auto it = instrument_index_.find(w[1]);
    if (it == instrument_index_.end()) fail("no such instrument: " + w[1]);
    Track t;
    t.instrument = it->second;
    // The word "track" and the instrument name make two, and each option adds two more: "track
    // bass gain -6" has 4 words, while an odd count means a name without its value.
    if (w.size() % 2 != 0) fail("track options come in pairs of name and value");
    for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
      if (w[i] == "gain") {
        t.gain_db = ranged(w[i + 1], -120.0, 24.0, "gain");
      } else if (w[i] == "pan") {
        t.pan = ranged(w[i + 1], -1.0, 1.0, "pan");
      } else if (w[i] == "send") {
        t.send = ranged(w[i + 1], 0.0, 1.0, "send");
      } else {
        fail("unknown track option: " + w[i]);
      }
    }
    score_.tracks.push_back(std::move(t));
    track_ = &score_.tracks.back();
    // Each track starts again at beat 0, so tracks sound side by side rather than one after
    // another.
    cursor_ = 0.0;
    groups_.clear();
  }

  // Builds one layer from "layer <wave>" and any options in any order; those left out keep the
  // defaults of Layer. The layer is added only once the whole line has been accepted.
  void instrument_line(const std::vector<std::string>& w) {
    if (w[0] != "layer") fail("an instrument holds layer lines, not: " + w[0]);
    if (w.size() < 2) fail("layer needs a wave");
    Layer l;
    static const std::map<std::string, Wave> waves = {{"sine", Wave::sine},
                                                      {"triangle", Wave::triangle},
                                                      {"saw", Wave::saw},
                                                      {"square", Wave::square},
                                                      {"noise", Wave::noise}};
    auto wave = waves.find(w[1]);
    if (wave == waves.end()) fail("unknown wave: " + w[1]);
    l.wave = wave->second;
    std::size_t i = 2;
    // Checks that n values follow the option at i, moves i past them and returns a pointer to the
    // first. For "layer sine glide 2 0.1", i is 2 and n is 2, so 4 < 5 passes and i becomes 5,
    // which ends the loop.
    auto take = [&](std::size_t n) -> const std::string* {
      if (i + n >= w.size())
        fail(w[i] + " takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
      const std::string* first = &w[i + 1];
      i += n + 1;
      return first;
    };
    while (i < w.size()) {
      const std::string key = w[i];
      if (key == "ratio") {
        l.ratio = ranged(*take(1), 0.001, 1000.0, "ratio");
      } else if (key == "hz") {
        l.hz = ranged(*take(1), 0.01, 20000.0, "hz");
      } else if (key == "detune") {
        l.detune_cents = ranged(*take(1), -2400.0, 2400.0, "detune");
      } else if (key == "glide") {
        const std::string* v = take(2);
        l.glide_from = ranged(v[0], 0.01, 100.0, "glide start");
        l.glide_time = ranged(v[1], 0.0, 60.0, "glide time");
      } else if (key == "vibrato") {
        const std::string* v = take(2);
        l.vibrato_rate = ranged(v[0], 0.0, 100.0, "vibrato rate");
        l.vibrato_cents = ranged(v[1], 0.0, 1200.0, "vibrato depth");
      } else if (key == "fm") {
        const std::string* v = take(3);
        l.fm_ratio = ranged(v[0], 0.0, 100.0, "fm ratio");
        l.fm_index = ranged(v[1], 0.0, 100.0, "fm index");
        l.fm_decay = ranged(v[2], 0.0, 60.0, "fm decay");
      } else if (key == "unison") {
        const std::string* v = take(2);
        l.unison = static_cast<int>(ranged(v[0], 1.0, 16.0, "unison voices"));
        l.unison_cents = ranged(v[1], 0.0, 1200.0, "unison spread");
      } else if (key == "attack") {
        l.attack = ranged(*take(1), 0.0, 60.0, "attack");
      } else if (key == "decay") {
        l.decay = ranged(*take(1), 0.0, 60.0, "decay");
      } else if (key == "sustain") {
        l.sustain = ranged(*take(1), 0.0, 1.0, "sustain");
      } else if (key == "release") {
        l.release = ranged(*take(1), 0.0001, 60.0, "release");
      } else if (key == "gain") {
        l.gain_db = ranged(*take(1), -120.0, 24.0, "gain");
      } else if (key == "lowpass" || key == "highpass" || key == "bandpass") {
        const std::string* v = take(2);
        // A layer has one filter, so a later filter option on the line replaces the earlier one.
        l.filter = key == "lowpass"    ? Filter::lowpass
                   : key == "highpass" ? Filter::highpass
                                       : Filter::bandpass;
        l.cutoff = ranged(v[0], 10.0, 20000.0, "cutoff");
        l.q = ranged(v[1], 0.1, 50.0, "filter q");
      } else if (key == "sweep") {
        const std::string* v = take(2);
        l.sweep_from = ranged(v[0], 0.01, 100.0, "sweep start");
        l.sweep_time = ranged(v[1], 0.0, 60.0, "sweep time");
      } else if (key == "crackle") {
        const std::string* v = take(2);
        l.crackle_rate = ranged(v[0], 0.0, 20000.0, "crackle rate");
        l.crackle_depth = ranged(v[1], 0.0, 1.0, "crackle depth");
      } else if (key == "tremolo") {
        const std::string* v = take(2);
        l.tremolo_rate = ranged(v[0], 0.0, 100.0, "tremolo rate");
        l.tremolo_depth = ranged(v[1], 0.0, 1.0, "tremolo depth");
      } else if (key == "drive") {
        l.drive = ranged(*take(1), 0.0, 100.0, "drive");
      } else if (key == "delay") {
        l.delay = ranged(*take(1), 0.0, 60.0, "delay");
      } else if (key == "pan") {
        l.pan = ranged(*take(1), -1.0, 1.0, "pan");
      } else if (key == "seed") {
        // The upper limit fits in a 32-bit unsigned, so the cast cannot overflow.
        l.seed = static_cast<unsigned>(ranged(*take(1), 1.0, 1e9, "seed"));
      } else {
        fail("unknown layer option: " + key);
      }
    }
    instrument_->layers.push_back(l);
  }

  // Only the start is tested; a note may last beyond the end. Callers make sure that a length is
  // known first.
  void check_inside(const Note& n) const {
    if (n.beat >= score_.length) {
      std::ostringstream s;
      s << "a note starts at or after the end (beat " << n.beat << ")";
      fail(s.str());
    }
  }

  // "D2+A2:4@0.6", "r:2", "|", "{" and "}3" (the group since the matching "{" three times).
  void note_token(const std::string& w) {
    if (w == "|") return;
    if (w == "{") {
      // Remembers where the group begins, both in the note list and in time, because a group may
      // start with a rest.
      groups_.push_back({track_->notes.size(), cursor_});
      return;
    }
    if (w[0] == '}') {
      if (groups_.empty()) fail("} without {");
      const double times = ranged(w.size() > 1 ? w.substr(1) : "1", 1.0, 1000.0, "repeat count");
      if (times != std::floor(times)) fail("repeat count must be whole: " + w);
      // Copies the pair out before the pop destroys it. Inner groups close first, so an outer
      // group repeats their copies as well.
      auto [first, start] = groups_.back();
      groups_.pop_back();
      // Fixed before copying, since the loop appends to the same list.
      const std::size_t end = track_->notes.size();
      // Measured by the cursor and not by the notes, so that rests at the end of the group count
      // too.
      const double span = cursor_ - start;
      // The count includes the pass already read. "{ C4:1 E4:1 }3" opened at beat 4 has span 2:
      // copies are shifted by 2 and 4 beats, and the cursor ends at 4 + 2 * 3 = 10. A bare "}"
      // means once and adds nothing.
      for (int k = 1; k < static_cast<int>(times); ++k) {
        for (std::size_t n = first; n < end; ++n) {
          Note copy = track_->notes[n];
          copy.beat += span * k;
          // Testing each copy before it is stored stops a long repeat at the first note past the
          // end, with the line of the "}" in the message.
          if (score_.length > 0.0) check_inside(copy);
          track_->notes.push_back(copy);
        }
      }
      cursor_ = start + span * times;
      return;
    }
    const auto colon = w.find(':');
    if (colon == std::string::npos) fail("a note is pitch:beats, not: " + w);
    std::string pitches = w.substr(0, colon);
    std::string length = w.substr(colon + 1);
    double velocity = 1.0;
    if (auto at = length.find('@'); at != std::string::npos) {
      velocity = ranged(length.substr(at + 1), 0.0, 4.0, "velocity");
      length.erase(at);
    }
    const double beats = ranged(length, 0.0001, 100000.0, "note length");
    // A rest adds no note and only moves the cursor below.
    if (pitches != "r") {
      Note n;
      n.beat = cursor_;
      n.beats = beats;
      n.velocity = velocity;
      std::size_t from = 0;
      // Runs while from equals the size as well, so "C4+" yields an empty last pitch, which
      // pitch_hz rejects instead of it being dropped unseen.
      while (from <= pitches.size()) {
        const auto plus = pitches.find('+', from);
        const std::string one =
            pitches.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        try {
          n.hz.push_back(pitch_hz(one));
        } catch (const std::runtime_error& e) {
          // pitch_hz knows nothing of the position in the text, so its message is thrown again
          // with source and line.
          fail(e.what());
        }
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
      if (score_.length > 0.0) check_inside(n);
      track_->notes.push_back(std::move(n));
    }
    cursor_ += beats;
  }

  std::string source_;
  int line_ = 0;
  Score score_;
  // Name to index in score_.instruments.
  std::map<std::string, int> instrument_index_;
  // At most one of this and track_ is set; both are null between blocks.
  Instrument* instrument_ = nullptr;                    // open instrument block
  Track* track_ = nullptr;                              // open track block
  double cursor_ = 0.0;                                 // beat of the next note in the open track
  std::vector<std::pair<std::size_t, double>> groups_;  // open "{": first note, beat
};

}  // namespace

// Counts semitones so that A4 is 69, then takes the equal-tempered frequency. "Bb3" gives 11 - 1 =
// 10, plus 12 * (3 + 1) = 58, which is 11 semitones below A4 and about 233.08 Hz.
double pitch_hz(const std::string& name) {
  static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("no pitch: " + name);
  int semitone = steps[name[0] - 'A'];
  std::size_t i = 1;
  for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) {
    // The sum may leave 0..11, which carries into the next octave: "B#3" gives 12 + 48 = 60, the
    // same as C4.
    semitone += name[i] == '#' ? 1 : -1;
  }
  const std::string octave = name.substr(i);
  if (octave.empty() || octave.size() > 2 ||
      octave.find_first_not_of("-0123456789") != std::string::npos || octave == "-") {
    throw std::runtime_error("no pitch: " + name);
  }
  const int midi = 12 * (std::stoi(octave) + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Score parse_score(std::istream& in, const std::string& source) {
  return Parser(source).parse(in);
}

}  // namespace soundgen

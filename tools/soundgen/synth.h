#pragma once
// Renders a score into 16-bit samples at 44,100 Hz and writes them as a WAV file with the
// canonical 44-byte header.  Rendering is deterministic: the same score gives the same samples
// on every run (noise comes from fixed seeds).  A score that renders silence, or a file that
// cannot be written, throws std::runtime_error.
#include <cstdint>
#include <string>
#include <vector>

#include "score.h"

namespace soundgen {

constexpr int kRate = 44100;

struct Sound {
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// One-shot sounds are cut at the score's length with short fades at both ends.  Looping
// sounds are periodic: whatever rings past the end (releases, reverb) is added to the start,
// and the loop is then turned round to begin at the quietest point near its start, so that
// its first and last samples are near zero and the join between them is seamless.
Sound render(const Score& score);

void write_wav(const std::string& path, const Sound& sound);

}  // namespace soundgen

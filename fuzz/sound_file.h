#pragma once
// A sound file through the sound table: loaded from a scratch file of the given suffix, and
// when it loads, played once and mixed for a few buffers (decoding the start of its data).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/sound_table.h"
#include "temp_file.h"

namespace fuzz {

inline void play_sound_file(const std::uint8_t* data, std::size_t size, const char* suffix) {
  const std::string& path = write_scratch(data, size, suffix);
  audio::SoundTable table;
  const audio::SoundId id = table.load(path);
  if (id == 0) return;
  table.play(id);
  std::vector<std::int16_t> out(2 * 4096);
  for (int i = 0; i < 8 && table.state(id) != audio::stopped; ++i) table.mix(out.data(), 4096);
}

}  // namespace fuzz

// WAV files through the sound table.
#include "sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::play_sound_file(data, size, ".wav");
  return 0;
}

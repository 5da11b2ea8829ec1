// Build-time generator of the game's synthesised sounds and music.
//
//   soundgen <score> <out.wav>
//
// Reads a score (instruments and notes, see assets/sounds and docs/sounds.md), renders it at
// 44,100 Hz and writes a 16-bit WAV file with the canonical 44-byte header.  Any error in the
// score ends with a message naming the file and line, and status 1.  The output depends only
// on the score: two runs give identical bytes.
#include <cstdio>
#include <exception>
#include <fstream>

#include "score.h"
#include "synth.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundgen <score> <out.wav>\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) {
      std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
      return 1;
    }
    const soundgen::Score score = soundgen::parse_score(in, argv[1]);
    soundgen::write_wav(argv[2], soundgen::render(score));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soundgen: %s\n", e.what());
    return 1;
  }
  return 0;
}

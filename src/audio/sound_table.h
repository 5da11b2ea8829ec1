#pragma once
// The sound table: one slot per loaded sound file, streamed from its file while it plays and
// mixed into interleaved stereo 16-bit frames.  load/play/loop/stop run on the main thread,
// mix on the audio thread; a slot's file and buffer are guarded by the slot's own lock and the
// play state is atomic.  Failures are return values (0 from load, a stderr line from play).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct stb_vorbis;

namespace audio {

using SoundId = int;

enum class SoundKind : int { vorbis = 1, wav = 2 };
enum PlayState : int { stopped = 0, playing_once = 1, looping = 2 };

constexpr int kSlotBufferSamples = 4410;
constexpr int kMaxSounds = 1024;

struct SoundSlot {
  std::string path;
  SoundId id = 0;
  std::FILE* wav = nullptr;
  stb_vorbis* vorbis = nullptr;
  // The decoder's only memory, sized for this file when it was first opened and kept for
  // reopening (a loop reopens on the audio thread, which must not measure or allocate).
  std::unique_ptr<char[]> vorbis_arena;
  int vorbis_arena_size = 0;
  int channels = 0;
  SoundKind kind = SoundKind::wav;
  int position = 0;  // next unread sample in buffer
  int fill = 0;      // samples in buffer
  // Where the samples of an open WAV file lie (found by walking its RIFF chunks).
  long data_offset = 0;
  long data_end = 0;
  long data_pos = 0;  // next byte to read
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  std::array<std::int16_t, kSlotBufferSamples> buffer{};
  std::atomic<int> state{stopped};
};

class SoundTable {
 public:
  SoundTable();
  ~SoundTable();  // closes every file; the mixer must no longer run
  SoundTable(const SoundTable&) = delete;
  SoundTable& operator=(const SoundTable&) = delete;

  // Appends a slot and opens the file; the new id, or 0 when the file cannot be opened, is
  // not 44,100 Hz (16-bit for WAV), or the table is full.  A failed load leaves no slot.
  // The kind follows the path's last character: 'v' is WAV, anything else Ogg Vorbis.
  SoundId load(const std::string& path);
  // Rewind and set playing once / looping.  Ids outside 1..count are ignored.
  void play(SoundId id);
  void loop(SoundId id);
  void stop_one(SoundId id);
  void stop_all();

  // Audio thread: writes frames interleaved stereo frames, the wrapped 16-bit sum of every
  // playing slot (silence when none plays).
  void mix(std::int16_t* out, std::size_t frames);

  int count() const { return count_.load(std::memory_order_acquire); }
  // For tests and diagnostics: the slot's play state (stopped for unknown ids).
  int state(SoundId id) const;

 private:
  bool valid(SoundId id) const { return id >= 1 && id <= count(); }
  void start(SoundId id, PlayState how);

  // Slots are allocated one by one and never move; the pointer is written before the count
  // that publishes it (release), and the mixer reads the count (acquire) per slot visit.
  std::array<std::unique_ptr<SoundSlot>, kMaxSounds> slots_;
  std::atomic<int> count_{0};
};

// The process-wide table the output stream mixes.  Lives until the process ends.
SoundTable& sound_table();

}  // namespace audio

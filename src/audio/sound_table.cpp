#include "audio/sound_table.h"

// Declarations only: the decoder is built on its own (mg_stb_vorbis).
#define STB_VORBIS_HEADER_ONLY
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "audio/vendor/stb_vorbis.c"

namespace audio {
namespace {

// The slot's lock: an atomic test-and-set; a thread that finds it taken sleeps 1 ms and
// tries again.  Held for a whole slot visit of the mixer (one buffer), so a main-thread
// rewind waits at most that long.
class SlotLock {
 public:
  explicit SlotLock(std::atomic_flag& flag) : flag_(flag) {
    while (flag_.test_and_set(std::memory_order_acquire))
      std::this_thread::sleep_for(std::chrono::microseconds(1000));
  }
  ~SlotLock() { flag_.clear(std::memory_order_release); }
  SlotLock(const SlotLock&) = delete;
  SlotLock& operator=(const SlotLock&) = delete;

 private:
  std::atomic_flag& flag_;
};

// stb_vorbis rewrites a process-wide CRC table on every decoder open and reads it while
// seeking, so no two of its calls may overlap: the main thread (load, play) and the audio
// thread (decoding, reopening a loop) both go through this lock.  Held per call only.
std::mutex vorbis_mutex;

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}

// Opens a WAV file and finds its "fmt " and "data" chunks by walking the RIFF chunks.
// Only 44,100 Hz 16-bit files are accepted; the format tag is not examined.  Data that a
// chunk size claims beyond the end of the file (streamed WAVs), or a data size of 0, runs to
// the end of the file.
bool open_wav(SoundSlot& s) {
  std::FILE* f = std::fopen(s.path.c_str(), "rb");
  if (!f) return false;
  auto fail = [&] {
    std::fclose(f);
    return false;
  };
  unsigned char riff[12];
  if (std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return fail();
  if (std::fseek(f, 0, SEEK_END) != 0) return fail();
  const long file_size = std::ftell(f);
  long pos = 12;
  bool have_fmt = false;
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
  for (;;) {
    unsigned char head[8];
    if (pos + 8 > file_size || std::fseek(f, pos, SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8)
      return fail();
    const std::uint32_t size = le32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || std::fread(fmt, 1, 16, f) != 16) return fail();
      channels = static_cast<std::int16_t>(le16(fmt + 2));
      rate = le32(fmt + 4);
      bits = le16(fmt + 14);
      have_fmt = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!have_fmt || rate != 44100 || bits != 16) return fail();
      s.data_offset = pos + 8;
      // A size of 0 is a header its writer never completed: the samples run to the end.
      s.data_end = size == 0 ? file_size
                             : std::min<long>(file_size, s.data_offset + static_cast<long>(size));
      break;
    }
    pos += 8 + static_cast<long>(size) + (size & 1);
  }
  if (std::fseek(f, s.data_offset, SEEK_SET) != 0) return fail();
  s.channels = channels;
  s.data_pos = s.data_offset;
  s.wav = f;
  return true;
}

// The decoder allocates nothing of its own: it works in an arena the slot owns, so a
// malformed file can neither leak nor free what it never allocated, nor ask for more than
// kVorbisArenaCap.  The first open measures the file in an arena of that size; the slot then
// keeps one of the size the file needs (with room to spare for rounding).
constexpr int kVorbisArenaCap = 4 << 20;  // some 20 times what usual files need

stb_vorbis* open_in_arena(const std::string& path, char* arena, int size) {
  int error = 0;
  stb_vorbis_alloc alloc{arena, size};
  return stb_vorbis_open_filename(path.c_str(), &error, &alloc);
}

bool open_vorbis(SoundSlot& s) {
  std::lock_guard guard(vorbis_mutex);
  if (!s.vorbis_arena) {
    auto probe = std::make_unique_for_overwrite<char[]>(kVorbisArenaCap);
    stb_vorbis* v = open_in_arena(s.path, probe.get(), kVorbisArenaCap);
    if (!v) return false;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    stb_vorbis_close(v);
    if (info.sample_rate != 44100) return false;
    const unsigned need = info.setup_memory_required +
                          std::max(info.setup_temp_memory_required, info.temp_memory_required) +
                          (64u << 10);
    s.vorbis_arena_size = static_cast<int>(std::min<unsigned>(need, kVorbisArenaCap));
    s.vorbis_arena =
        std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(s.vorbis_arena_size));
  }
  stb_vorbis* v = open_in_arena(s.path, s.vorbis_arena.get(), s.vorbis_arena_size);
  if (!v) return false;
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.sample_rate != 44100) {
    stb_vorbis_close(v);
    return false;
  }
  s.channels = info.channels;
  s.vorbis = v;
  return true;
}

// Open or rewind; caller holds the slot's lock.  Leaves the play state alone, so a looping
// sound reopened at its end keeps looping.
bool open_slot(SoundSlot& s) {
  if (s.kind == SoundKind::wav) {
    if (s.wav) {
      std::fseek(s.wav, s.data_offset, SEEK_SET);
      s.data_pos = s.data_offset;
    } else if (!open_wav(s)) {
      return false;
    }
  } else {
    if (s.vorbis) {
      std::lock_guard guard(vorbis_mutex);
      stb_vorbis_seek(s.vorbis, 0);
    } else if (!open_vorbis(s))
      return false;
  }
  s.fill = 0;
  s.position = 0;
  return true;
}

void close_slot(SoundSlot& s) {
  if (s.wav) std::fclose(s.wav);
  if (s.vorbis) {
    std::lock_guard guard(vorbis_mutex);
    stb_vorbis_close(s.vorbis);
  }
  s.wav = nullptr;
  s.vorbis = nullptr;
}

// Reads the next block into the buffer; the number of samples read, 0 at the end of data.
int read_block(SoundSlot& s) {
  if (s.wav) {
    const long left = s.data_end - s.data_pos;
    const std::size_t want =
        static_cast<std::size_t>(std::min<long>(left, kSlotBufferSamples * 2)) & ~std::size_t{1};
    if (want == 0) return 0;
    const std::size_t got = std::fread(s.buffer.data(), 1, want, s.wav);
    if (std::ferror(s.wav)) return 0;
    s.data_pos += static_cast<long>(got);
    const int samples = static_cast<int>(got / 2);
    if constexpr (std::endian::native == std::endian::big) {
      for (int i = 0; i < samples; ++i) {
        const auto u = static_cast<std::uint16_t>(s.buffer[i]);
        s.buffer[i] = static_cast<std::int16_t>((u >> 8) | (u << 8));
      }
    }
    return samples;
  }
  if (s.vorbis && s.channels > 0) {
    std::lock_guard guard(vorbis_mutex);
    const int frames = stb_vorbis_get_samples_short_interleaved(
        s.vorbis, s.channels, s.buffer.data(), kSlotBufferSamples);
    return frames * s.channels;
  }
  return 0;
}

// Refills an exhausted buffer; caller holds the lock.  At the end of the data the file is
// closed; a looping sound is opened again and continues with its first samples in the same
// frame.  False when the sound has stopped (played once, or a loop that cannot go on).
bool refill(SoundSlot& s) {
  int n = read_block(s);
  if (n == 0) {
    close_slot(s);
    if (s.state.load() == looping && open_slot(s)) n = read_block(s);
    // A reopened loop must give at least one whole frame, or the mixer would reopen it for
    // ever without advancing (a stereo file of a single sample).
    if (n < (s.channels == 2 ? 2 : 1)) {
      // Played to its end, or a loop whose file is gone or holds no whole frame.
      close_slot(s);
      s.state.store(stopped);
      s.fill = 0;
      s.position = 0;
      return false;
    }
  }
  s.fill = n;
  s.position = 0;
  return true;
}

}  // namespace

SoundTable::SoundTable() = default;

SoundTable::~SoundTable() {
  for (int i = 0; i < count(); ++i) close_slot(*slots_[i]);
}

SoundId SoundTable::load(const std::string& path) {
  if (std::FILE* probe = std::fopen(path.c_str(), "rb"))
    std::fclose(probe);
  else
    return 0;
  const int n = count_.load(std::memory_order_relaxed);
  if (n >= kMaxSounds) return 0;
  auto slot = std::make_unique<SoundSlot>();
  slot->path = path;
  slot->id = n + 1;
  slot->kind = (!path.empty() && path.back() == 'v') ? SoundKind::wav : SoundKind::vorbis;
  // Not yet visible to the mixer, so no lock is needed.
  if (!open_slot(*slot)) return 0;
  slots_[n] = std::move(slot);
  count_.store(n + 1, std::memory_order_release);
  return n + 1;
}

void SoundTable::start(SoundId id, PlayState how) {
  if (!valid(id)) return;
  SoundSlot& s = *slots_[id - 1];
  bool ok;
  {
    SlotLock guard(s.lock);
    ok = open_slot(s);
  }
  if (ok) {
    s.state.store(how);
  } else {
    std::fprintf(stderr, "Tried Starting audio file with id %d playing\n, but failed.", id);
    std::fflush(stderr);
  }
}

void SoundTable::play(SoundId id) {
  start(id, playing_once);
}
void SoundTable::loop(SoundId id) {
  start(id, looping);
}

void SoundTable::stop_one(SoundId id) {
  if (valid(id)) slots_[id - 1]->state.store(stopped);
}

void SoundTable::stop_all() {
  for (int i = 0; i < count(); ++i) slots_[i]->state.store(stopped);
}

int SoundTable::state(SoundId id) const {
  return valid(id) ? slots_[id - 1]->state.load() : stopped;
}

void SoundTable::mix(std::int16_t* out, std::size_t frames) {
  std::fill(out, out + 2 * frames, std::int16_t{0});
  // Slot by slot rather than frame by frame: 16-bit wrapped sums do not depend on the order,
  // and each slot's lock is then taken once per buffer.
  for (int i = 0; i < count(); ++i) {
    SoundSlot& s = *slots_[i];
    if (s.state.load(std::memory_order_relaxed) == stopped) continue;
    SlotLock guard(s.lock);
    std::size_t done = 0;
    while (done < frames && s.state.load(std::memory_order_relaxed) != stopped) {
      const int step = s.channels == 2 ? 2 : 1;
      if (s.fill == 0 || s.position > s.fill - step) {
        if (!refill(s)) break;
        continue;
      }
      const std::size_t n = std::min<std::size_t>((s.fill - s.position) / step, frames - done);
      std::int16_t* o = out + 2 * done;
      const std::int16_t* b = s.buffer.data() + s.position;
      if (step == 2) {
        for (std::size_t k = 0; k < 2 * n; ++k) o[k] = static_cast<std::int16_t>(o[k] + b[k]);
      } else {
        for (std::size_t k = 0; k < n; ++k) {
          o[2 * k] = static_cast<std::int16_t>(o[2 * k] + b[k]);
          o[2 * k + 1] = static_cast<std::int16_t>(o[2 * k + 1] + b[k]);
        }
      }
      s.position += static_cast<int>(n) * step;
      done += n;
    }
  }
}

SoundTable& sound_table() {
  // Never destroyed: the audio thread may still mix while static destructors run.
  static SoundTable* table = new SoundTable;
  return *table;
}

}  // namespace audio

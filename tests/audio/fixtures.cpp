/*
 * Builds sound files for the tests byte by byte and collects mixer output. write_ogg goes through
 * write_wav and then the external oggenc program, so both kinds of file start from the same
 * samples.
 */
#include "fixtures.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace audio_test {
namespace {
// Low byte first, as RIFF files require, whatever the byte order of the host: 0x1234 is written as
// 34 12.
void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
// The size field holds the unpadded size while the body is padded to even: 11 is recorded, 12
// bytes follow.
void list_chunk(std::ofstream& out, int size) {
  out.write("LIST", 4);
  put32(out, static_cast<std::uint32_t>(size));
  out.write(std::string(static_cast<std::size_t>(size + (size & 1)), 'x').data(),
            size + (size & 1));
}
}  // namespace

// Samples are written in the order given, so stereo callers pass them interleaved.
void write_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
               WavFormat format) {
  const int bytes_per_sample = format.bits / 8;
  const auto data_size = static_cast<std::uint32_t>(samples.size() * bytes_per_sample);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write("RIFF", 4);
  // 36 is "WAVE" (4), the fmt chunk (24) and the data header (8). Each LIST chunk adds 8 + 12 = 20
  // bytes. Five 16-bit samples without extras give 46.
  put32(out, 36 + data_size + (format.extra_chunks ? 3 * 20 : 0));
  out.write("WAVE", 4);
  if (format.extra_chunks) list_chunk(out, 11);  // odd size: padded to even
  out.write("fmt ", 4);
  put32(out, 16);
  // Format tag 1 is uncompressed PCM.
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(format.channels));
  put32(out, static_cast<std::uint32_t>(format.rate));
  put32(out, static_cast<std::uint32_t>(format.rate * format.channels * bytes_per_sample));
  put16(out, static_cast<std::uint16_t>(format.channels * bytes_per_sample));
  put16(out, static_cast<std::uint16_t>(format.bits));
  if (format.extra_chunks) list_chunk(out, 12);
  out.write("data", 4);
  // Only this field changes for the two odd headers; the samples still follow in full. If both
  // flags are set, open_ended wins.
  put32(out, format.open_ended ? 0xFFFFFFFFu : format.unfinished ? 0u : data_size);
  for (std::int16_t s : samples) {
    if (bytes_per_sample == 1)
      out.put(static_cast<char>(s));
    else
      put16(out, static_cast<std::uint16_t>(s));
  }
  if (format.extra_chunks) list_chunk(out, 12);
}

// Needs oggenc on the search path. For tone.ogg the intermediate file is tone.source.wav, removed
// whether or not encoding worked.
bool write_ogg(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
               WavFormat format) {
  const auto wav = std::filesystem::path(path).replace_extension(".source.wav");
  write_wav(wav, samples, format);
  const std::string command = "oggenc -Q -o '" + path.string() + "' '" + wav.string() + "'";
  const bool ok = std::system(command.c_str()) == 0;
  std::filesystem::remove(wav);
  return ok;
}

std::vector<std::int16_t> ramp(int n, int start) {
  std::vector<std::int16_t> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(start + i);
  return v;
}

std::vector<std::int16_t> mix(audio::SoundTable& table, std::size_t frames) {
  std::vector<std::int16_t> out(2 * frames, 12345);  // the mixer must overwrite everything
  table.mix(out.data(), frames);
  return out;
}

}  // namespace audio_test

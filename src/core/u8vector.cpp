/*
 * Converts byte vectors to and from text, hexadecimal, files and integers of up to 128 bits.
 * Integers are big-endian throughout, and the signed conversions are built from the unsigned ones
 * plus a two's complement step. Malformed text, excessive widths and failed file operations are
 * reported by exceptions, while a file that does not exist is an empty optional.
 */
#include "core/u8vector.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/misc.h"

namespace core {

u8vector string_to_u8vector(std::string_view s) {
  // u8vector_to_string stops at the first zero byte, so text containing one could not be restored
  // from the vector.
  if (s.find('\0') != std::string_view::npos)
    throw std::invalid_argument("string->u8vector: character 0 cannot be converted");
  u8vector v(s.size());
  fill_vector(v.data(), s.data(), s.size());
  return v;
}

std::string u8vector_to_string(std::span<const uint8_t> v) {
  std::string s;
  for (uint8_t b : v) {
    if (b == 0) break;
    s.push_back(char(b));
  }
  return s;
}

std::string u8vector_to_hexstring(std::span<const uint8_t> v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(v.size() * 2);
  for (uint8_t b : v) {
    // High half first: byte 175 is 10 and 15, giving "af".
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 15]);
  }
  return s;
}

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

u8vector hexstring_to_u8vector(std::string_view s) {
  // Checked before the loop, which reads s[i + 1] for every i it visits.
  if (s.size() % 2)
    throw std::out_of_range("hexstring->u8vector: odd number of hexadecimal digits");
  u8vector v;
  v.reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
    // Both digits are tested before they are combined, since -1 marks a bad character. "3F" gives
    // 3 and 15, hence 63; either letter case is accepted.
    if (hi < 0 || lo < 0)
      throw std::invalid_argument("hexstring->u8vector: not a hexadecimal byte: " +
                                  std::string(s.substr(i, 2)));
    v.push_back(uint8_t(hi << 4 | lo));
  }
  return v;
}

// Writes a temporary file beside the target and renames it over the target after a successful
// write and close. Readers of path therefore find the old content or the new, not a partly written
// file, and a failure leaves the old file in place.
void u8vector_to_file(std::span<const uint8_t> v, const std::string& path) {
  // The temporary name carries the process id and a per-call number, so that no two writers
  // (processes or threads) ever share one.
  static std::atomic<unsigned long> serial{0};
  const std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "." +
                          std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f)
    throw std::runtime_error("u8vector->file: cannot create " + tmp + ": " + std::strerror(errno));
  const bool written = v.empty() || std::fwrite(v.data(), 1, v.size(), f) == v.size();
  // The file is closed even after a failed write, and the result counts because buffered bytes may
  // reach the disk only now, for example when it is full.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(tmp, ec);
    throw std::runtime_error("u8vector->file: cannot write " + tmp);
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // A second error code keeps the cleanup from overwriting ec, whose text goes into the
    // exception.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    throw std::runtime_error("u8vector->file: cannot replace " + path + ": " + ec.message());
  }
}

std::optional<u8vector> file_to_u8vector(const std::string& path) {
  std::error_code ec;
  // A path whose existence cannot be determined also gives nullopt, because exists returns false
  // when it sets ec.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    throw std::runtime_error("file->u8vector: cannot open " + path + ": " + std::strerror(errno));
  u8vector v;
  uint8_t chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) v.insert(v.end(), chunk, chunk + got);
  // fread returns 0 both at the end of the file and on an error, so the flag tells them apart; it
  // must be read before the stream is closed.
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) throw std::runtime_error("file->u8vector: cannot read " + path);
  return v;
}

namespace {
void check_width(std::size_t bytecount, const char* who) {
  if (bytecount > 16) throw std::out_of_range(std::string(who) + ": width above 16 bytes");
}
}  // namespace

uint128 u8vector_to_uXX(std::span<const uint8_t> v, std::size_t bytecount, std::size_t offset) {
  check_width(bytecount, "u8vector->uXX");
  // The offset is tested first so that the subtraction cannot wrap, and no sum of offset and
  // bytecount is formed that could overflow.
  if (offset > v.size() || bytecount > v.size() - offset)
    throw std::out_of_range("u8vector->uXX: " + std::to_string(bytecount) + " bytes at offset " +
                            std::to_string(offset) + " outside a vector of " +
                            std::to_string(v.size()));
  uint128 r = 0;
  // Each step moves earlier bytes up by eight bits: 1, 2 gives 1 * 256 + 2 = 258. A bytecount of 0
  // gives 0.
  for (std::size_t i = 0; i < bytecount; ++i) r = r << 8 | v[offset + i];
  return r;
}

u8vector uXX_to_u8vector(int128 n, std::size_t bytecount) {
  check_width(bytecount, "uXX->u8vector");
  u8vector v(bytecount);
  uint128 u = uint128(n);  // two's complement bytes for negative n
  // Fills from the last byte backwards, lowest bits first. -2 in two bytes gives 255, 254, and
  // bits beyond the width are dropped, so 258 in one byte gives 2.
  for (std::size_t i = bytecount; i-- > 0;) {
    v[i] = uint8_t(u & 255);
    u >>= 8;
  }
  return v;
}

int128 uXX_to_sXX(uint128 u, std::size_t bytecount) {
  check_width(bytecount, "uXX->sXX");
  // Without this exit, bits - 1 below would wrap around and be used as a shift count.
  if (bytecount == 0) return int128(u);
  const std::size_t bits = 8 * bytecount;
  // At full width the cast alone reinterprets the top bit, and shifting by 128 would be undefined.
  // For narrower widths the upper half is lowered by 2^bits: one byte of 200 becomes 200 - 256 =
  // -56.
  if (bits == 128) return int128(u);
  // Unsigned arithmetic: exact whenever the result fits, and no overflow for u above 2^127.
  if (u >= uint128(1) << (bits - 1)) return int128(u - (uint128(1) << bits));
  return int128(u);
}

uint128 sXX_to_uXX(int128 s, std::size_t bytecount) {
  check_width(bytecount, "sXX->uXX");
  const std::size_t bits = 8 * bytecount;
  // Adds 2^bits to a negative value, so -56 in one byte becomes 200. At 16 bytes the cast below
  // already has that effect, and the shift would be undefined.
  if (s < 0 && bits < 128) return uint128(s + (int128(1) << bits));
  return uint128(s);
}

int128 u8vector_to_sXX(std::span<const uint8_t> v, std::size_t bytecount, std::size_t offset) {
  return uXX_to_sXX(u8vector_to_uXX(v, bytecount, offset), bytecount);
}

u8vector sXX_to_u8vector(int128 s, std::size_t bytecount) {
  return uXX_to_u8vector(int128(sXX_to_uXX(s, bytecount)), bytecount);
}

uint128 u8vector_to_integer(std::span<const uint8_t> v) {
  std::size_t first = 0;
  while (first < v.size() && v[first] == 0) ++first;
  // Leading zeros do not count toward the limit, so a 20-byte vector starting with four zeros is
  // accepted. An empty or all-zero vector gives 0.
  if (v.size() - first > 16)
    throw std::out_of_range("u8vector->integer: value wider than 128 bits");
  uint128 r = 0;
  for (std::size_t i = first; i < v.size(); ++i) r = r << 8 | v[i];
  return r;
}

u8vector integer_to_u8vector(uint128 n) {
  u8vector v;
  while (n != 0) {
    // The lowest byte comes out first, so each later one goes in front: 258 yields 2, then 1, 2.
    v.insert(v.begin(), uint8_t(n & 255));
    n >>= 8;
  }
  // Zero skips the loop and is stored as a single 0 byte. Other results have no leading zeros, so
  // a round trip through u8vector_to_integer turns 0, 5 into just 5.
  if (v.empty()) v.push_back(0);
  return v;
}

}  // namespace core

#include "core/fastlz.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace core {
namespace {

// Block layout (both levels): byte 0 carries the level in its top three bits and opens a
// literal run.  Every further instruction starts with an opcode whose top three bits t say
// what follows: 0 a literal run of (low bits + 1) bytes, 1..6 a match of t + 2 bytes, 7 a
// longer match whose length follows in extension bytes.  A match's distance is a 13-bit field
// (low five opcode bits, then the instruction's last byte) plus one; at level 2 the field value
// 8191 escapes to a far distance of 8192 plus a 16-bit big-endian value.
constexpr std::size_t kMaxLiteralRun = 32;
constexpr std::size_t kLevel1MaxMatch = 264;
constexpr std::size_t kLevel1MaxDistance = 8191;
constexpr std::size_t kNearMaxDistance = 8191;
constexpr std::size_t kFarBase = 8192;
constexpr std::size_t kFarMaxDistance = 8192 + 65532;
// A far match costs four bytes, so shorter ones do not pay.
constexpr std::size_t kFarMinMatch = 5;
// Below this size the input goes out as literals only.
constexpr std::size_t kMinMatchInput = 16;
constexpr int kMaxHashBits = 13;

inline uint32_t read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint64_t read64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// First three bytes at p as an integer (p + 3 must still be readable).
inline uint32_t triple(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little)
    return read32(p) & 0xFFFFFF;
  else
    return read32(p) >> 8;
}

inline uint32_t hash_triple(uint32_t v, int bits) {
  return (v * 2654435761u) >> (32 - bits);
}

// Number of equal leading bytes of a word difference.
inline std::size_t equal_bytes(uint64_t diff) {
  if constexpr (std::endian::native == std::endian::little)
    return std::size_t(std::countr_zero(diff)) / 8;
  else
    return std::size_t(std::countl_zero(diff)) / 8;
}

uint8_t* emit_literals(uint8_t* op, const uint8_t* src, std::size_t n) {
  while (n >= kMaxLiteralRun) {
    *op++ = kMaxLiteralRun - 1;
    std::memcpy(op, src, kMaxLiteralRun);
    op += kMaxLiteralRun;
    src += kMaxLiteralRun;
    n -= kMaxLiteralRun;
  }
  if (n) {
    *op++ = uint8_t(n - 1);
    std::memcpy(op, src, n);
    op += n;
  }
  return op;
}

// len >= 3, 1 <= dist <= kLevel1MaxDistance.
uint8_t* emit_match_level1(uint8_t* op, std::size_t len, std::size_t dist) {
  const std::size_t d = dist - 1;
  const uint8_t high = uint8_t(d >> 8), low = uint8_t(d & 255);
  // Split so that the last piece keeps at least 3 bytes.
  while (len > kLevel1MaxMatch) {
    *op++ = uint8_t(7 << 5 | high);
    *op++ = uint8_t(kLevel1MaxMatch - 2 - 9);
    *op++ = low;
    len -= kLevel1MaxMatch - 2;
  }
  if (len < 9) {
    *op++ = uint8_t((len - 2) << 5 | high);
  } else {
    *op++ = uint8_t(7 << 5 | high);
    *op++ = uint8_t(len - 9);
  }
  *op++ = low;
  return op;
}

// len >= 3, 1 <= dist <= kFarMaxDistance.
uint8_t* emit_match_level2(uint8_t* op, std::size_t len, std::size_t dist) {
  const bool far = dist > kNearMaxDistance;
  const std::size_t d = far ? 8191 : dist - 1;
  const uint8_t high = uint8_t(d >> 8), low = uint8_t(d & 255);
  if (len < 9) {
    *op++ = uint8_t((len - 2) << 5 | high);
  } else {
    *op++ = uint8_t(7 << 5 | high);
    std::size_t rest = len - 9;
    while (rest >= 255) {
      *op++ = 255;
      rest -= 255;
    }
    *op++ = uint8_t(rest);
  }
  *op++ = low;
  if (far) {
    const std::size_t x = dist - kFarBase;
    *op++ = uint8_t(x >> 8);
    *op++ = uint8_t(x & 255);
  }
  return op;
}

// One greedy pass: a hash of the three bytes at each position finds the last position with
// the same hash; a candidate within reach whose bytes agree becomes a match, extended as far
// as it goes.  The last four bytes always go out as literals, so a block ends with a literal run.
template <int Level>
std::size_t compress_block(const uint8_t* in, std::size_t n, uint8_t* out) {
  if (n == 0) return 0;
  uint8_t* op = out;
  if (n < kMinMatchInput) {
    op = emit_literals(op, in, n);
  } else {
    int bits = 8;
    while (bits < kMaxHashBits && (std::size_t(1) << bits) < n) ++bits;
    uint32_t table[std::size_t(1) << kMaxHashBits];
    std::memset(table, 0, sizeof(uint32_t) << bits);

    constexpr std::size_t max_dist = Level == 1 ? kLevel1MaxDistance : kFarMaxDistance;
    const std::size_t match_limit = n - 4;   // no match covers the last four bytes
    const std::size_t search_limit = n - 7;  // leaves room for a 3-byte match
    std::size_t anchor = 0;
    std::size_t ip = 1;  // byte 0 always opens the first literal run
    while (ip <= search_limit) {
      const uint32_t seq = triple(in + ip);
      const uint32_t h = hash_triple(seq, bits);
      const std::size_t ref = table[h];
      table[h] = uint32_t(ip);
      const std::size_t dist = ip - ref;
      if (dist == 0 || dist > max_dist || triple(in + ref) != seq) {
        // Step faster through incompressible stretches, but never so fast that a repeat
        // of a few dozen bytes slips through.
        ip += 1 + std::min<std::size_t>((ip - anchor) >> 7, 3);
        continue;
      }
      const std::size_t max_len = match_limit - ip;
      std::size_t len = 3;
      while (len + 8 <= max_len) {
        const uint64_t diff = read64(in + ref + len) ^ read64(in + ip + len);
        if (diff) {
          len += equal_bytes(diff);
          goto extended;
        }
        len += 8;
      }
      while (len < max_len && in[ref + len] == in[ip + len]) ++len;
    extended:
      if (Level == 2 && dist > kNearMaxDistance && len < kFarMinMatch) {
        ++ip;
        continue;
      }
      op = emit_literals(op, in + anchor, ip - anchor);
      op = Level == 1 ? emit_match_level1(op, len, dist) : emit_match_level2(op, len, dist);
      ip += len;
      anchor = ip;
      if (ip <= search_limit) {
        table[hash_triple(triple(in + ip - 2), bits)] = uint32_t(ip - 2);
        table[hash_triple(triple(in + ip - 1), bits)] = uint32_t(ip - 1);
      }
    }
    op = emit_literals(op, in + anchor, n - anchor);
  }
  if (Level == 2) out[0] |= 1 << 5;
  return std::size_t(op - out);
}

// Copies a match of len bytes at distance dist (dist <= bytes written, len <= room).
// The result is as if the bytes were copied one at a time, so a distance shorter than
// the length repeats the last dist bytes.  The word stores may write up to 15 bytes past
// the part they cover, so they cover only what leaves that slack inside the capacity; the
// rest goes one byte at a time.
inline void copy_match(uint8_t* op, std::size_t len, std::size_t dist, std::size_t room) {
  const uint8_t* ref = op - dist;
  const std::size_t fast = room > 16 ? std::min(len, room - 16) : 0;
  if (fast == 0) {
  } else if (dist >= 16) {
    for (std::size_t i = 0; i < fast; i += 16) std::memcpy(op + i, ref + i, 16);
  } else if (dist >= 8) {
    for (std::size_t i = 0; i < fast; i += 8) std::memcpy(op + i, ref + i, 8);
  } else {
    // Short period: build 8 bytes of the repeating pattern once and store them at every
    // multiple of the period that fits in 8, so no load waits on a store just made.
    uint64_t word;
    if (dist == 1) {
      word = ref[0] * 0x0101010101010101ull;
    } else if (dist == 2) {
      uint16_t half;
      std::memcpy(&half, ref, 2);
      word = half * 0x0001000100010001ull;
    } else if (dist == 4) {
      uint32_t quarter;
      std::memcpy(&quarter, ref, 4);
      word = quarter * 0x0000000100000001ull;
    } else {
      uint8_t pattern[8];
      for (std::size_t j = 0; j < dist; ++j) pattern[j] = ref[j];
      for (std::size_t j = dist; j < 8; ++j) pattern[j] = pattern[j - dist];
      std::memcpy(&word, pattern, 8);
    }
    if (8 % dist == 0) {
      for (std::size_t i = 0; i < fast; i += 16) {
        std::memcpy(op + i, &word, 8);
        std::memcpy(op + i + 8, &word, 8);
      }
    } else {
      static constexpr uint8_t kStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};
      const std::size_t step = kStep[dist];
      for (std::size_t i = 0; i < fast; i += step) std::memcpy(op + i, &word, 8);
    }
  }
  for (std::size_t i = fast; i < len; ++i) op[i] = ref[i];
}

}  // namespace

std::size_t fastlz_compress_level(int level, const void* input, std::size_t length, void* output) {
  const auto* in = static_cast<const uint8_t*>(input);
  auto* out = static_cast<uint8_t*>(output);
  if (level == 1) return compress_block<1>(in, length, out);
  if (level == 2) return compress_block<2>(in, length, out);
  return 0;
}

std::size_t fastlz_compress(const void* input, std::size_t length, void* output) {
  return fastlz_compress_level(length < 65536 ? 1 : 2, input, length, output);
}

namespace {
// Decodes a block whose level mark has been checked; one instance per level keeps the level
// tests out of the loop.
template <bool level2>
std::size_t decompress_block(const uint8_t* ip, const uint8_t* const ip_end, uint8_t* const out,
                             uint8_t* const op_end) {
  uint8_t* op = out;
  unsigned ctrl = *ip++ & 31;  // the first instruction is always a literal run
  for (;;) {
    if (ctrl < 32) {
      const std::size_t run = ctrl + 1;
      if (std::size_t(ip_end - ip) < run || std::size_t(op_end - op) < run) return 0;
      if (std::size_t(ip_end - ip) >= kMaxLiteralRun && std::size_t(op_end - op) >= kMaxLiteralRun)
        std::memcpy(op, ip, kMaxLiteralRun);  // fixed-size copy; the excess is overwritten later
      else
        std::memcpy(op, ip, run);
      ip += run;
      op += run;
    } else {
      const std::size_t room = std::size_t(op_end - op);
      std::size_t len = (ctrl >> 5) + 2;
      std::size_t d13 = std::size_t(ctrl & 31) << 8;
      if (len == 9) {
        if constexpr (!level2) {
          if (ip == ip_end) return 0;
          len += *ip++;
        } else {
          unsigned code;
          do {
            if (ip == ip_end) return 0;
            code = *ip++;
            len += code;
            if (len > room) return 0;  // also keeps the sum far from overflow
          } while (code == 255);
        }
      }
      if (ip == ip_end) return 0;
      d13 += *ip++;
      std::size_t dist = d13 + 1;
      if (level2 && d13 == 8191) {
        if (ip_end - ip < 2) return 0;
        dist = kFarBase + (std::size_t(ip[0]) << 8 | ip[1]);
        ip += 2;
      }
      if (dist > std::size_t(op - out) || len > room) return 0;
      copy_match(op, len, dist, room);
      op += len;
    }
    if (ip == ip_end) break;
    ctrl = *ip++;
  }
  return std::size_t(op - out);
}
}  // namespace

std::size_t fastlz_decompress(const void* input, std::size_t length, void* output,
                              std::size_t capacity) {
  if (length == 0) return 0;
  const auto* in = static_cast<const uint8_t*>(input);
  auto* out = static_cast<uint8_t*>(output);
  switch (in[0] >> 5) {
    case 0:
      return decompress_block<false>(in, in + length, out, out + capacity);
    case 1:
      return decompress_block<true>(in, in + length, out, out + capacity);
    default:
      return 0;  // marks 010 to 111 name no level
  }
}

}  // namespace core

/*
 * Computes three checksums over byte ranges: the 8-bit and 16-bit ones need no table, while the
 * 32-bit one reads a table that a once-flag fills on first use, so concurrent callers wait for the
 * fill.
 */
#include "core/crc.h"

#include <mutex>

namespace core {
namespace {
uint32_t table[256];
std::once_flag table_once;
}  // namespace

void crc32_init_table() {
  std::call_once(table_once, [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      table[i] = c;
    }
  });
}

uint8_t crc8_byte(uint8_t reg, uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    const bool carry = reg & 0x80;
    reg = uint8_t(reg << 1 | ((byte >> bit) & 1));
    if (carry) reg ^= 0xD5;
  }
  return reg;
}

uint8_t crc8(const uint8_t* bytes, std::size_t length) {
  uint8_t reg = 0;
  for (std::size_t i = 0; i < length; ++i) reg = crc8_byte(reg, bytes[i]);
  // Message bits enter at the low end of the register, so the last byte still sits there
  // unreduced; eight zero bits push it through. Empty input gives 0.
  return crc8_byte(reg, 0);
}

uint16_t crc16_ccitt(const uint8_t* bytes, std::size_t length) {
  // An empty input returns this seed, 0xFFFF.
  uint16_t r = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    uint16_t x = uint16_t(r >> 8 | r << 8);
    x ^= bytes[i];
    x ^= uint16_t((x & 0xFF) >> 4);
    x ^= uint16_t(x << 12);
    x ^= uint16_t((x & 0xFF) << 5);
    r = x;
  }
  return r;
}

uint32_t crc32(const uint8_t* bytes, std::size_t count) {
  if (count <= 3) return 0;
  crc32_init_table();
  uint32_t r = ~(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
                 uint32_t(bytes[3]));
  for (std::size_t i = 4; i < count; ++i) r = (r << 8 | bytes[i]) ^ table[r >> 24];
  return ~r;
}

}  // namespace core

#pragma once
// Cyclic redundancy checks over bytes: CRC-8/DVB-S2, CRC-16/CCITT-FALSE and the engine's own
// CRC-32 variant (not the standard CRC-32: see crc32).  Any thread; no failure modes.
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

// Fills the 256-entry table of crc32.  Core set-up calls it once; further calls do nothing,
// and crc32 calls it itself, so the table is never read unfilled.
void crc32_init_table();

// Feeds one byte (eight bits, most significant first, polynomial 0xD5) into the register reg
// and returns the new register.
uint8_t crc8_byte(uint8_t reg, uint8_t byte);
uint8_t crc8(const uint8_t* bytes, std::size_t length);
uint16_t crc16_ccitt(const uint8_t* bytes, std::size_t length);
// 0 below four bytes; otherwise the first four bytes seed the register (inverted) and each
// further byte is shifted in through the table of polynomial 0x04C11DB7, with no zero bytes
// fed at the end, and the register is inverted again.
uint32_t crc32(const uint8_t* bytes, std::size_t count);

inline uint32_t u8vector_crc8(std::span<const uint8_t> v) {
  return crc8(v.data(), v.size());
}
inline uint32_t u8vector_crc16_ccitt(std::span<const uint8_t> v) {
  return crc16_ccitt(v.data(), v.size());
}
inline uint32_t u8vector_crc32(std::span<const uint8_t> v) {
  return crc32(v.data(), v.size());
}

}  // namespace core

#include "core/crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// The direct (non-augmented) form of CRC-8/DVB-S2: polynomial 0xD5, start 0, no reflection.
uint32_t dvb_s2(const Bytes& v) {
  uint8_t r = 0;
  for (uint8_t b : v) {
    r ^= b;
    for (int k = 0; k < 8; ++k) r = uint8_t((r & 0x80) ? (r << 1) ^ 0xD5 : r << 1);
  }
  return r;
}

TEST(Crc, CheckValues) {
  core::crc32_init_table();
  core::crc32_init_table();  // a second call changes nothing
  struct Case {
    const char* name;
    Bytes data;
    uint32_t crc8, crc16, crc32;
  };
  const Case cases[] = {
      {"empty", {}, 0, 0xFFFF, 0},
      {"one byte", {0x61}, dvb_s2({0x61}), 0x9D77, 0},
      {"abc", bytes("abc"), 0x5A, 0x514A, 0},
      {"abcd", bytes("abcd"), dvb_s2(bytes("abcd")), 0x2CF6, 0x61626364},
      {"123456789", bytes("123456789"), 0xBC, 0x29B1, 0x74527081},
      {"four 0xFF", Bytes(4, 0xFF), 0x21, 0x1D0F, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::u8vector_crc8(c.data), c.crc8);
    EXPECT_EQ(core::u8vector_crc16_ccitt(c.data), c.crc16);
    EXPECT_EQ(core::u8vector_crc32(c.data), c.crc32);
  }
}

// Bit-at-a-time CRC-32/BZIP2 (polynomial 0x04C11DB7, not reflected, inverted in and out).
uint32_t bzip2(const uint8_t* p, std::size_t n) {
  uint32_t r = 0xFFFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    r ^= uint32_t(p[i]) << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  }
  return ~r;
}

// The engine's CRC-32 is the BZIP2 CRC of all but the last four bytes, XORed with those four;
// the shift-register CRC-8 equals the direct CRC-8/DVB-S2.
TEST(Crc, AgreesWithTheBitwiseDefinitions) {
  std::mt19937 rng(7);
  for (std::size_t n : {4u, 5u, 9u, 64u, 1000u}) {
    SCOPED_TRACE(n);
    Bytes v(n);
    for (auto& b : v) b = uint8_t(rng());
    const uint32_t tail =
        uint32_t(v[n - 4]) << 24 | uint32_t(v[n - 3]) << 16 | uint32_t(v[n - 2]) << 8 | v[n - 1];
    EXPECT_EQ(core::u8vector_crc32(v), bzip2(v.data(), n - 4) ^ tail);
    EXPECT_EQ(core::u8vector_crc8(v), dvb_s2(v));
  }
}

}  // namespace

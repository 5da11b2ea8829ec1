/*
 * Checks the byte-vector compressor from both sides. The packed form starts with a method byte, 0
 * for stored and otherwise FastLZ, followed by the payload. Tests look at that envelope,
 * round-trip data around the size limits, then damage packed data or lower the output cap and
 * count the log lines that result.
 */
#include "core/compress.h"

#include <gtest/gtest.h>

#include <random>

#include "core/unit_test.h"
#include "support/log_capture.h"

namespace {
using core::u8vector;
using testing_support::LogCapture;

// The fixed seed makes each run use the same bytes, so a failing size can be reproduced.
u8vector random_bytes(std::size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  u8vector v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

std::size_t failures(const LogCapture& log) {
  std::size_t n = 0;
  for (const auto& line : log.lines())
    if (line.type == "ERROR" && line.message == "fastlz: decompression failed") ++n;
  return n;
}

TEST(U8vectorCompress, EnvelopeAndLevelFollowTheSize) {
  struct Case {
    std::size_t n;
    uint8_t method;
    int mark;  // level mark of the FastLZ block, -1 when stored
  };
  // Sizes sit on both sides of the two limits: 15 bytes are stored and 16 compressed, while 65535
  // gets level mark 0 and 65536 gets 1.
  const Case cases[] = {{0, 0, -1},  {1, 0, -1},    {15, 0, -1},   {16, 1, 0},
                        {100, 1, 0}, {65535, 1, 0}, {65536, 1, 1}, {100000, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const u8vector v = random_bytes(c.n, c.n);
    const u8vector packed = core::u8vector_compress(v);
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(packed[0], c.method);
    if (c.mark < 0) {
      EXPECT_EQ(u8vector(packed.begin() + 1, packed.end()), v);
    } else {
      // The mark occupies the top three bits of the first FastLZ byte, right after the method
      // byte.
      EXPECT_EQ(packed[1] >> 5, c.mark);
      EXPECT_GT(packed.size(), v.size());  // random data grows and is still stored compressed
    }
  }
}

TEST(U8vectorCompress, RoundTripsRandomAndConstantData) {
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 1000u, 65535u, 65536u, 100000u}) {
    for (bool constant : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (constant ? " constant" : " random"));
      const u8vector v = constant ? u8vector(n, 7) : random_bytes(n, n + 1);
      const auto back = core::u8vector_decompress(core::u8vector_compress(v));
      ASSERT_TRUE(back);
      EXPECT_EQ(*back, v);
    }
  }
}

TEST(U8vectorDecompress, AnyNonZeroMethodMeansFastLZ) {
  u8vector packed = core::u8vector_compress(u8vector(300, 9));
  for (int method : {1, 2, 128, 255}) {
    SCOPED_TRACE(method);
    packed[0] = uint8_t(method);
    const auto back = core::u8vector_decompress(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, u8vector(300, 9));
  }
}

TEST(U8vectorDecompress, UndecodablePayloadLogsOnceAndFails) {
  u8vector bad_level = core::u8vector_compress(u8vector(300, 9));
  // Keeps the low five bits and sets the top three to 010, a mark the compressor does not write in
  // the sizes tested above.
  bad_level[1] = uint8_t((bad_level[1] & 31) | 0x40);
  const u8vector truncated = [] {
    u8vector v = core::u8vector_compress(random_bytes(1000, 3));
    // With half the bytes gone, the input ends before the encoded data does.
    v.resize(v.size() / 2);
    v.push_back(0xe0);
    return v;
  }();
  struct Case {
    const char* name;
    u8vector data;
    std::size_t lines;
  };
  const Case cases[] = {
      {"level mark 010", bad_level, 1},
      {"truncated", truncated, 1},
      {"method byte alone", {1}, 1},
      {"empty input", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(core::u8vector_decompress(c.data));
    EXPECT_EQ(failures(log), c.lines);
    // The total must match too, so a failure may not log anything besides the expected line.
    EXPECT_EQ(log.lines().size(), c.lines);
  }
}

TEST(U8vectorDecompress, OutputAboveTheCapFailsInsteadOfGrowing) {
  // A mebibyte of zeros packs very small, so the size of the input gives no warning of the output;
  // the cap of 65536 has to be enforced while decoding.
  const u8vector big(1 << 20, 0);
  const u8vector packed = core::u8vector_compress(big);
  LogCapture log;
  EXPECT_FALSE(core::u8vector_decompress(packed, 1 << 16));
  EXPECT_EQ(failures(log), 1u);
  const auto back = core::u8vector_decompress(packed, 1 << 20);  // exactly at the cap is fine
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), big.size());
}

TEST(U8vectorCompress, RegisteredSelfTestsPass) {
  // Registration comes first because unit_test finds the self-tests by name.
  core::compress_register_selftests();
  EXPECT_TRUE(core::unit_test("u8vector-compress"));
}

}  // namespace

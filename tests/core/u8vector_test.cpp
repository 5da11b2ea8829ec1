/*
 * Tests reading and writing integers in byte vectors, and turning vectors into text, hex and
 * files. Integers are big-endian, with widths counted in bytes, and the wide cases rest on 128-bit
 * arithmetic. Reads past the end and malformed text raise exceptions, while a missing file is an
 * ordinary empty result. File writes replace the target as a whole, which the last test checks
 * with two threads.
 */
#include "core/u8vector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace {
using core::u8vector;

TEST(U8vector, ReadsBigEndianIntegers) {
  const u8vector v = {0x12, 0x34};
  EXPECT_EQ(core::u8vector_to_u16(v), 0x1234u);
  // The second argument is the offset of the first byte, so the two leading zeros are skipped.
  EXPECT_EQ(core::u8vector_to_u32(u8vector{0, 0, 1, 2, 3, 4}, 2), 0x01020304u);
  EXPECT_EQ(core::u8vector_to_s16(u8vector{0xFF, 0xFE}), -2);
  EXPECT_EQ(core::u8vector_to_u24(u8vector{0xFF, 0xFF, 0xFF}), 0xFFFFFFu);
  // Six bytes of 0xFF must be sign-extended to the full result; without that they would read as
  // 2^48 - 1.
  EXPECT_EQ(core::u8vector_to_s48(u8vector(6, 0xFF)), -1);
  EXPECT_EQ(core::u8vector_to_u64(u8vector(8, 0xFF)), UINT64_MAX);
  EXPECT_EQ(core::u8vector_to_uXX(v, 0), 0u);
  // With just the top bit of twelve bytes set, the unsigned value is 2^95 and the signed one is
  // -2^95.
  u8vector top(12, 0);
  top[0] = 0x80;
  EXPECT_TRUE(core::u8vector_to_u96(top) == core::uint128(1) << 95);
  EXPECT_TRUE(core::u8vector_to_s96(top) == -(core::int128(1) << 95));
}

TEST(U8vector, WritesTheLowBytesBigEndian) {
  struct Case {
    const char* name;
    u8vector got, expect;
  };
  u8vector top(12, 0);
  top[0] = 0x80;
  // Fixed widths keep the low bytes and drop the rest without an error: 0x12345 leaves 0x23, 0x45.
  // The integer form picks the shortest length instead, 1 byte for 255 and 2 for 256, but zero
  // still takes one byte and not none.
  const Case cases[] = {
      {"u16 drops the high part", core::u16_to_u8vector(0x12345), {0x23, 0x45}},
      {"s16 -2", core::s16_to_u8vector(-2), {0xFF, 0xFE}},
      {"u32", core::u32_to_u8vector(0x01020304), {1, 2, 3, 4}},
      {"s24 -1", core::s24_to_u8vector(-1), {0xFF, 0xFF, 0xFF}},
      {"u96 2^95", core::u96_to_u8vector(core::int128(1) << 95), top},
      {"integer 255", core::integer_to_u8vector(255), {255}},
      {"integer 256", core::integer_to_u8vector(256), {1, 0}},
      {"integer 0", core::integer_to_u8vector(0), {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expect);
  }
}

TEST(U8vector, SignConversionsAndArbitraryLengthIntegers) {
  // The second argument is the width in bytes. With one byte, 128 has the sign bit set and becomes
  // 128 - 256 = -128, while 127 is unchanged.
  EXPECT_TRUE(core::uXX_to_sXX(128, 1) == -128);
  EXPECT_TRUE(core::uXX_to_sXX(127, 1) == 127);
  EXPECT_TRUE(core::sXX_to_uXX(-1, 2) == 65535);
  EXPECT_TRUE(core::sXX_to_uXX(5, 2) == 5);
  EXPECT_TRUE(core::u8vector_to_integer(u8vector{1, 0, 0}) == 65536);
  EXPECT_TRUE(core::u8vector_to_integer(u8vector{}) == 0);
  u8vector wide(20, 0);  // leading zeros do not count against the width
  wide[19] = 9;
  EXPECT_TRUE(core::u8vector_to_integer(wide) == 9);
  // Seventeen significant bytes are 136 bits, more than the 128-bit result can hold.
  EXPECT_THROW(core::u8vector_to_integer(u8vector(17, 1)), std::out_of_range);
}

// u - 2^(8 bytecount) is taken exactly whenever the result fits, even for u in the top half of
// the 128-bit range (no signed overflow on the way).
TEST(U8vector, SignConversionOfValuesWiderThanTheWidth) {
  const core::uint128 top = core::uint128(1) << 127;
  // The bits above the width are kept: 2^127 - 256 is the answer, not the low byte alone. 2^127
  // itself does not fit the signed type, so converting before subtracting would go wrong.
  EXPECT_TRUE(core::uXX_to_sXX(top, 1) == core::int128(top - 256));
  EXPECT_TRUE(core::uXX_to_sXX(top + 255, 1) == core::int128(top - 1));
  EXPECT_TRUE(core::uXX_to_sXX(0xFFFE, 2) == -2);
}

TEST(U8vector, ReadsOutsideTheVectorRaise) {
  const u8vector v = {1, 2, 3};
  EXPECT_THROW(core::u8vector_to_u32(v), std::out_of_range);
  EXPECT_THROW(core::u8vector_to_u16(v, 2), std::out_of_range);
  // Offset plus width would wrap round to 1 here and pass a check written as a plain sum.
  EXPECT_THROW(core::u8vector_to_u16(v, SIZE_MAX), std::out_of_range);
  // The width itself is refused, since 17 bytes exceed 128 bits. Unlike in the integer form,
  // leading zeros do not help.
  EXPECT_THROW(core::u8vector_to_uXX(u8vector(20, 0), 17), std::out_of_range);
  EXPECT_EQ(core::u8vector_to_u16(v, 1), 0x0203u);
}

TEST(U8vector, TextAndHexConversions) {
  // The text ends at the first zero byte, so the 33 after it is lost.
  EXPECT_EQ(core::u8vector_to_string(u8vector{72, 105, 0, 33}), "Hi");
  EXPECT_EQ(core::u8vector_to_string(u8vector{0, 65}), "");
  EXPECT_EQ(core::string_to_u8vector("A\xff"), (u8vector{65, 255}));
  // The explicit length keeps the zero inside the string; a plain literal would end at "a". Such
  // text is refused because reading it back would cut it short.
  EXPECT_THROW(core::string_to_u8vector(std::string("a\0b", 3)), std::invalid_argument);
  EXPECT_EQ(core::u8vector_to_hexstring(u8vector{10, 255}), "0aff");
  EXPECT_EQ(core::u8vector_to_hexstring(u8vector{}), "");
  EXPECT_EQ(core::hexstring_to_u8vector("0aFF"), (u8vector{10, 255}));
  EXPECT_EQ(core::hexstring_to_u8vector(""), u8vector{});
  // An odd number of digits and a bad digit raise different exception types.
  EXPECT_THROW(core::hexstring_to_u8vector("abc"), std::out_of_range);
  EXPECT_THROW(core::hexstring_to_u8vector("0g"), std::invalid_argument);
  // Even in length, but a general number parser would accept the sign, so each character has to be
  // checked as a hex digit.
  EXPECT_THROW(core::hexstring_to_u8vector("-1"), std::invalid_argument);
}

TEST(U8vector, FilesRoundTripAndMissingIsNullopt) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "data.bin").string();
  EXPECT_FALSE(core::file_to_u8vector(path));
  // Zero bytes inside and at the end must survive, so neither text handling nor a terminator may
  // come into play.
  const u8vector v = {0, 1, 2, 255, 0};
  core::u8vector_to_file(v, path);
  EXPECT_EQ(core::file_to_u8vector(path), v);
  core::u8vector_to_file(u8vector{}, path);  // replaces
  // An empty file gives an empty vector, which is distinct from the empty optional of a missing
  // file.
  EXPECT_EQ(core::file_to_u8vector(path), u8vector{});
  // Only the target remains: the temporary file was renamed into place.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_THROW(core::u8vector_to_file(v, (dir.path() / "no" / "such" / "x").string()),
               std::runtime_error);
}

// Two threads replacing one file: each write is whole, so the file ends as one of the two
// contents, never a mix of both.
TEST(U8vector, ConcurrentWritesOfOneFileNeverMix) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "shared.bin").string();
  // The sizes and letters differ so that a mix shows: a short write over a long file would leave
  // 's' bytes followed by 'b' bytes.
  const u8vector big(1 << 20, 'b'), small(1 << 16, 's');
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto write = [&](const u8vector& v) {
      for (int i = 0; i < 5; ++i) core::u8vector_to_file(v, path);
    };
    // Threads copy their arguments unless given references. Both vectors outlive the threads,
    // which are joined before the file is read.
    std::thread a(write, std::cref(big)), b(write, std::cref(small));
    a.join();
    b.join();
    const auto got = core::file_to_u8vector(path);
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == big || *got == small) << "size " << got->size();
  }
  // After 20 rounds of 2 threads with 5 writes, 200 in all, no temporary file may be left over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace

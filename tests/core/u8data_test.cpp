/*
 * Tests views onto one shared byte vector. A view is just a start and an end offset, resolved
 * against whichever vector was installed last, so installing another one changes what existing
 * views mean. Misuse is written to the log and answered with a harmless result such as zero, a
 * null pointer or the parent view, which is why the tests check the log together with the return
 * value.
 */
#include "core/u8data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/log_capture.h"

namespace {
using core::U8Data;
using core::u8vector;
using testing_support::LogCapture;

// Gives a test a freshly installed vector and a log capture. The captured lines pile up during a
// test, so counts of lines hold only from the last clear.
class U8data : public ::testing::Test {
 protected:
  // A 10-byte backing vector 0, 1, …, 9.
  void SetUp() override { all_ = core::u8vector_to_u8data({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); }
  // The installed vector is global and would outlive the test, so it is dropped here.
  void TearDown() override { core::u8data(); }
  U8Data all_;
  LogCapture log_;
};

TEST_F(U8data, InstallingAVectorRedirectsEveryView) {
  // A copy of the offsets 0 and 10. It does not keep the old ten bytes reachable once another
  // vector is installed.
  const U8Data first = all_;
  core::u8vector_to_u8data({42, 43});
  EXPECT_EQ(core::u8data_ref(first, 0), 0);  // (0 . 10) is no longer valid on 2 bytes
  EXPECT_TRUE(log_.contains("ERROR", "u8data-ref: invalid data"));
  EXPECT_EQ(core::u8data_ref(U8Data{0, 2}, 1), 43);
  // The optional length limits the view to the first bytes. A length beyond the vector, 20 for 10
  // bytes, is logged and cut to the vector's size.
  EXPECT_EQ(core::u8vector_to_u8data(u8vector(10), 4), (U8Data{0, 4}));
  EXPECT_EQ(core::u8vector_to_u8data(u8vector(10), 20), (U8Data{0, 10}));
  EXPECT_TRUE(log_.contains("ERROR", "u8vector->u8data: invalid length"));
  EXPECT_EQ(core::u8data(), (U8Data{0, 0}));
  EXPECT_FALSE(core::u8data_state().vector);
}

TEST_F(U8data, SubViewsStayInsideTheirParent) {
  struct Case {
    const char* name;
    U8Data parent;
    int64_t start, end;
    U8Data expect;
    const char* type;  // log type, or "" for none
    const char* message;
  };
  // Offsets count from the parent's start: 1 to 2 within {2, 5} is {3, 4}. An end of 6 there means
  // byte 8, which the vector has, but the result stops at the parent's end, 5. Reversed or
  // negative ranges and invalid parents give the parent back unchanged.
  const Case cases[] = {
      {"inside", {0, 10}, 2, 5, {2, 5}, "", ""},
      {"nested", {2, 5}, 1, 2, {3, 4}, "", ""},
      {"reversed", {0, 10}, 5, 3, {0, 10}, "ERROR", "subu8data: invalid range: [5 -> 3]"},
      {"negative start", {2, 5}, -1, 2, {2, 5}, "ERROR", "subu8data: invalid range: [-1 -> 2]"},
      {"past the parent, inside the vector",
       {2, 5},
       1,
       6,
       {3, 5},
       "WARNING",
       "subu8data: invalid range: [1 -> 6] really ends 5 (10)"},
      {"past the vector",
       {0, 10},
       5,
       20,
       {5, 10},
       "WARNING",
       "subu8data: invalid range: [5 -> 20] really ends 10 (10)"},
      {"invalid parent", {4, 2}, 0, 1, {4, 2}, "ERROR", "subu8data: invalid data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the count below belongs to this row alone.
    log_.clear();
    EXPECT_EQ(core::subu8data(c.parent, c.start, c.end), c.expect);
    if (*c.type) {
      // An assertion that stops the test, because the next lines index the first entry.
      ASSERT_EQ(log_.lines().size(), 1u);
      EXPECT_EQ(log_.lines()[0].type, c.type);
      EXPECT_EQ(log_.lines()[0].message, c.message);
    } else {
      EXPECT_TRUE(log_.lines().empty());
    }
  }
  EXPECT_EQ(core::u8data_skip(all_, 4), (U8Data{4, 10}));
  // Skipping is a subview that runs to the parent's end, so 12 of 10 becomes the reversed range 12
  // to 10. The view comes back whole, not empty.
  EXPECT_EQ(core::u8data_skip(all_, 12), all_);
  EXPECT_TRUE(log_.contains("ERROR", "subu8data: invalid range: [12 -> 10]"));
}

TEST_F(U8data, AccessOutsideTheViewLogsAndGivesZero) {
  const U8Data mid{2, 5};
  EXPECT_EQ(core::u8data_ref(mid, 0), 2);
  // Index -1 of {2, 5} is byte 1, which exists in the vector. The bound that counts is the view's,
  // and the log shows the absolute position.
  EXPECT_EQ(core::u8data_ref(mid, -1), 0);  // the byte before the view is out of reach
  EXPECT_TRUE(log_.contains("ERROR", "u8data-ref: invalid range: 1 in 5 (10)"));
  EXPECT_EQ(core::u8data_ref(all_, 12), 0);
  EXPECT_TRUE(log_.contains("ERROR", "u8data-ref: invalid range: 12 in 10 (10)"));
  EXPECT_EQ(core::u8data_length(mid), 3);
  EXPECT_EQ(core::u8data_length(U8Data{-1, 3}), 0);
  EXPECT_TRUE(log_.contains("ERROR", "u8data-length: invalid data"));

  // Only the low eight bits are stored, so 0x1FF becomes 0xFF. Index 1 of {2, 5} is byte 3, and
  // the change is visible through the wider view because both share the bytes.
  EXPECT_NE(core::u8data_set(mid, 1, 0x1FF), nullptr);
  EXPECT_EQ(core::u8data_ref(all_, 3), 0xFF);
  EXPECT_EQ(core::u8data_set(mid, 3, 1), nullptr);
  EXPECT_EQ(core::u8data_set(mid, -1, 1), nullptr);
  EXPECT_TRUE(log_.contains("ERROR", "u8data-set!: invalid range"));
  EXPECT_EQ(core::u8data_ref(all_, 1), 1);  // untouched
  EXPECT_EQ(core::u8data_to_u8vector(mid), (u8vector{2, 0xFF, 4}));
  // The end, 11, lies past the ten bytes, so no vector is returned rather than a shortened one.
  EXPECT_FALSE(core::u8data_to_u8vector(U8Data{0, 11}));
  EXPECT_TRUE(log_.contains("ERROR", "u8data->u8vector: invalid data"));
}

TEST_F(U8data, ReadersTakeBothByteOrders) {
  struct Case {
    const char* name;
    u8vector bytes;
    int64_t (*read)(U8Data);
    int64_t expect;
  };
  // Names without le read the high byte first: 0x34, 0x12 is 0x3412, and 0x1234 in the le form.
  // The signed readers take the top bit as the sign, so 0x80, 0x00 is -32768.
  const Case cases[] = {
      {"u16", {0x34, 0x12}, core::u8data_u16, 0x3412},
      {"le-u16", {0x34, 0x12}, core::u8data_le_u16, 0x1234},
      {"s8", {0xFF}, core::u8data_s8, -1},
      {"u8", {0xFF}, core::u8data_u8, 255},
      {"s16", {0x80, 0x00}, core::u8data_s16, -32768},
      {"le-s16", {0xFE, 0xFF}, core::u8data_le_s16, -2},
      {"u32", {0xFF, 0xFF, 0xFF, 0xFE}, core::u8data_u32, 4294967294},
      {"s32", {0xFF, 0xFF, 0xFF, 0xFE}, core::u8data_s32, -2},
      {"le-u32", {1, 2, 3, 4}, core::u8data_le_u32, 0x04030201},
      {"le-s32", {0, 0, 0, 0x80}, core::u8data_le_s32, -2147483648},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(core::u8vector_to_u8data(c.bytes)), c.expect);
  }
  EXPECT_TRUE(log_.lines().empty());
  // This one takes a number instead of a view. From 2^23 = 8388608 up it subtracts 2^24, and one
  // below that stays positive.
  EXPECT_EQ(core::u8data_u24_to_s24(8388608), -8388608);
  EXPECT_EQ(core::u8data_u24_to_s24(8388607), 8388607);

  // The float readers are little-endian although their names do not say so: the bytes form
  // 0x3F800000, which is 1.0.
  EXPECT_EQ(core::u8data_f32(core::u8vector_to_u8data({0, 0, 0x80, 0x3F})), 1.0);
  EXPECT_EQ(core::u8data_f64(core::u8vector_to_u8data({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})), 1.0);
  // A float with a byte missing is given up as a whole: zero, and one log line.
  EXPECT_EQ(core::u8data_f32(core::u8vector_to_u8data({0, 0, 0x80})), 0.0);
  EXPECT_EQ(log_.lines().size(), 1u);
}

TEST_F(U8data, ShortAndEmptyViewsReadZeroPerMissingByte) {
  // The missing low byte counts as 0 and the present one keeps its high place, so the result is 7
  // * 256 and not 7.
  EXPECT_EQ(core::u8data_u16(core::u8vector_to_u8data({7})), 7 * 256);
  EXPECT_EQ(log_.lines().size(), 1u);
  log_.clear();
  const U8Data empty = core::u8data();
  EXPECT_EQ(core::u8data_u32(empty), 0);
  EXPECT_EQ(log_.lines().size(), 4u);
}

// Indices and ranges at the ends of the integer range are out of range like any other, with
// no arithmetic overflow on the way (the texts carry the exact sums).
TEST_F(U8data, HugeIndicesAndRangesAreOutOfRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const U8Data tail{5, 10};
  EXPECT_EQ(core::u8data_ref(tail, kMax), 0);
  // The position is 5 + (2^63 - 1), which does not fit in 64 signed bits, yet the text must show
  // it exactly.
  EXPECT_TRUE(log_.contains("ERROR", "u8data-ref: invalid range: 9223372036854775812 in 10 (10)"));
  EXPECT_EQ(core::u8data_set(tail, kMax, 1), nullptr);
  EXPECT_TRUE(log_.contains("ERROR", "u8data-set!: invalid range"));
  EXPECT_EQ(core::u8data_ref(tail, std::numeric_limits<int64_t>::min()), 0);
  log_.clear();
  EXPECT_EQ(core::subu8data(tail, 1, kMax), (U8Data{6, 10}));
  EXPECT_TRUE(log_.contains(
      "WARNING", "subu8data: invalid range: [1 -> 9223372036854775807] really ends 10 (10)"));
  // Here the start is past the parent's end as well. Both ends are cut to 10, which gives an empty
  // view, whereas the skip below is a reversed range and returns its parent.
  EXPECT_EQ(core::subu8data(tail, kMax - 1, kMax), (U8Data{10, 10}));
  EXPECT_EQ(core::u8data_skip(tail, kMax), tail);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(core::u8data_ref(all_, i), i);  // nothing was written
}

}  // namespace

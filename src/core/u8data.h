#pragma once
// Range-checked views for parsing binary data.  A view is a pair of offsets into one backing
// byte vector shared by all views (module state); readers take integers and floats from the
// start of a view, big- or little-endian.  Main thread only.  Misuse logs an ERROR (or WARNING)
// line and gives a neutral value; no read or write ever leaves the view.
#include <cstdint>
#include <optional>
#include <span>

#include "core/u8vector.h"

namespace core {

// Bytes start … end - 1 of the backing vector.  Valid when 0 <= start <= end <= usable length.
struct U8Data {
  int64_t start = 0;
  int64_t end = 0;
  bool operator==(const U8Data&) const = default;
};

// The module state: u8data:vector (nullopt when none is installed) and u8data:length, the
// number of usable bytes.
struct U8DataState {
  std::optional<u8vector> vector;
  int64_t length = 0;
};
const U8DataState& u8data_state();

// Drops the backing vector and returns the empty view (0, 0).
U8Data u8data();
// Installs v as the backing vector with len usable bytes (default all) and returns the view of
// them.  A len outside 0 … size logs "u8vector->u8data: invalid length" and uses the size.
// Every existing view now addresses v.
U8Data u8vector_to_u8data(u8vector v, std::optional<int64_t> len = std::nullopt);

bool u8data_sane_p(U8Data d);
// Bytes start … end - 1 of d, relative to d's start.  An invalid d or start > end or start < 0
// logs an ERROR line and gives d back; an end past d logs a WARNING line and is cut at d's end.
U8Data subu8data(U8Data d, int64_t start, int64_t end);
U8Data u8data_skip(U8Data d, int64_t count);
int64_t u8data_length(U8Data d);
// Byte i of the view, 0 (and an ERROR line) outside it.
int64_t u8data_ref(U8Data d, int64_t i);
// Stores the low 8 bits of b at index i of the view; the backing vector, or nullptr after an
// ERROR line.
const u8vector* u8data_set(U8Data d, int64_t i, int64_t b);
std::optional<u8vector> u8data_to_u8vector(U8Data d);

int64_t u8data_u8(U8Data d);
int64_t u8data_s8(U8Data d);
int64_t u8data_u16(U8Data d);
int64_t u8data_s16(U8Data d);
int64_t u8data_u32(U8Data d);
int64_t u8data_s32(U8Data d);
int64_t u8data_le_u16(U8Data d);
int64_t u8data_le_s16(U8Data d);
int64_t u8data_le_u32(U8Data d);
int64_t u8data_le_s32(U8Data d);
// Little-endian IEEE-754 single / double at the start of the view; an invalid view or one too
// short logs an ERROR line and gives 0.0.
double u8data_f32(U8Data d);
double u8data_f64(U8Data d);

// The first 4 / 8 bytes of v, little-endian IEEE-754; std::out_of_range when v is shorter.
double u8data_u8vector_to_f32(std::span<const uint8_t> v);
double u8data_u8vector_to_f64(std::span<const uint8_t> v);

int64_t u8data_u8_to_s8(int64_t v);
int64_t u8data_u16_to_s16(int64_t v);
int64_t u8data_u24_to_s24(int64_t v);
int64_t u8data_u32_to_s32(int64_t v);

}  // namespace core

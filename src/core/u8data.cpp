/*
 * Keeps one backing byte vector and reads or writes it through offset pairs that are checked
 * against the current usable length at each access. A vector is installed first, views are then
 * narrowed from the one returned, and the integer readers combine single bytes fetched through
 * u8data_ref. Float readers copy the view's bytes out and convert the copy. Views hold no link to
 * the vector they came from, so installing another one changes what existing views address and may
 * make them invalid.
 */
#include "core/u8data.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/log.h"

namespace core {
namespace {
// While no vector is installed the length is 0, so a view that passes the sanity check and is not
// empty implies that the vector is present.
U8DataState state;

// Decimal text of an absolute offset, which may lie beyond the 64-bit range.
std::string offset_text(__int128 a) {
  const bool negative = a < 0;
  // The sign is removed in unsigned arithmetic because the most negative 128-bit value has no
  // positive counterpart.
  unsigned __int128 u = negative ? 0 - static_cast<unsigned __int128>(a) : a;
  std::string s;
  // Runs at least once, so 0 yields "0" rather than an empty text.
  do {
    s.insert(s.begin(), char('0' + int(u % 10)));
    u /= 10;
  } while (u);
  return negative ? "-" + s : s;
}

// Whether index i of a valid view d is inside it (no overflow for any i).
bool in_view(U8Data d, int64_t i) {
  return i >= 0 && i < d.end - d.start;
}
}  // namespace

const U8DataState& u8data_state() {
  return state;
}

U8Data u8data() {
  state.vector.reset();
  state.length = 0;
  return {0, 0};
}

U8Data u8vector_to_u8data(u8vector v, std::optional<int64_t> len) {
  // Taken before v is moved into the state, as its size cannot be relied on afterwards.
  const auto size = int64_t(v.size());
  int64_t usable = len.value_or(size);
  if (usable > size || usable < 0) {
    log_error("u8vector->u8data: invalid length");
    usable = size;
  }
  state.vector = std::move(v);
  state.length = usable;
  return {0, usable};
}

bool u8data_sane_p(U8Data d) {
  return 0 <= d.start && d.start <= d.end && d.end <= state.length;
}

U8Data subu8data(U8Data d, int64_t start, int64_t end) {
  if (!u8data_sane_p(d)) {
    log_error("subu8data: invalid data");
    return d;
  }
  if (start > end || start < 0) {
    log_error("subu8data: invalid range: [", start, " -> ", end, "]");
    return d;
  }
  const int64_t length = d.end - d.start;
  // Compares with the view's length instead of adding end to d.start, which could overflow for a
  // huge end. In the view (10, 20), the range 2 -> 5 gives (12, 15). A range 12 -> 15 lies wholly
  // past the end and is cut to the empty view (20, 20).
  if (end <= length) return {d.start + start, d.start + end};
  log_warning("subu8data: invalid range: [", start, " -> ", end, "] really ends ", d.end, " (",
              state.length, ")");
  // Cut at the view's own end: a sub-view never reaches outside its parent.
  return {d.start + std::min(start, length), d.end};
}

U8Data u8data_skip(U8Data d, int64_t count) {
  // Skipping exactly the whole length gives an empty view. A larger or negative count is an
  // invalid range, so the view comes back unshortened; a parsing loop must not take that as
  // progress.
  return subu8data(d, count, u8data_length(d));
}

int64_t u8data_length(U8Data d) {
  if (!u8data_sane_p(d)) {
    log_error("u8data-length: invalid data");
    return 0;
  }
  return d.end - d.start;
}

int64_t u8data_ref(U8Data d, int64_t i) {
  if (!u8data_sane_p(d)) {
    log_error("u8data-ref: invalid data");
    return 0;
  }
  if (!in_view(d, i)) {
    // The sum is formed in 128 bits because i may be any 64-bit value, including one that would
    // overflow when added to d.start.
    log_error("u8data-ref: invalid range: ", offset_text(__int128(d.start) + i), " in ", d.end,
              " (", state.length, ")");
    return 0;
  }
  // The vector holds a value here: an index inside a sane view means the usable length is above 0.
  return (*state.vector)[std::size_t(d.start + i)];
}

const u8vector* u8data_set(U8Data d, int64_t i, int64_t b) {
  if (!u8data_sane_p(d)) {
    log_error("u8data-set!: invalid data");
    return nullptr;
  }
  if (!in_view(d, i)) {
    log_error("u8data-set!: invalid range");
    return nullptr;
  }
  (*state.vector)[std::size_t(d.start + i)] = uint8_t(b & 255);
  return &*state.vector;
}

std::optional<u8vector> u8data_to_u8vector(U8Data d) {
  if (!u8data_sane_p(d)) {
    log_error("u8data->u8vector: invalid data");
    return std::nullopt;
  }
  // Must come before the dereference below, since the empty view (0, 0) is sane even when no
  // vector is installed.
  if (d.start == d.end) return u8vector{};
  const auto& v = *state.vector;
  return u8vector(v.begin() + d.start, v.begin() + d.end);
}

int64_t u8data_u8_to_s8(int64_t v) {
  // The upper half of the unsigned range wraps to negatives: 127 stays 127 and 200 becomes -56.
  // The wider versions do the same at their own midpoints and expect an input already within the
  // unsigned range.
  return v > 127 ? v - 256 : v;
}
int64_t u8data_u16_to_s16(int64_t v) {
  return v > 32767 ? v - 65536 : v;
}
int64_t u8data_u24_to_s24(int64_t v) {
  return v > 8388607 ? v - 16777216 : v;
}
int64_t u8data_u32_to_s32(int64_t v) {
  return v > 2147483647 ? v - 4294967296 : v;
}

int64_t u8data_u8(U8Data d) {
  return u8data_ref(d, 0);
}
int64_t u8data_s8(U8Data d) {
  return u8data_u8_to_s8(u8data_u8(d));
}
int64_t u8data_u16(U8Data d) {
  // Big-endian: bytes 18 and 52 give 18 * 256 + 52 = 4660. A missing byte is logged and counts as
  // 0, so a one-byte view holding 18 gives 4608.
  return u8data_ref(d, 0) * 256 + u8data_ref(d, 1);
}
int64_t u8data_s16(U8Data d) {
  return u8data_u16_to_s16(u8data_u16(d));
}
int64_t u8data_u32(U8Data d) {
  const int64_t b0 = u8data_ref(d, 0), b1 = u8data_ref(d, 1), b2 = u8data_ref(d, 2),
                b3 = u8data_ref(d, 3);
  // The bytes are held in 64 bits, so a first byte of 255 shifted by 24 stays positive; u8data_s32
  // depends on that to find the sign.
  return b0 << 24 | b1 << 16 | b2 << 8 | b3;
}
int64_t u8data_s32(U8Data d) {
  return u8data_u32_to_s32(u8data_u32(d));
}
int64_t u8data_le_u16(U8Data d) {
  const int64_t b0 = u8data_ref(d, 0), b1 = u8data_ref(d, 1);
  return b1 * 256 + b0;
}
int64_t u8data_le_s16(U8Data d) {
  return u8data_u16_to_s16(u8data_le_u16(d));
}
int64_t u8data_le_u32(U8Data d) {
  const int64_t b0 = u8data_ref(d, 0), b1 = u8data_ref(d, 1), b2 = u8data_ref(d, 2),
                b3 = u8data_ref(d, 3);
  return b3 << 24 | b2 << 16 | b1 << 8 | b0;
}
int64_t u8data_le_s32(U8Data d) {
  return u8data_u32_to_s32(u8data_le_u32(d));
}

double u8data_u8vector_to_f32(std::span<const uint8_t> v) {
  if (v.size() < 4) throw std::out_of_range("u8data:u8vector->f32: fewer than 4 bytes");
  // Each byte is widened to unsigned 32 bits before shifting, because a plain promoted int could
  // be shifted into its sign bit. Bytes 0, 0, 128, 63 give 0x3F800000, which is 1.0.
  const uint32_t bits =
      uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
  return double(std::bit_cast<float>(bits));
}

double u8data_u8vector_to_f64(std::span<const uint8_t> v) {
  if (v.size() < 8) throw std::out_of_range("u8data:u8vector->f64: fewer than 8 bytes");
  uint64_t bits = 0;
  // Starts at byte 7 so that it ends up as the most significant one.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | v[std::size_t(i)];
  return std::bit_cast<double>(bits);
}

namespace {
// The width is checked before convert runs, so a short view gives a log line and 0.0 instead of
// the exception convert would throw. An invalid view has already been logged by
// u8data_to_u8vector. The whole view is copied, not just width bytes, so narrowing a large view
// first saves work.
double read_float(U8Data d, std::size_t width, const char* who,
                  double (*convert)(std::span<const uint8_t>)) {
  const auto bytes = u8data_to_u8vector(d);
  if (!bytes) return 0.0;
  if (bytes->size() < width) {
    log_error(who, ": invalid range: ", bytes->size(), " bytes");
    return 0.0;
  }
  return convert(*bytes);
}
}  // namespace

double u8data_f32(U8Data d) {
  return read_float(d, 4, "u8data-f32", u8data_u8vector_to_f32);
}
double u8data_f64(U8Data d) {
  return read_float(d, 8, "u8data-f64", u8data_u8vector_to_f64);
}

}  // namespace core

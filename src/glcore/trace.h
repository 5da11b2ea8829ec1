#pragma once
// Trace plots: a stream of samples drawn by the CPU as an anti-aliased line graph into the
// pixel block of an alpha texture, one column per sample, shown as one textured
// rectangle.  Main thread only; gltrace_draw and gltrace_update need the GL context, the
// rest touch only the record and its pixel block.  No operation reports an error.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "glcore/texture.h"

namespace glcore {

// What happens when the write column reaches the right edge.
inline constexpr int GLTRACE_RESET = 1;           // wrap to 0 and clear the plot
inline constexpr int GLTRACE_OVERWRITE = 2;       // wrap; erase each new column
inline constexpr int GLTRACE_SHIFT = 3;           // stay at the last column and scroll
inline constexpr int GLTRACE_OVERWRITE_FILL = 4;  // wrap; erase each new column, fill below

// The trace record.  The GUI's trace widget reads image, w, h, x, y, vmin, vmax, vlo, vhi
// and values.  Invariants: 0 <= x <= w - 1 (w - 1 in shift mode), y is none or 0..h,
// values has w slots, data is the texture's own w0 x h0 block (pixel (col, row) at byte
// col + row * w0).
struct Gltrace {
  int w = 1;
  double wr = 1.0;  // texture coordinate of the plot's right edge, w / w0
  int h = 1;
  double hr = 1.0;  // h / h0
  int w0 = 1;       // texture width, a power of two
  int h0 = 1;
  double vmin = 0, vmax = 1;  // the values that map to row 0 and row h
  double vlo = 0, vhi = 1;    // limits kept for displays
  TextureIndex texture = 0;
  ImageDescriptor image;
  std::span<uint8_t> data;
  int x = 0;             // the slot the next sample fills
  std::optional<int> y;  // row of the last plotted sample
  int mode = GLTRACE_RESET;
  std::vector<float> values;  // NaN marks a slot without a sample
};

// Creates the record and its zero-filled alpha texture (no GL call).  w and h of at least
// 1 and vmax != vmin are the caller's to keep; a size below 1 is taken as 1.
Gltrace make_gltrace(int w, int h, int mode, double vmin, double vmax, double vlo, double vhi);
// Appends a sample; std::nullopt is a gap.
void gltrace_add(Gltrace& t, std::optional<double> v);
// Sets a new value range and redraws the plot from the stored samples; never writes
// outside the plot's columns.
void gltrace_rescale(Gltrace& t, double vmin, double vmax);
void gltrace_draw(const Gltrace& t, double x, double y, double w, double h);
void gltrace_update(const Gltrace& t);

// Helpers of the operations above.
// The row of value v: 0 to h, rounded to nearest (ties to even).
int gltrace_row(const Gltrace& t, double v);
void gltrace_pixel(std::span<uint8_t> data, int64_t index, int value);
void gltrace_wuline(std::span<uint8_t> data, int w0, int col, int y0, int y1);
void gltrace_clear(Gltrace& t);
void gltrace_zap(Gltrace& t, int col, std::optional<int> fill_row = std::nullopt);
void gltrace_shift(Gltrace& t);
int gltrace_advance_x(Gltrace& t, std::optional<int> fill_row = std::nullopt);

}  // namespace glcore

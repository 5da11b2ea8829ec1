#pragma once
// Anti-aliased lines (Xiaolin Wu) into one-byte coverage buffers, row-major, pixel (x, y) at
// byte x + y * rowwidth.  Pure functions on the caller's buffer, any thread.  Writes replace
// bytes; a pixel whose linear index falls outside the buffer is dropped silently (only the
// index is tested, so an x past the row lands in the neighbouring row).
#include <cstdint>
#include <span>

namespace gui {

std::int64_t wuline_ipart(double x);  // floor
std::int64_t wuline_round(double x);  // nearest, ties to even
// x - floor(x) for x >= 0, 1 - (x - floor(x)) below 0.
double wuline_fpart(double x);
double wuline_rfpart(double x);

// Coverage intensity 0..1, stored as intensity * 255 truncated (0.5 gives 127).
void texture_addpixel(std::span<std::uint8_t> buffer, std::int64_t rowwidth, std::int64_t x,
                      std::int64_t y, double intensity);
// A line between two integer pixel positions; nothing happens for coinciding end points.
void texture_addline(std::span<std::uint8_t> t, std::int64_t tw, std::int64_t x0, std::int64_t y0,
                     std::int64_t x1, std::int64_t y1);

}  // namespace gui

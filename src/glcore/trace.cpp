#include "glcore/trace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "glcore/draw.h"

namespace glcore {

namespace {
constexpr float kNoSample = std::numeric_limits<float>::quiet_NaN();
}

Gltrace make_gltrace(int w, int h, int mode, double vmin, double vmax, double vlo, double vhi) {
  Gltrace t;
  t.w = std::max(w, 1);
  t.h = std::max(h, 1);
  t.w0 = static_cast<int>(std::bit_ceil(static_cast<unsigned>(t.w)));
  t.h0 = static_cast<int>(std::bit_ceil(static_cast<unsigned>(t.h)));
  t.wr = static_cast<double>(t.w) / t.w0;
  t.hr = static_cast<double>(t.h) / t.h0;
  t.vmin = vmin;
  t.vmax = vmax;
  t.vlo = vlo;
  t.vhi = vhi;
  const std::vector<uint8_t> zeros(static_cast<size_t>(t.w0) * static_cast<size_t>(t.h0), 0);
  t.texture = glCoreTextureCreate(t.w0, t.h0, zeros);
  t.image = {static_cast<double>(w), static_cast<double>(h), t.texture, 0.0, 0.0, t.wr, t.hr};
  t.data = *glCoreTextureData(t.texture);
  t.x = mode == GLTRACE_SHIFT ? t.w - 1 : 0;
  t.mode = mode;
  t.values.assign(static_cast<size_t>(t.w), kNoSample);
  return t;
}

int gltrace_row(const Gltrace& t, double v) {
  // max/min take 0.0 for a NaN quotient (vmax == vmin with v == vmin).
  const double s = std::min(1.0, std::max(0.0, (v - t.vmin) / (t.vmax - t.vmin)));
  const double r = std::nearbyint(t.h * s);  // ties to even in the default rounding mode
  return static_cast<int>(std::min(static_cast<double>(t.h), std::max(0.0, r)));
}

void gltrace_pixel(std::span<uint8_t> data, int64_t index, int value) {
  if (index < 0 || index >= static_cast<int64_t>(data.size())) return;
  data[static_cast<size_t>(index)] = static_cast<uint8_t>(value & 0xFF);
}

void gltrace_wuline(std::span<uint8_t> data, int w0, int col, int y0, int y1) {
  int64_t p = col + static_cast<int64_t>(w0) * y0;
  if (y0 == y1) {
    gltrace_pixel(data, p, 255);
    return;
  }
  const int n = std::abs(y1 - y0);
  const double g = 1.0 / n;
  const int64_t step = y1 > y0 ? w0 : -w0;
  double a = 0.0;
  for (int i = 0; i < n; ++i) {
    gltrace_pixel(data, p, static_cast<int>(std::trunc((1.0 - a) * 255.0)));
    gltrace_pixel(data, p + 1, static_cast<int>(std::trunc(a * 255.0)));
    a += g;  // accumulated, not recomputed: the shares follow the running sum
    p += step;
  }
}

void gltrace_clear(Gltrace& t) {
  std::fill(t.data.begin(), t.data.end(), 0);
  std::fill(t.values.begin(), t.values.end(), kNoSample);
  t.x = t.mode == GLTRACE_SHIFT ? t.w - 1 : 0;
  t.y.reset();
}

void gltrace_zap(Gltrace& t, int col, std::optional<int> fill_row) {
  const int f = fill_row.value_or(0);
  if (col < 0 || col >= t.w0) return;  // callers pass 0..w-1; keep every write in the block
  for (int r = 0; r < t.h0; ++r)
    t.data[static_cast<size_t>(col) + static_cast<size_t>(r) * t.w0] = r < f ? 16 : 0;
}

void gltrace_shift(Gltrace& t) {
  std::move(t.values.begin() + 1, t.values.end(), t.values.begin());
  const int rows = std::min(t.h0, t.h + 1);
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = t.data.data() + static_cast<size_t>(r) * t.w0;
    std::memmove(row, row + 1, static_cast<size_t>(t.w - 1));
  }
  gltrace_zap(t, t.w - 1);
}

int gltrace_advance_x(Gltrace& t, std::optional<int> fill_row) {
  const int x = t.x;
  int newx;
  if (x < t.w - 1) {
    newx = x + 1;
  } else {
    newx = t.mode == GLTRACE_SHIFT ? x : 0;
  }
  switch (t.mode) {
    case GLTRACE_RESET:
      if (newx == 0) gltrace_clear(t);
      break;
    case GLTRACE_OVERWRITE:
      gltrace_zap(t, newx);
      break;
    case GLTRACE_SHIFT:
      if (x == t.w - 1) gltrace_shift(t);
      break;
    case GLTRACE_OVERWRITE_FILL:
      gltrace_zap(t, newx, fill_row.value_or(0));
      break;
    default:
      break;
  }
  t.y.reset();
  t.x = newx;
  return newx;
}

void gltrace_add(Gltrace& t, std::optional<double> v) {
  if (!v) {
    gltrace_advance_x(t, t.y.value_or(0));
    // The slot of the new write column: the next sample overwrites it.
    t.values[static_cast<size_t>(t.x)] = kNoSample;
    return;
  }
  const int x0 = t.x;
  const int r = gltrace_row(t, *v);
  const int p = t.y.value_or(r);
  const int newx = gltrace_advance_x(t, r);
  if (x0 > 0 && x0 <= newx) {
    const int col = newx == x0 ? x0 - 1 : x0;
    gltrace_wuline(t.data, t.w0, col, p, r);
  }
  t.values[static_cast<size_t>(x0)] = static_cast<float>(*v);
  t.y = r;
}

void gltrace_rescale(Gltrace& t, double vmin, double vmax) {
  t.vmin = vmin;
  t.vmax = vmax;
  t.vlo = vmin;
  t.vhi = vmax;
  std::fill(t.data.begin(), t.data.end(), 0);
  // Slot k sits at column k + 1 in the wrapping modes and at column k in shift mode, the
  // columns gltrace_add drew it at.  A segment also writes the column right of its start,
  // so the wrapping modes skip the last slot's segment, which would leave the plot.
  const bool shift = t.mode == GLTRACE_SHIFT;
  int p = 0;
  for (int k = 0; k < t.w; ++k) {
    const float s = t.values[static_cast<size_t>(k)];
    if (std::isnan(s)) continue;
    const int r = gltrace_row(t, s);
    if (k >= 1) {
      const int col = shift ? k - 1 : k;
      if (col + 1 <= t.w - 1) gltrace_wuline(t.data, t.w0, col, p, r);
    }
    p = r;
  }
  t.y = p;
}

void gltrace_draw(const Gltrace& t, double x, double y, double w, double h) {
  glCoreTextureDraw(x, y, w, h, t.texture, 0.0, 0.0, t.wr, t.hr, 0.0);
}

void gltrace_update(const Gltrace& t) {
  glCoreTextureUpdate(t.texture);
}

}  // namespace glcore

#pragma once
// An RGBA picture under construction for the generator's drawn sources (page layouts and
// procedural recipes): top row first, straight (not premultiplied) alpha, source-over blending.
// Pure and single-threaded; drawing outside the canvas is clipped silently.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

inline Rgba rgba_of(std::uint32_t v) {  // 0xRRGGBBAA, the palette's form
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// a + (b - a) * t per channel, alpha included.
inline Rgba mix(Rgba a, Rgba b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](int x, int y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

inline Rgba with_alpha(Rgba c, int a) {
  c.a = static_cast<std::uint8_t>(std::clamp(a, 0, 255));
  return c;
}

struct Canvas {
  int w = 0, h = 0;
  std::vector<Rgba> px;

  Canvas() = default;
  Canvas(int width, int height, Rgba fill = {})
      : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Rgba get(int x, int y) const {
    return inside(x, y) ? px[static_cast<std::size_t>(y) * w + x] : Rgba{};
  }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px[static_cast<std::size_t>(y) * w + x] = c;
  }

  // Source-over with the colour's alpha scaled by coverage (0..1).
  void blend(int x, int y, Rgba c, double coverage = 1.0) {
    if (!inside(x, y)) return;
    double sa = c.a / 255.0 * std::clamp(coverage, 0.0, 1.0);
    if (sa <= 0) return;
    Rgba& d = px[static_cast<std::size_t>(y) * w + x];
    double da = d.a / 255.0;
    double oa = sa + da * (1 - sa);
    auto ch = [&](int s, int dd) {
      return static_cast<std::uint8_t>(std::lround((s * sa + dd * da * (1 - sa)) / oa));
    };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b),
         static_cast<std::uint8_t>(std::lround(oa * 255))};
  }

  void fill_rect(int x, int y, int rw, int rh, Rgba c) {
    for (int j = y; j < y + rh; ++j)
      for (int i = x; i < x + rw; ++i) set(i, j, c);
  }
  void blend_rect(int x, int y, int rw, int rh, Rgba c) {
    for (int j = y; j < y + rh; ++j)
      for (int i = x; i < x + rw; ++i) blend(i, j, c);
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(px.size() * 4);
    for (const auto& p : px) out.insert(out.end(), {p.r, p.g, p.b, p.a});
    return out;
  }
};

// Deterministic hashing noise: the same inputs give the same value on every machine.
inline std::uint32_t hash3(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
inline double noise01(int x, int y, std::uint32_t seed) {
  return (hash3(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xFFFFFF) /
         double(0x1000000);
}

// Smooth value noise on a lattice of the given cell size, 0..1.
inline double value_noise(double x, double y, double cell, std::uint32_t seed) {
  double fx = x / cell, fy = y / cell;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = noise01(ix, iy, seed), b = noise01(ix + 1, iy, seed);
  double c = noise01(ix, iy + 1, seed), d = noise01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

}  // namespace assetgen

#pragma once
// How a picture becomes the pixel block of its texture: tw x th pixels of bpp bytes, the
// picture's bottom row first, each picture row at the start of its texture row, zero fill.
// Shared by the build-time generator and the tests.  Pure function.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assets {

inline int pow2_at_least(int v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

// n / d rounded to six decimal places, an exact half to the even digit, as the nearest double:
// how texture coordinates are stored (65/128 -> 0.507812, 319/512 -> 0.623047).
inline double round6(long long n, long long d) {
  long long q = n * 1000000 / d, r = n * 1000000 % d;
  if (2 * r > d || (2 * r == d && q % 2 != 0)) ++q;
  return static_cast<double>(q) / 1e6;
}

// rgba: iw x ih pixels of 4 bytes, top row first.  bpp 4 keeps red, green, blue, alpha;
// 3 keeps red, green, blue; 1 keeps alpha.
inline std::vector<std::uint8_t> texture_block(const std::uint8_t* rgba, int iw, int ih, int bpp) {
  const int tw = pow2_at_least(iw), th = pow2_at_least(ih);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(tw) * th * bpp, 0);
  for (int y = 0; y < ih; ++y) {
    const std::uint8_t* src = rgba + static_cast<std::size_t>(ih - 1 - y) * iw * 4;
    std::uint8_t* dst = block.data() + static_cast<std::size_t>(y) * tw * bpp;
    for (int x = 0; x < iw; ++x) {
      const std::uint8_t* p = src + x * 4;
      if (bpp == 1) {
        dst[x] = p[3];
      } else {
        for (int c = 0; c < bpp; ++c) dst[x * bpp + c] = p[c];
      }
    }
  }
  return block;
}

}  // namespace assets

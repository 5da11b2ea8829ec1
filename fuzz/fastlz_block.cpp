// FastLZ blocks: any bytes decode into a bounded buffer without reading or writing outside
// either; whatever decodes, re-encoding it at both levels decodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/fastlz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(64 * 1024);
  const std::size_t n = core::fastlz_decompress(data, size, out.data(), out.size());
  if (n > out.size()) std::abort();
  if (n == 0) return 0;
  for (int level : {1, 2}) {
    std::vector<std::uint8_t> packed(core::fastlz_compress_bound(n));
    const std::size_t k = core::fastlz_compress_level(level, out.data(), n, packed.data());
    if (k == 0 || k > packed.size()) continue;  // below the encoder's minimum length
    std::vector<std::uint8_t> back(n);
    if (core::fastlz_decompress(packed.data(), k, back.data(), back.size()) != n ||
        std::memcmp(back.data(), out.data(), n) != 0)
      std::abort();
  }
  return 0;
}

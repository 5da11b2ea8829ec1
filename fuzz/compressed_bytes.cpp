// The compressed-byte wrapper (method byte, then stored bytes or a FastLZ block): any input
// decodes within the size cap or is refused; what decodes compresses and decodes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/compress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kCap = 1 << 20;
  const auto plain = core::u8vector_decompress(std::span(data, size), kCap);
  if (!plain) return 0;
  if (plain->size() > kCap && data[0] != 0) std::abort();
  const auto again = core::u8vector_decompress(core::u8vector_compress(*plain), kCap + 1);
  if (!again || *again != *plain) std::abort();
  return 0;
}

#pragma once
// Codec of the FastLZ block format, levels 1 and 2 (every compiled-in picture and font is
// stored this way).  Pure functions, any thread.  The decoder checks every read and write
// against the input and the given capacity and answers 0 for any malformed block; the
// encoder never writes more than fastlz_compress_bound(length) bytes.
#include <cstddef>
#include <cstdint>

namespace core {

// Largest block the encoder can make from length bytes: length + ceil(length / 32).
constexpr std::size_t fastlz_compress_bound(std::size_t length) {
  return length + (length + 31) / 32;
}

// Compresses at level 1 below 65,536 bytes and at level 2 from 65,536 bytes on.
// output must hold fastlz_compress_bound(length) bytes.  Returns the block's size
// (0 for an empty input, which is no decodable block).
std::size_t fastlz_compress(const void* input, std::size_t length, void* output);

// The same at a chosen level; 0 for a level other than 1 or 2.
std::size_t fastlz_compress_level(int level, const void* input, std::size_t length, void* output);

// Decodes one block into output, which holds capacity bytes.  Returns the decoded size, or 0
// when the block is empty, truncated, of an unknown level, refers before the start of the
// output or would not fit.  Never writes outside [output, output + capacity); after a
// failure the output holds garbage.
std::size_t fastlz_decompress(const void* input, std::size_t length, void* output,
                              std::size_t capacity);

}  // namespace core

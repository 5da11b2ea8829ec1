#pragma once
// Byte vectors in the CompressedBytes form: one method byte (0 stored, anything else a FastLZ
// block) followed by the payload.  Any thread.  A payload that does not decode logs the
// ERROR line "fastlz: decompression failed" and gives std::nullopt.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/u8vector.h"

namespace core {

// Below 16 bytes the data is stored; from 16 bytes on it is a FastLZ block (level 1 below
// 65,536 bytes, level 2 from there), even when that comes out longer than the data.
u8vector u8vector_compress(std::span<const uint8_t> v);

// The decoded size is stored nowhere, so decoding tries capacities of 5, 50, 500 and 5,000
// times the input size, none larger than max_size: a payload that would decode to more
// fails like a corrupt one instead of exhausting memory.  An empty input gives nullopt.
constexpr std::size_t kDecompressMaxSize = std::size_t(1) << 30;
std::optional<u8vector> u8vector_decompress(std::span<const uint8_t> data,
                                            std::size_t max_size = kDecompressMaxSize);

// Registers the group "u8vector-compress" with the self-test registry (start-up only).
void compress_register_selftests();

}  // namespace core

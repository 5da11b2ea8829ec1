#pragma once
// The built-in pictures' pixel blocks, written at build time by tools/guiart from the
// sources in assets/gui, in start-up order.  Read-only data.
#include <cstddef>
#include <cstdint>

namespace gui::generated {

struct BuiltinPixels {
  const char* name;
  const std::uint8_t* data;  // texture-sized alpha block, or a CompressedBytes block of one
  std::size_t size;
  bool compressed;
};

extern const BuiltinPixels builtin_pixels[20];

}  // namespace gui::generated

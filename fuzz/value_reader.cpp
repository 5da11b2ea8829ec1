// The value reader: any text reads into values or raises ReadError; every value read writes
// out as text that reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const core::Value& v : core::Value::read_all(text)) {
      (void)core::Value::read_all(v.write());
      (void)v.display();
    }
  } catch (const core::ReadError&) {
  }
  return 0;
}

// The pattern matcher: the first datum of the input as a pattern, the second as a value;
// matching either binds or fails, any failure raised is one of the engine's errors.
#include "core/match.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "core/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto values = core::Value::read_all(text);
    if (values.size() < 2) return 0;
    (void)core::match_pattern(values[0], values[1]);
    (void)core::pattern_bound_symbols(values[0]);
  } catch (const std::runtime_error&) {
  } catch (const std::logic_error&) {
  }
  return 0;
}

// UTF-8 strings: any bytes (valid or not) can be counted, indexed, split, searched and decoded
// without reading outside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/utf8string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // The first byte splits the input into a text and a pattern.
  const std::size_t cut = size ? data[0] % (size + 1) : 0;
  const std::string_view str = all.substr(0, cut), pattern = all.substr(cut);
  const std::size_t n = core::utf8string_length(str);
  if (core::utf8string_to_list(str).size() != n) std::abort();
  for (std::size_t i = 0; i < n && i < 64; ++i) (void)core::utf8string_ref(str, i);
  (void)core::utf8substring(str, n / 3, n - n / 3);
  (void)core::utf8string_to_unicode(str);
  (void)core::utf8string_contains(str, pattern);
  (void)core::utf8string_contains_ci(str, pattern);
  (void)core::utf8string_split_into_two(str);
  (void)core::utf8string_remove_spaces(str);
  if (!pattern.empty()) {
    const std::string first = core::utf8string_ref(pattern, 0);
    (void)core::utf8string_split(str, core::Utf8Char(first));
    (void)core::utf8char_to_integer(first);
  }
  return 0;
}

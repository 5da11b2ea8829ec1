// The date parser: any text under any template reads a date or raises TimeError.  The first
// NUL byte separates the template from the text.
#include "core/date_parse.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  const std::string_view templ = all.substr(0, nul);
  const std::string_view text = nul == std::string_view::npos ? "" : all.substr(nul + 1);
  try {
    bool zone = false;
    (void)core::string_to_date(text, templ, &zone);
  } catch (const core::TimeError&) {
  }
  return 0;
}

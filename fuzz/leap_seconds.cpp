// The leap-second file: any file reads into a table or raises std::runtime_error; the look-ups
// over a table read from it stay defined at the ends of the second range.
#include "core/leap_seconds.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::write_scratch(data, size, ".dat");
  try {
    core::tm_leap_second_table() = core::tm_read_tai_utc_data(path);
  } catch (const std::runtime_error&) {
    return 0;
  }
  using limits = std::numeric_limits<std::int64_t>;
  for (std::int64_t s : {limits::min(), std::int64_t{0}, std::int64_t{1'500'000'000},
                         limits::max() - 100'000, limits::max()}) {
    (void)core::tm_leap_second_delta(s);
    (void)core::tm_leap_second_neg_delta(s);
    (void)core::tm_tai_before_leap_second_p(s);
  }
  core::tm_leap_second_table() = core::builtin_leap_second_table();
  return 0;
}

#pragma once
// One scratch file per fuzz process, rewritten with each input, for the readers that take a
// path.  The name keeps the given suffix (the sound table picks its reader by it).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline const std::string& scratch_path(const char* suffix) {
  static const std::string path = [suffix] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/morrowgast-fuzz-" +
                    std::to_string(::getpid()) + suffix;
    std::atexit([] { std::remove(scratch_path("").c_str()); });
    return p;
  }();
  return path;
}

inline const std::string& write_scratch(const std::uint8_t* data, std::size_t size,
                                        const char* suffix) {
  const std::string& path = scratch_path(suffix);
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace fuzz

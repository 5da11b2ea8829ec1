#pragma once
// Whole-file compression into ".flz" files (one CompressedBytes value each) and extraction of
// packed files (relative path plus CompressedBytes) below the system directory.  Calling thread.
// Files are written through a temporary file renamed into place, and no step removes the only
// copy of the data.  File errors raise std::runtime_error; a packed-file path that would leave
// its base folder raises std::invalid_argument.
#include <cstdint>
#include <span>
#include <string>

#include "core/compress.h"

namespace core {

// Reads src whole, compresses (compress_p) or decompresses it and writes the result to dst.
// False, with dst untouched, when src is missing or does not decompress (that logs
// "fastlz: decompression failed").  Decompression gives at most max_size bytes, so
// compression refuses, before reading it, a file larger than that: it raises
// std::runtime_error and leaves src and dst untouched, so every ".flz" written reads back.
bool compress_helper(const std::string& src, const std::string& dst, bool compress_p,
                     std::size_t max_size = kDecompressMaxSize);
bool compress_file(const std::string& src, const std::string& dst,
                   std::size_t max_size = kDecompressMaxSize);
bool decompress_file(const std::string& src, const std::string& dst,
                     std::size_t max_size = kDecompressMaxSize);

// path → path + ".flz"; path is deleted only once the ".flz" file is complete.
bool quick_compress(const std::string& path, std::size_t max_size = kDecompressMaxSize);
// path + ".flz" → path; the ".flz" file is deleted only once path is complete and stays when
// decompression failed.
bool quick_decompress(const std::string& path, std::size_t max_size = kDecompressMaxSize);

// Creates the folders of the relative path ("/" between components) below base and returns
// the full target name.  An empty path, an absolute path, a ".." component or a path that leads
// out of base through a symbolic link (resolved at each step, before anything is created) is
// refused with std::invalid_argument; a created folder that does not show up within two seconds
// raises std::runtime_error.
std::string packtool_prep(const std::string& path, const std::string& base);
std::string packtool_prep(const std::string& path);  // below core::system_directory()

// Decompresses data into the target of path unless the target exists and overwrite is false;
// logs "packtool: extracting <target>".  False when nothing was written.
bool packtool_unpack(const std::string& path, std::span<const uint8_t> data, bool overwrite,
                     const std::string& base);
bool packtool_unpack(const std::string& path, std::span<const uint8_t> data, bool overwrite);

}  // namespace core

#include "core/file_compress.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "core/compress.h"
#include "core/log.h"
#include "core/string.h"
#include "core/system_info.h"
#include "core/u8vector.h"

namespace core {
namespace fs = std::filesystem;

bool compress_helper(const std::string& src, const std::string& dst, bool compress_p) {
  const auto bytes = file_to_u8vector(src);
  if (!bytes) return false;
  if (compress_p) {
    u8vector_to_file(u8vector_compress(*bytes), dst);
    return true;
  }
  const auto plain = u8vector_decompress(*bytes);
  if (!plain) return false;
  u8vector_to_file(*plain, dst);
  return true;
}

bool compress_file(const std::string& src, const std::string& dst) {
  return compress_helper(src, dst, true);
}

bool decompress_file(const std::string& src, const std::string& dst) {
  return compress_helper(src, dst, false);
}

bool quick_compress(const std::string& path) {
  if (!compress_file(path, path + ".flz")) return false;
  fs::remove(path);
  return true;
}

bool quick_decompress(const std::string& path) {
  if (!decompress_file(path + ".flz", path)) return false;
  fs::remove(path + ".flz");
  return true;
}

std::string packtool_prep(const std::string& path, const std::string& base) {
  if (path.empty() || path.front() == '/')
    throw std::invalid_argument("packtool: path must be relative: " + path);
  std::vector<std::string> pieces = string_split(path, '/');
  for (const auto& piece : pieces)
    if (piece == "..")
      throw std::invalid_argument("packtool: path leaves the system directory: " + path);
  if (path.back() == '/' || pieces.empty())
    throw std::invalid_argument("packtool: path names no file: " + path);
  const std::string name = pieces.back();
  pieces.pop_back();

  const std::string sep = system_pathseparator();
  std::string p = base;
  for (const auto& folder : pieces) {
    if (folder.empty() || folder == ".") continue;
    p += sep + folder;
    if (!fs::exists(p)) fs::create_directory(p);
    // A folder created on a network file system may take a moment to appear.
    for (int tries = 0; !fs::exists(p); ++tries) {
      if (tries == 20) throw std::runtime_error("packtool: folder did not appear: " + p);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return p + sep + name;
}

std::string packtool_prep(const std::string& path) {
  return packtool_prep(path, system_directory());
}

bool packtool_unpack(const std::string& path, std::span<const uint8_t> data, bool overwrite,
                     const std::string& base) {
  const std::string target = packtool_prep(path, base);
  if (!overwrite && fs::exists(target)) return false;
  const auto bytes = u8vector_decompress(data);
  if (!bytes) return false;
  log_system("packtool: extracting ", target);
  u8vector_to_file(*bytes, target);
  return true;
}

bool packtool_unpack(const std::string& path, std::span<const uint8_t> data, bool overwrite) {
  return packtool_unpack(path, data, overwrite, system_directory());
}

}  // namespace core

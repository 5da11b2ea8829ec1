/*
 * Each conversion reads the whole source into memory, transforms it and writes the result, with
 * compress_helper as the one path behind both directions. The quick forms add a suffix and delete
 * the source afterwards, which is sound only because a false return or an exception leaves them
 * before the delete. Extraction first has packtool_prep turn a relative path into a confined
 * target below a base folder, then decodes the data and writes it there.
 */
#include "core/file_compress.h"

#include <algorithm>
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

namespace {
// The limit is inclusive: a size equal to max_size passes.
void refuse_larger(const std::string& src, std::uintmax_t size, std::size_t max_size) {
  if (size > max_size)
    throw std::runtime_error("compress-file: " + src + " holds " + std::to_string(size) +
                             " bytes, more than the " + std::to_string(max_size) +
                             " that decompression accepts");
}
}  // namespace

bool compress_helper(const std::string& src, const std::string& dst, bool compress_p,
                     std::size_t max_size) {
  if (compress_p) {
    // A failed size query is not reported here. The read below then decides the outcome, so a
    // missing source gives false instead of an exception.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(src, ec);
    if (!ec) refuse_larger(src, size, max_size);
  }
  const auto bytes = file_to_u8vector(src);
  if (!bytes) return false;
  if (compress_p) {
    // The file may have grown since its size was read; what is written must read back.
    refuse_larger(src, bytes->size(), max_size);
    u8vector_to_file(u8vector_compress(*bytes), dst);
    return true;
  }
  // max_size bounds the decoded size, not the size of the file read, since a small block can
  // expand greatly.
  const auto plain = u8vector_decompress(*bytes, max_size);
  if (!plain) return false;
  u8vector_to_file(*plain, dst);
  return true;
}

bool compress_file(const std::string& src, const std::string& dst, std::size_t max_size) {
  return compress_helper(src, dst, true, max_size);
}

bool decompress_file(const std::string& src, const std::string& dst, std::size_t max_size) {
  return compress_helper(src, dst, false, max_size);
}

bool quick_compress(const std::string& path, std::size_t max_size) {
  if (!compress_file(path, path + ".flz", max_size)) return false;
  fs::remove(path);
  return true;
}

bool quick_decompress(const std::string& path, std::size_t max_size) {
  if (!decompress_file(path + ".flz", path, max_size)) return false;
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
  // back() is defined because an empty path was refused above, and the pieces.empty() test
  // protects the pieces.back() that follows.
  if (path.back() == '/' || pieces.empty())
    throw std::invalid_argument("packtool: path names no file: " + path);
  const std::string name = pieces.back();
  pieces.pop_back();

  // Confined by where the names lead, not by their text: a symbolic link below the base may
  // point anywhere, so every step is resolved before anything is created through it.
  const fs::path root = fs::weakly_canonical(base);
  // Throws unless the place that at finally leads to lies strictly below root. The message quotes
  // the caller's path, not the resolved one.
  const auto confine = [&](const std::string& at) {
    // weakly_canonical stops at a link whose target is missing; follow such links by hand.
    fs::path link = at;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(link)); ++hops) {
      // The hop limit ends a cycle of links, which would otherwise loop forever.
      if (hops == 40) throw std::runtime_error("packtool: too many symbolic links: " + at);
      const fs::path to = fs::read_symlink(link);
      // A relative link target counts from the folder holding the link, not from the working
      // directory.
      link = to.is_absolute() ? to : link.parent_path() / to;
    }
    const fs::path real = fs::weakly_canonical(link);
    // The comparison goes by whole components, not characters: with root /srv/app, the path
    // /srv/app2/x differs at the second name and is refused. Reaching the end of real as well
    // means the path is root itself, which is no valid target.
    const auto [r, a] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r != root.end() || a == real.end())
      throw std::invalid_argument("packtool: path leaves the system directory: " + path);
  };
  const std::string sep = system_pathseparator();
  std::string p = base;
  for (const auto& folder : pieces) {
    // Skipping these makes "a//b/./c" and "a/b/c" create the same folders.
    if (folder.empty() || folder == ".") continue;
    p += sep + folder;
    confine(p);
    if (!fs::exists(p)) fs::create_directory(p);
    // A folder created on a network file system may take a moment to appear.
    for (int tries = 0; !fs::exists(p); ++tries) {
      if (tries == 20) throw std::runtime_error("packtool: folder did not appear: " + p);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // The file name gets the same test as the folders, because it may itself be an existing symbolic
  // link.
  confine(p + sep + name);
  return p + sep + name;
}

std::string packtool_prep(const std::string& path) {
  return packtool_prep(path, system_directory());
}

bool packtool_unpack(const std::string& path, std::span<const uint8_t> data, bool overwrite,
                     const std::string& base) {
  // This runs before the overwrite test, so the folders of path exist afterwards even when the
  // answer is false.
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

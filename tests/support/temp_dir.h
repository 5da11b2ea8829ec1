#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it; a small
// file system of its own (a tmpfs) where one may be mounted, and filling one to its last byte.
#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A tmpfs of the given size mounted at a path while it lives; ok() false where mounting is
// refused (not root, no such power in a container), why() then says why.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::filesystem::path& at, std::uintmax_t bytes);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path at_;
  bool ok_ = false;
  std::string why_;
};

// Fills the file system of folder to its last byte with a file of its own ("filler"); false
// when the file could not be made or the writes did not end with a full file system.
bool fill(const std::filesystem::path& folder);

}  // namespace testing_support

#pragma once
// Files as tests look at them: the whole text of one, and the files of a folder replaced while
// a watch on it lives (inotify).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Every byte of the file; "" when it cannot be read.
std::string file_text(const std::filesystem::path& p);

// Watches a folder for the events of mask (IN_MOVED_TO: a file renamed there, as a store's write
// replaces it; IN_CLOSE_WRITE: one written in place).
class FolderWatch {
 public:
  FolderWatch(const std::filesystem::path& folder, std::uint32_t mask);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  bool ok() const { return fd_ >= 0; }
  // The names of the files the events since the last call were about, in order.
  std::vector<std::string> names();

 private:
  int fd_ = -1;
};

}  // namespace testing_support

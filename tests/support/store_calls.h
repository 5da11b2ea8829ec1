#pragma once
// A store file system without RENAME_NOREPLACE or without hard links (as vfat is, or
// protected_hardlinks makes one for a file of another owner), played through the engine's
// store file calls for as long as it lives.
#include <cerrno>

#include "ecs/alist.h"

namespace testing_support {

class FileSystemWithout {
 public:
  FileSystemWithout(bool rename_noreplace, bool links) : saved_(ecs::store_file_calls()) {
    if (!rename_noreplace)
      ecs::store_file_calls().rename_noreplace = [](const char*, const char*) {
        errno = EINVAL;
        return -1;
      };
    if (!links)
      ecs::store_file_calls().link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
      };
  }
  ~FileSystemWithout() { ecs::store_file_calls() = saved_; }
  FileSystemWithout(const FileSystemWithout&) = delete;
  FileSystemWithout& operator=(const FileSystemWithout&) = delete;

 private:
  ecs::StoreFileCalls saved_;
};

}  // namespace testing_support

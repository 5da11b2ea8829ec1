/*
 * Gives tests scratch space: a uniquely named folder, a size-limited tmpfs mounted over a path,
 * and a way to use up a file system's room. Folder and mount go away with their objects.
 */
#include "support/temp_dir.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "morrowgast-XXXXXX").string();
  // mkdtemp replaces the X's in tmpl itself, so path_ can only be taken from it afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

SmallTmpfs::SmallTmpfs(const std::filesystem::path& at, std::uintmax_t bytes) : at_(at) {
  std::filesystem::create_directories(at);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  ok_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!ok_) why_ = std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
  if (ok_) ::umount2(at_.c_str(), MNT_DETACH);
}

bool fill(const std::filesystem::path& folder) {
  const int fd =
      ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string block(65536, 'x');
  // Smaller blocks use up what a larger one leaves, down to single bytes.
  for (std::size_t size : {std::size_t{65536}, std::size_t{4096}, std::size_t{1}})
    while (::write(fd, block.data(), size) > 0) {
    }
  // Read before close, which may change errno.
  const bool full = errno == ENOSPC;
  ::close(fd);
  return full;
}

}  // namespace testing_support

/*
 * Reads whole files and drains inotify events into file names; a failed set-up leaves fd_ at -1,
 * which ok(), names() and the destructor all check.
 */
#include "support/files.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace testing_support {

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

FolderWatch::FolderWatch(const std::filesystem::path& folder, std::uint32_t mask)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), mask) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> FolderWatch::names() {
  std::vector<std::string> names;
  alignas(inotify_event) char buf[4096];
  // The descriptor is non-blocking, so read() fails once the queue is empty and the loop ends
  // instead of waiting.
  for (ssize_t n; fd_ >= 0 && (n = read(fd_, buf, sizeof buf)) > 0;)
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->len > 0) names.push_back(e->name);
      // len counts the name's padding too.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  return names;
}

}  // namespace testing_support

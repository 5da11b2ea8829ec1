#include "ecs/alist.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "ecs/registry.h"

namespace ecs {
namespace fs = std::filesystem;
namespace {

const Value* find_entry(const Value& alist, const Value& key) {
  if (!alist.is_list()) return nullptr;
  for (const Value& e : alist.items())
    if (e.is_pair() && e.car() == key) return &e;
  return nullptr;
}

Value without_first(const Value& alist, const Value& key) {
  if (!alist.is_list()) return alist;
  std::vector<Value> out;
  bool removed = false;
  for (const Value& e : alist.items()) {
    if (!removed && e.is_pair() && e.car() == key) {
      removed = true;
      continue;
    }
    out.push_back(e);
  }
  return Value::list(std::move(out));
}

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string errno_text() {
  return std::strerror(errno);
}

struct Eof {};

}  // namespace

Value alist_ref(const Value& alist, const Value& key, std::optional<Value> def) {
  const Value* e = find_entry(alist, key);
  if (!e) return def ? *def : Value(false);
  const auto& items = e->items();
  if (!e->tail().is_nil()) return e->cdr();  // a pair (key . value), or an improper entry
  if (items.size() < 2) throw Error("Association list entry has no value: " + e->write());
  return items[1];
}

std::string alist_refstr(const Value& alist, const Value& key, const std::string& defstr) {
  const Value v = alist_ref(alist, key, Value(defstr));
  if (v.is_string()) return v.as_string();
  if (v.is_number()) return v.write();
  if (v.is_symbol()) return v.symbol_name();
  return defstr;
}

Value alist_refnum(const Value& alist, const Value& key, const Value& defnum) {
  const Value v = alist_ref(alist, key, defnum);
  if (v.is_number()) return v;
  if (!v.is_string() && !v.is_symbol()) return defnum;
  const std::string& text = v.is_string() ? v.as_string() : v.symbol_name();
  try {
    Value n = Value::read(text);
    if (n.is_number()) return n;
  } catch (const core::ReadError&) {
  }
  return defnum;
}

Value alist_delkeys(const Value& alist, const std::vector<Value>& keys) {
  Value out = alist;
  for (const Value& k : keys) out = without_first(out, k);
  return out;
}

Value alist_set(const Value& alist, const std::vector<Value>& kvs) {
  Value out = (alist.is_boolean() && !alist.as_boolean()) ? Value() : alist;
  auto append = [&out](Value entry) {
    std::vector<Value> items = out.is_list() ? out.items() : std::vector<Value>{};
    items.push_back(std::move(entry));
    out = Value::list(std::move(items));
  };
  for (std::size_t i = 0; i + 1 < kvs.size(); i += 2) {
    out = without_first(out, kvs[i]);
    append(Value::list({kvs[i], kvs[i + 1]}));
  }
  const Value stamp = Value::symbol("timestamp");
  out = without_first(out, stamp);
  append(Value::list({stamp, Value(now_seconds())}));
  return out;
}

namespace {

// The folder entry of a renamed file reaches the disk only with the folder itself.  A folder
// that cannot be synced (some file systems refuse) still holds the new store; only its survival
// of a power loss is then up to the file system.
void sync_folder_of(const std::string& filename) {
  const fs::path folder = fs::path(filename).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The writer's process id in the tail "<pid>-<n>" of a temporary name, or nothing when the
// tail is not of that form.
std::optional<pid_t> writer_of(std::string_view tail) {
  const std::size_t dash = tail.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto whole = [](std::string_view digits, auto& out) {
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return !digits.empty() && digits.front() != '-' && ec == std::errc() &&
           end == digits.data() + digits.size();
  };
  pid_t pid = 0;
  unsigned long serial = 0;
  if (!whole(tail.substr(0, dash), pid) || !whole(tail.substr(dash + 1), serial) || pid <= 0)
    return std::nullopt;
  return pid;
}

// Temporary files of this store ("<name>.tmp-<pid>-<n>") whose writer no longer runs, left by
// a crash mid-write.  Writes are main-thread only and this one has just finished, so a file
// under this process's own id is stale too (left by an earlier process that had the id).
void remove_stale_temporaries(const std::string& filename) {
  const fs::path path(filename);
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const std::string prefix = path.filename().string() + ".tmp-";
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const auto pid = writer_of(std::string_view(name).substr(prefix.size()));
    if (!pid) continue;
    const bool gone = *pid == ::getpid() || (::kill(*pid, 0) != 0 && errno == ESRCH);
    if (gone) stale.push_back(it->path());
  }
  for (const auto& p : stale) fs::remove(p, ec);
}

}  // namespace

std::string store_target(const std::string& filename) {
  std::string path = filename;
  for (int links = 0; links <= 40; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string to(static_cast<std::size_t>(st.st_size) + 1, '\0');
    ssize_t n = 0;
    while ((n = ::readlink(path.c_str(), to.data(), to.size())) >= 0 &&
           static_cast<std::size_t>(n) == to.size())
      to.resize(to.size() * 2);  // the link changed since lstat
    if (n < 0) return path;      // gone meanwhile: the name itself
    to.resize(static_cast<std::size_t>(n));
    const fs::path next(to);
    path = next.is_absolute() ? to : (fs::path(path).parent_path() / next).string();
  }
  throw Error("Cannot follow store file " + filename + ": more than 40 symbolic links");
}

void write_alist_to_file(const std::string& filename, const Value& alist) {
  static std::atomic<unsigned> serial{0};
  const std::string text = alist.write();
  const std::string target = store_target(filename);
  const auto fail = [&filename](const std::string& why) {
    throw Error("Cannot write store file " + filename + ": " + why);
  };
  // The replacement keeps the permissions of the file it replaces (the temporary file is made
  // with the default ones); a file this user may not write is left as it is.
  std::optional<mode_t> mode;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) fail(errno_text());
    mode = st.st_mode & 0777;
  }
  // A writer killed earlier may have left its temporary file under a process id this process
  // now has: pass over names that are taken.
  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
    temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) fail(errno_text());
  bool ok = !mode || ::fchmod(fd, *mode) == 0;
  std::size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const std::string why = ok ? std::string() : errno_text();
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
    sync_folder_of(target);
    remove_stale_temporaries(target);
    return;
  }
  const std::string reason = why.empty() ? errno_text() : why;
  ::unlink(temp.c_str());
  fail(reason);
}

Value read_alist_from_file(const std::string& filename, bool* more_data) {
  // Not blocking: a pipe in the store's place must not hold the program.
  const int fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Error("Cannot read store file " + filename + ": " + errno_text());
  std::string text;
  std::string failure;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    failure = "Cannot read store file " + filename + ": it is not a file";
  } else {
    // Read up to one byte past the limit: a file that grows meanwhile is caught too.
    char buf[65536];
    while (text.size() <= store_size_limit) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = "Cannot read store file " + filename + ": " + errno_text();
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    if (failure.empty() && text.size() > store_size_limit)
      failure = "Store file " + filename + " is larger than " + std::to_string(store_size_limit) +
                " bytes";
  }
  ::close(fd);
  if (!failure.empty()) throw Error(failure);
  try {
    std::vector<Value> all = Value::read_all(text);
    if (more_data) *more_data = all.size() > 1;
    return all.empty() ? eof_object() : all.front();
  } catch (const core::ReadError& e) {
    throw Error("Malformed store file " + filename + ": " + e.what());
  }
}

StoreLock::StoreLock(const std::string& filename, std::chrono::milliseconds wait) {
  std::string target = filename;
  try {
    target = store_target(filename);
  } catch (const Error&) {
    // Too many links: the write that follows says so.
  }
  const fs::path folder = fs::path(target).parent_path();
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || Clock::now() >= deadline) {
      ::close(fd_);
      fd_ = -1;
      if (error != EWOULDBLOCK) return;  // no locks on this file system
      throw Error("Store file " + filename + ": another writer held the lock on its folder for " +
                  "more than " + std::to_string(wait.count()) + " ms");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(16));
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the folder's descriptor releases the lock
}

const Value& eof_object() {
  static const Value eof = Value::native(std::make_shared<Eof>());
  return eof;
}

bool eof_object_p(const Value& v) {
  return v == eof_object();
}

}  // namespace ecs

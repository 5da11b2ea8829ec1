#include "ecs/alist.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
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
  append(Value::list({stamp, Value(store_time_seconds())}));
  return out;
}

namespace {

// Writes all of text to fd; false (errno set) when a write fails.
bool write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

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

StoreFile store_file(const std::string& name) {
  std::string path = name;
  for (int links = 0; links <= 40; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {name, path};
    std::string to(static_cast<std::size_t>(st.st_size) + 1, '\0');
    ssize_t n = 0;
    while ((n = ::readlink(path.c_str(), to.data(), to.size())) >= 0 &&
           static_cast<std::size_t>(n) == to.size())
      to.resize(to.size() * 2);      // the link changed since lstat
    if (n < 0) return {name, path};  // gone meanwhile: the name itself
    to.resize(static_cast<std::size_t>(n));
    const fs::path next(to);
    path = next.is_absolute() ? to : (fs::path(path).parent_path() / next).string();
  }
  throw Error("Cannot follow store file " + name + ": more than 40 symbolic links");
}

Value read_store_file(const StoreFile& file, bool* more_data) {
  const std::string& filename = file.name;
  // Not blocking: a pipe in the store's place must not hold the program.
  const int fd = ::open(file.target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

void write_store_file(const StoreFile& file, const Value& alist) {
  static std::atomic<unsigned> serial{0};
  const std::string& target = file.target;
  const auto fail = [&file](const std::string& why) {
    throw Error("Cannot write store file " + file.name + ": " + why);
  };
  // The next read would refuse a larger file and set it aside: the store would lose all it held.
  const std::string text = alist.write();
  if (text.size() > store_size_limit)
    fail("it would hold " + std::to_string(text.size()) + " bytes; a store holds at most " +
         std::to_string(store_size_limit));
  // The replacement keeps the permissions of the file it replaces (the temporary file is made
  // with the default ones); a file this user may not write is left as it is, and so is anything
  // that is not a regular file (a device node a link leads to stays one).
  std::optional<mode_t> mode;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) fail("it is not a file");
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) fail(errno_text());
    mode = st.st_mode & 0777;
  } else if (errno != ENOENT) {
    fail(errno_text());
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
  ok = ok && write_all(fd, text);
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
  return read_store_file({filename, filename}, more_data);
}

void write_alist_to_file(const std::string& filename, const Value& alist) {
  write_store_file(store_file(filename), alist);
}

namespace {

int rename_noreplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int hard_link(const char* from, const char* to) {
  return ::link(from, to);
}

// The names a kept file may take, in order.
constexpr int kept_names = 999;
std::string kept_name(const std::string& target, int n) {
  return n == 1 ? target + ".corrupt" : target + ".corrupt-" + std::to_string(n);
}
const char* const all_names_taken = "every name for it is taken";

// A copy of the bytes of from as to, made only if to is not there; false (errno set, to removed)
// when it fails.
bool copy_bytes(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(in, &st) == 0 && ::fchmod(out, st.st_mode & 0777) == 0;
  char buf[65536];
  for (std::uintmax_t done = 0; ok;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    ok = n >= 0;
    if (n <= 0) break;
    done += static_cast<std::uintmax_t>(n);
    ok = done <= store_size_limit &&
         write_all(out, std::string_view(buf, static_cast<std::size_t>(n)));
    if (!ok && done > store_size_limit) errno = EFBIG;
  }
  ok = ok && ::fsync(out) == 0;
  const int error = errno;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (ok) return true;
  ::unlink(to.c_str());
  errno = error;
  return false;
}

}  // namespace

StoreFileCalls& store_file_calls() {
  static StoreFileCalls calls{rename_noreplace, hard_link};
  return calls;
}

KeptFile set_store_file_aside(const StoreFile& file) {
  const StoreFileCalls& calls = store_file_calls();
  const char* from = file.target.c_str();
  bool rename_works = true;
  for (int n = 1; n <= kept_names; ++n) {
    const std::string name = kept_name(file.target, n);
    if (rename_works) {
      if (calls.rename_noreplace(from, name.c_str()) == 0) return {name, {}};
      if (errno == EEXIST) continue;
      // A file system that cannot rename without replacing: a second name, then the first goes.
      if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return {{}, errno_text()};
      rename_works = false;
    }
    if (calls.link(from, name.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return {{},
              "the file system can neither rename it without replacing another file nor give "
              "it a second name: " +
                  errno_text()};
    }
    if (::unlink(from) == 0) return {name, {}};
    const std::string why = errno_text();
    ::unlink(name.c_str());
    return {{}, why};
  }
  return {{}, all_names_taken};
}

KeptFile keep_store_file_copy(const StoreFile& file) {
  const StoreFileCalls& calls = store_file_calls();
  const char* from = file.target.c_str();
  for (int n = 1; n <= kept_names; ++n) {
    const std::string name = kept_name(file.target, n);
    if (calls.link(from, name.c_str()) == 0) return {name, {}};
    if (errno == EEXIST) continue;
    // No second name: a copy of the bytes, for a file small enough to be a store.
    struct stat st {};
    if (::stat(from, &st) != 0) return {{}, errno_text()};
    if (static_cast<std::uintmax_t>(st.st_size) > store_size_limit)
      return {{}, "it is larger than a store may be, and no second name can be made for it"};
    if (copy_bytes(file.target, name)) return {name, {}};
    if (errno == EEXIST) continue;
    return {{}, errno_text()};
  }
  return {{}, all_names_taken};
}

double store_time_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::chrono::nanoseconds store_clock() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

StoreLock::StoreLock(const StoreFile& file, std::chrono::milliseconds wait,
                     const std::function<bool()>& stop) {
  const fs::path folder = fs::path(file.target).parent_path();
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  const auto asked = store_clock();
  const auto deadline = asked + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      waited_ = store_clock() - asked;
      return;
    }
    const int error = errno;
    if (error == EINTR) continue;
    const auto now = store_clock();
    if (error != EWOULDBLOCK || now >= deadline || (stop && stop())) {
      ::close(fd_);
      fd_ = -1;
      busy_ = error == EWOULDBLOCK;  // else no locks on this file system
      waited_ = now - asked;
      return;
    }
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(pause, deadline - now));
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

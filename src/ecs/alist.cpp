#include "ecs/alist.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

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

void write_alist_to_file(const std::string& filename, const Value& alist) {
  static std::atomic<unsigned> serial{0};
  const std::string text = alist.write();
  // A writer killed earlier may have left its temporary file under a process id this process
  // now has: pass over names that are taken.
  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
    temp = filename + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw Error("Cannot write store file " + filename + ": " + errno_text());
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const std::string why = ok ? std::string() : errno_text();
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), filename.c_str()) == 0) {
    sync_folder_of(filename);
    remove_stale_temporaries(filename);
    return;
  }
  const std::string reason = why.empty() ? errno_text() : why;
  ::unlink(temp.c_str());
  throw Error("Cannot write store file " + filename + ": " + reason);
}

Value read_alist_from_file(const std::string& filename, bool* more_data) {
  std::ifstream in(filename, std::ios::binary);
  if (!in) throw Error("Cannot read store file " + filename);
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw Error("Cannot read store file " + filename);
  try {
    std::vector<Value> all = Value::read_all(buf.str());
    if (more_data) *more_data = all.size() > 1;
    return all.empty() ? eof_object() : all.front();
  } catch (const core::ReadError& e) {
    throw Error("Malformed store file " + filename + ": " + e.what());
  }
}

const Value& eof_object() {
  static const Value eof = Value::native(std::make_shared<Eof>());
  return eof;
}

bool eof_object_p(const Value& v) {
  return v == eof_object();
}

}  // namespace ecs

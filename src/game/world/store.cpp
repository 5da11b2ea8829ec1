#include "game/world/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "core/string.h"
#include "ecs/alist.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// A list of (key value ...) entries, each a list of at least two elements.
bool well_formed(const core::Value& alist, std::string& why) {
  if (ecs::eof_object_p(alist)) {
    why = "the file is empty";
    return false;
  }
  if (!alist.is_list()) {
    why = "it holds " + core::string_abbreviate(alist.write()) + ", not a list";
    return false;
  }
  for (const core::Value& entry : alist.items())
    if (!entry.is_pair() || (entry.items().size() < 2 && entry.tail().is_nil())) {
      why = "the entry " + core::string_abbreviate(entry.write()) + " has no value";
      return false;
    }
  return true;
}

// What a file was when it was last read: a write replaces the file (a new inode) and any
// change moves its modification time, so an unchanged identity means unchanged contents --
// once the file is older than the file system's clock steps: two changes within one step
// (and an inode number used again) could look the same, so a file changed within the last
// two seconds is always read again.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct CachedList {
  FileIdentity identity;
  core::Value alist;
  bool more_data = false;
};

// The well-formed lists read last, by file name: the hooks of a turn read the same stores again
// and again, and parsing a file is far dearer than looking at its identity.
std::map<std::string, CachedList>& read_cache() {
  static std::map<std::string, CachedList> cache;
  return cache;
}

// What reading a store found.  Logs nothing.
struct Reading {
  core::Value alist = core::Value::list({});  // the empty list unless the file reads well
  std::string why;         // set when a file is there but does not read as a list
  bool folder = false;     // a folder stands where the file should be
  bool more_data = false;  // further data follow the list
  bool too_large = false;  // the file is larger than a store may be: it was not read
};

// fresh: the file is read even when its identity is that of the last reading (a change reads
// the store under its lock, and builds on nothing older).
Reading read_checked(const std::string& db, bool fresh = false) {
  Reading r;
  auto& cache = read_cache();
  struct stat st {};
  if (::stat(db.c_str(), &st) != 0) {
    cache.erase(db);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    cache.erase(db);
    r.folder = S_ISDIR(st.st_mode);
    r.why = "it is not a file";
    return r;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > ecs::store_size_limit) {
    cache.erase(db);
    r.too_large = true;
    r.why = "it is too large (" + std::to_string(st.st_size) + " bytes; a store holds at most " +
            std::to_string(ecs::store_size_limit) + ")";
    return r;
  }
  const FileIdentity identity{st.st_dev, st.st_ino, st.st_size,
                              std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
  if (const auto it = cache.find(db); it != cache.end() && !fresh) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (it->second.identity == identity && now.tv_sec - st.st_mtim.tv_sec > 1) {
      r.alist = it->second.alist;
      r.more_data = it->second.more_data;
      return r;
    }
  }
  cache.erase(db);
  try {
    bool more_data = false;
    core::Value alist = ecs::read_alist_from_file(db, &more_data);
    if (well_formed(alist, r.why)) {
      // The game has three stores; a program that reads many (the tests) starts over.
      if (cache.size() >= 32) cache.clear();
      cache.insert_or_assign(db, CachedList{identity, alist, more_data});
      r.alist = std::move(alist);
      r.more_data = more_data;
      return r;
    }
  } catch (const std::exception& e) {
    r.why = e.what();
  }
  if (r.why.empty()) r.why = "unreadable";
  return r;
}

// Stores whose trouble has been logged since they last read well or were written: a store
// that the game reads at every turn (or a folder in its place) is named once, not every time.
std::set<std::string>& reported() {
  static std::set<std::string> names;
  return names;
}

template <class... Args>
void report_once(const std::string& db, const Args&... args) {
  if (reported().insert(db).second) core::log_warning(args...);
}

void report_folder(const std::string& db) {
  report_once(db, "Store ", db,
              " reads as empty: it is not a file but a folder, so it is never written");
}

// A copy of a store's file beside it, "<file>.corrupt" or, when that is taken,
// "<file>.corrupt-2" and on; never over an existing file.  A second name for the same file where
// the file system allows (the write that follows replaces the store's name only), else a copy
// of its bytes.  file is the store's target (ecs::store_target): the copy of a store reached
// through a symbolic link lies beside the file the link leads to.
std::optional<std::string> keep_a_copy(const std::string& file) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? file + ".corrupt" : file + ".corrupt-" + std::to_string(n);
    if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno == EEXIST) continue;
    std::error_code ec;
    if (fs::copy_file(file, name, ec)) return name;
    if (ec == std::errc::file_exists) continue;
    return std::nullopt;
  }
  return std::nullopt;
}

bool write_store(const std::string& db, const core::Value& alist) {
  try {
    ecs::write_alist_to_file(db, alist);
    return true;
  } catch (const std::exception& e) {
    core::log_warning("Store ", db, " was not written: ", e.what());
    return false;
  }
}

// A store too large to read is set aside at once, under its lock, as a copy is kept before a
// write: the store then starts empty, and the game never looks into that file again.  Where it
// cannot be set aside (a read-only folder), it reads as empty, named once.
void set_aside(const std::string& db, const std::string& why) {
  std::optional<std::string> kept;
  try {
    ecs::StoreLock lock(db);
    const std::string file = ecs::store_target(db);
    if (!read_checked(db, true).too_large) return;  // another program set it aside meanwhile
    kept = keep_a_copy(file);
    if (kept && ::unlink(file.c_str()) != 0) {
      std::error_code ec;
      fs::remove(*kept, ec);
      kept.reset();
    }
  } catch (const std::exception&) {
  }
  if (!kept) {
    report_once(db, "Store ", db, " reads as empty: ", why, "; it could not be set aside");
    return;
  }
  reported().erase(db);
  core::log_warning("Store ", db, " reads as empty: ", why, "; it was set aside as ", *kept);
}

}  // namespace

core::Value read_store(const std::string& db) {
  Reading r = read_checked(db);
  if (r.too_large) {
    // Tried once per run (a read-only folder stays so): the next write tries again.
    if (!reported().count(db)) set_aside(db, r.why);
  } else if (r.folder) {
    report_folder(db);
  } else if (!r.why.empty()) {
    report_once(db, "Store ", db, " reads as empty: ", r.why);
  } else if (r.more_data) {
    report_once(db, "Store ", db, " holds more than one datum: the game reads the first");
  } else {
    reported().erase(db);
  }
  return std::move(r.alist);
}

std::optional<core::Value> db_ref(const std::string& db, const core::Value& key) {
  return stored_value(read_store(db), key);
}

std::optional<core::Value> stored_value(const core::Value& alist, const core::Value& key) {
  // The first entry of key decides, as in the engine's lookup.
  if (!alist.is_list()) return std::nullopt;
  for (const core::Value& entry : alist.items())
    if (entry.is_pair() && entry.car() == key) return ecs::alist_ref(alist, key);
  return std::nullopt;
}

// A file that did not read well (or whose old contents the edit cannot read: keep_why) is kept
// as a copy first, and the WARNING that names the copy is written once the new store is in
// place.
bool db_update(const std::string& db, const std::function<StoreEdit(const core::Value&)>& edit) {
  std::optional<ecs::StoreLock> lock;
  std::string file;
  try {
    lock.emplace(db);
    file = ecs::store_target(db);
  } catch (const std::exception& e) {
    core::log_warning("Store ", db, " was not written: ", e.what());
    return false;
  }
  const Reading before = read_checked(db, true);
  if (before.folder) {
    report_folder(db);
    return false;
  }
  const StoreEdit change = edit(before.alist);
  std::string said;
  if (!before.why.empty())
    said = "Store " + db + " reads as empty: " + before.why;
  else if (before.more_data)
    said = "Store " + db + " holds more than one datum: the game reads the first";
  else if (!change.keep_why.empty())
    said = "Store " + db + ": " + change.keep_why;
  std::optional<std::string> kept;
  std::error_code ec;
  if (!said.empty() && fs::is_regular_file(file, ec)) {
    kept = keep_a_copy(file);
    if (!kept) {
      core::log_warning(said, "; no copy of it could be kept, so it was not written");
      return false;
    }
  }
  if (!write_store(db, change.alist)) {
    if (kept) fs::remove(*kept, ec);  // the store is still there as it was
    return false;
  }
  reported().erase(db);
  if (kept) core::log_warning(said, "; it was kept as ", *kept);
  return true;
}

bool db_set(const std::string& db, const core::Value& key, const core::Value& value) {
  return db_update(db, [&](const core::Value& alist) {
    return StoreEdit{ecs::alist_set(alist, key, value), {}};
  });
}

bool clear_db(const std::string& db) {
  return db_update(db, [](const core::Value&) { return StoreEdit{core::Value::list({}), {}}; });
}

std::optional<std::int64_t> as_count(const core::Value& v) {
  if (v.is_integer()) return v.as_integer();
  if (!v.is_real()) return std::nullopt;
  const double d = v.as_real();
  if (std::isnan(d)) return std::nullopt;
  // 2^63 is the first double beyond the range; every double below it floors into the range.
  if (d >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
  if (d < -0x1p63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::floor(d));
}

}  // namespace game

#include "game/world/store.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>

#include "ecs/alist.h"

namespace game {

namespace {

// A list of (key value ...) entries, each a list of at least two elements.
bool well_formed(const core::Value& alist, std::string& why) {
  if (ecs::eof_object_p(alist)) {
    why = "the file is empty";
    return false;
  }
  if (!alist.is_list()) {
    why = "it holds " + alist.write() + ", not a list";
    return false;
  }
  for (const core::Value& entry : alist.items())
    if (!entry.is_pair() || (entry.items().size() < 2 && entry.tail().is_nil())) {
      why = "the entry " + entry.write() + " has no value";
      return false;
    }
  return true;
}

void complain(const std::string& db, const std::string& why) {
  core::log_warning("Store ", db, " reads as empty: ", why);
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

// The well-formed lists read last, by file name: the hooks of a turn read the same stores again
// and again, and parsing a file is far dearer than looking at its identity.
std::map<std::string, std::pair<FileIdentity, core::Value>>& read_cache() {
  static std::map<std::string, std::pair<FileIdentity, core::Value>> cache;
  return cache;
}

// The stored list; why is set (and the list empty) when a file is there but does not read as
// one.  Logs nothing.
core::Value read_store_checked(const std::string& db, std::string& why) {
  why.clear();
  auto& cache = read_cache();
  struct stat st {};
  if (::stat(db.c_str(), &st) != 0) {
    cache.erase(db);
    return core::Value::list({});
  }
  if (!S_ISREG(st.st_mode)) {
    cache.erase(db);
    why = "it is not a file";
    return core::Value::list({});
  }
  const FileIdentity identity{st.st_dev, st.st_ino, st.st_size,
                              std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
  if (const auto it = cache.find(db); it != cache.end()) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (it->second.first == identity && now.tv_sec - st.st_mtim.tv_sec > 1)
      return it->second.second;
    cache.erase(it);
  }
  try {
    core::Value alist = ecs::read_alist_from_file(db);
    if (well_formed(alist, why)) {
      // The game has three stores; a program that reads many (the tests) starts over.
      if (cache.size() >= 32) cache.clear();
      cache.insert_or_assign(db, std::pair{identity, alist});
      return alist;
    }
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (why.empty()) why = "unreadable";
  return core::Value::list({});
}

// The store's list before a write.  A damaged file is renamed to "<db>.corrupt" (or
// "<db>.corrupt-2" and on when that is taken) so that the write never destroys what it held;
// one WARNING line says so.
core::Value read_store_for_write(const std::string& db) {
  std::string why;
  core::Value alist = read_store_checked(db, why);
  if (why.empty()) return alist;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(db, ec)) {
    complain(db, why);
    return alist;
  }
  std::string kept = db + ".corrupt";
  for (int n = 2; std::filesystem::exists(kept, ec) && n < 1000; ++n)
    kept = db + ".corrupt-" + std::to_string(n);
  std::filesystem::rename(db, kept, ec);
  if (ec)
    core::log_warning("Store ", db, " reads as empty: ", why, "; it could not be kept aside (",
                      ec.message(), ")");
  else
    core::log_warning("Store ", db, " reads as empty: ", why, "; it was kept as ", kept);
  return alist;
}

}  // namespace

core::Value read_store(const std::string& db) {
  std::string why;
  core::Value alist = read_store_checked(db, why);
  if (!why.empty()) complain(db, why);
  return alist;
}

std::optional<core::Value> db_ref(const std::string& db, const core::Value& key) {
  const core::Value alist = read_store(db);
  // The first entry of key decides, as in the engine's lookup.
  for (const core::Value& entry : alist.items())
    if (entry.car() == key) return ecs::alist_ref(alist, key);
  return std::nullopt;
}

namespace {
bool write_store(const std::string& db, const core::Value& alist) {
  try {
    ecs::write_alist_to_file(db, alist);
    return true;
  } catch (const std::exception& e) {
    core::log_warning("Store ", db, " was not written: ", e.what());
    return false;
  }
}
}  // namespace

bool db_set(const std::string& db, const core::Value& key, const core::Value& value) {
  return write_store(db, ecs::alist_set(read_store_for_write(db), key, value));
}

bool clear_db(const std::string& db) {
  read_store_for_write(db);
  return write_store(db, core::Value::list({}));
}

}  // namespace game

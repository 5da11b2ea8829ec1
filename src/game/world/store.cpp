#include "game/world/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <utility>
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

// What stands where a store's file should, when it is no regular file.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// What reading a store found.  Logs nothing.
struct Reading {
  core::Value alist = core::Value::list({});  // the empty list unless the file reads well
  std::string why;         // set when a file is there but does not read as a list
  std::string not_a_file;  // what stands where the file should ("a folder"), never written
  bool more_data = false;  // further data follow the list
  bool too_large = false;  // the file is larger than a store may be: it was not read
};

// fresh: the file is read even when its identity is that of the last reading (a change reads
// the store under its lock, and builds on nothing older).
Reading read_checked(const ecs::StoreFile& file, bool fresh = false) {
  Reading r;
  auto& cache = read_cache();
  const std::string& db = file.name;
  struct stat st {};
  if (::stat(file.target.c_str(), &st) != 0) {
    cache.erase(db);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    cache.erase(db);
    r.not_a_file = kind_of(st.st_mode);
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
    core::Value alist = ecs::read_store_file(file, &more_data);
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

void report_not_a_file(const std::string& db, const std::string& kind) {
  report_once(db, "Store ", db, " reads as empty: it is not a file but ", kind,
              ", so it is never written");
}

// ---- changes, and those that wait for the lock ------------------------------------------------

// What is left of a wait for the lock.
using Wait = std::chrono::nanoseconds;

struct Change {
  std::string db;
  StoreEditor edit;  // none: only the setting aside of a store too large to read
  std::function<void()> on_failure;
  std::shared_ptr<StoreChangeState> state;
};

struct Changes {
  std::deque<Change> waiting;  // oldest first
  Wait frame_wait_left = store_frame_wait;
  std::function<bool()> stop_requested;
  bool said_waiting = false;  // the line that says changes wait has been written
};

Changes& changes() {
  static Changes c;
  return c;
}

// One try at one change, top to bottom: the store's file resolved once, its folder's lock (taken
// within `wait`, which loses the time spent waiting), the file read as it is now, the change made
// on it, a copy of what the change must not lose, the write, and what it says.  Waiting when the
// lock could not be had; failed (logged) when it never can be made.
StoreChangeState try_change(const Change& c, Wait& wait, const std::function<bool()>& stop) {
  const std::string& db = c.db;
  ecs::StoreFile file;
  try {
    file = ecs::store_file(db);
  } catch (const std::exception& e) {
    core::log_warning("Store ", db, " was not written: ", e.what());
    return StoreChangeState::failed;
  }

  const ecs::StoreLock lock(file, std::chrono::ceil<std::chrono::milliseconds>(wait), stop);
  wait -= std::min(wait, lock.waited());
  if (lock.busy()) return StoreChangeState::waiting;

  Reading before = read_checked(file, true);
  if (!before.not_a_file.empty()) {
    report_not_a_file(db, before.not_a_file);
    return StoreChangeState::failed;
  }
  if (before.too_large) {
    // Set aside whole (never copied: it may be of any size); the store starts empty.
    const ecs::KeptFile aside = ecs::set_store_file_aside(file);
    if (!aside.kept()) {
      if (c.edit)
        core::log_warning("Store ", db, " reads as empty: ", before.why,
                          "; it could not be set aside, so it was not written: ", aside.why);
      else
        report_once(db, "Store ", db, " reads as empty: ", before.why,
                    "; it could not be set aside: ", aside.why);
      return StoreChangeState::failed;
    }
    reported().erase(db);
    core::log_warning("Store ", db, " reads as empty: ", before.why, "; it was set aside as ",
                      aside.name);
    before = Reading{};
  }
  if (!c.edit) return StoreChangeState::made;

  const StoreEdit change = c.edit(before.alist);
  // What the game could not read whole, or a value the change replaces unread, is kept first.
  std::string said;
  if (!before.why.empty())
    said = "Store " + db + " reads as empty: " + before.why;
  else if (before.more_data)
    said = "Store " + db + " holds more than one datum: the game reads the first";
  else if (!change.keep_why.empty())
    said = "Store " + db + ": " + change.keep_why;
  std::error_code ec;
  ecs::KeptFile kept;
  if (!said.empty() && fs::is_regular_file(file.target, ec)) {
    kept = ecs::keep_store_file_copy(file);
    if (!kept.kept()) {
      core::log_warning(said, "; no copy of it could be kept, so it was not written: ", kept.why);
      return StoreChangeState::failed;
    }
  }

  try {
    ecs::write_store_file(file, change.alist);
  } catch (const std::exception& e) {
    core::log_warning("Store ", db, " was not written: ", e.what());
    if (kept.kept()) fs::remove(kept.name, ec);  // the store is still there as it was
    return StoreChangeState::failed;
  }

  reported().erase(db);
  if (kept.kept()) core::log_warning(said, "; it was kept as ", kept.name);
  return StoreChangeState::made;
}

void settle(Change& c, StoreChangeState state) {
  *c.state = state;
  if (state == StoreChangeState::failed && c.on_failure) c.on_failure();
}

// Tries the changes that wait, oldest first, until one cannot have the lock within `wait` (which
// loses the time spent waiting for it): those after it wait behind it, as a store's changes are
// made in the order they were asked for.
void try_waiting_changes(Wait& wait, const std::function<bool()>& stop) {
  Changes& q = changes();
  while (!q.waiting.empty()) {
    StoreChangeState state = StoreChangeState::failed;
    try {
      state = try_change(q.waiting.front(), wait, stop);
    } catch (const std::exception& e) {
      core::log_warning("Store ", q.waiting.front().db, " was not written: ", e.what());
    }
    if (state == StoreChangeState::waiting) {
      if (!std::exchange(q.said_waiting, true))
        core::log_system("Store ", q.waiting.front().db,
                         ": another writer holds the lock on its folder; changes wait in memory "
                         "until it is free");
      return;
    }
    Change done = std::move(q.waiting.front());
    q.waiting.pop_front();
    settle(done, state);
  }
  if (std::exchange(q.said_waiting, false))
    core::log_system("Store changes no longer wait for a lock");
}

// A change asked for: it waits behind those that wait already (which it does not outrun), and all
// are tried at once -- waiting for the lock at most what is left of the frame's wait when none
// waited before, else not at all.
StoreChangeStatus add_change(Change c) {
  Changes& q = changes();
  const bool none_waited = q.waiting.empty();
  StoreChangeStatus status = c.state;
  q.waiting.push_back(std::move(c));
  Wait no_wait{};
  try_waiting_changes(none_waited ? q.frame_wait_left : no_wait, q.stop_requested);
  return status;
}

bool set_aside_waits(const std::string& db) {
  for (const Change& c : changes().waiting)
    if (c.db == db && !c.edit) return true;
  return false;
}

}  // namespace

core::Value read_store(const std::string& db) {
  Reading r = read_checked({db, db});
  if (r.too_large) {
    // Tried once per run (a read-only folder stays so): the next change tries again.
    if (!reported().count(db) && !set_aside_waits(db))
      add_change(
          {db, nullptr, nullptr, std::make_shared<StoreChangeState>(StoreChangeState::waiting)});
  } else if (!r.not_a_file.empty()) {
    report_not_a_file(db, r.not_a_file);
  } else if (!r.why.empty()) {
    report_once(db, "Store ", db, " reads as empty: ", r.why);
  } else if (r.more_data) {
    report_once(db, "Store ", db, " holds more than one datum: the game reads the first");
  } else {
    reported().erase(db);
  }
  // The changes that wait, made on what was read: the game sees what it asked for.
  core::Value alist = std::move(r.alist);
  for (const Change& c : changes().waiting) {
    if (c.db != db || !c.edit) continue;
    try {
      alist = c.edit(alist).alist;
    } catch (const std::exception&) {
      // Its own try will say why.
    }
  }
  return alist;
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

StoreChangeStatus db_update(const std::string& db, StoreEditor edit,
                            std::function<void()> on_failure) {
  return add_change({db, std::move(edit), std::move(on_failure),
                     std::make_shared<StoreChangeState>(StoreChangeState::waiting)});
}

bool db_set(const std::string& db, const std::vector<core::Value>& kvs) {
  const StoreChangeStatus status = db_update(db, [kvs](const core::Value& alist) {
    return StoreEdit{ecs::alist_set(alist, kvs), {}};
  });
  return *status != StoreChangeState::failed;
}

bool db_set(const std::string& db, const core::Value& key, const core::Value& value) {
  return db_set(db, std::vector<core::Value>{key, value});
}

bool clear_db(const std::string& db) {
  const StoreChangeStatus status = db_update(db, [](const core::Value&) {
    return StoreEdit{core::Value::list({}), {}};
  });
  return *status != StoreChangeState::failed;
}

void retry_waiting_store_changes() {
  Changes& q = changes();
  q.frame_wait_left = store_frame_wait;
  Wait no_wait{};
  if (!q.waiting.empty()) try_waiting_changes(no_wait, q.stop_requested);
}

bool settle_store_changes(std::chrono::milliseconds wait) {
  Changes& q = changes();
  if (q.waiting.empty()) return true;
  Wait left = wait;
  try_waiting_changes(left, {});
  const bool none_left = q.waiting.empty();
  while (!q.waiting.empty()) {
    Change c = std::move(q.waiting.front());
    q.waiting.pop_front();
    core::log_warning("Store ", c.db,
                      " was not written: another writer still held the lock on its folder when "
                      "the program ended");
    settle(c, StoreChangeState::failed);
  }
  q.said_waiting = false;
  return none_left;
}

void set_store_stop_request(std::function<bool()> stop_requested) {
  changes().stop_requested = std::move(stop_requested);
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

#include "game/world/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/string.h"
#include "ecs/alist.h"

namespace game {

namespace {

namespace fs = std::filesystem;
using Nanos = std::chrono::nanoseconds;
using ecs::store_clock;
using ecs::store_time_seconds;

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
  std::uint64_t generation = 0;  // tells this reading from every other
};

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
  // The same for two readings of the same list: a cached one's generation, or missing_file; 0
  // for one that is not kept.
  std::uint64_t generation = 0;
};
constexpr std::uint64_t missing_file = 1;

// ---- what waits: one pending state per store --------------------------------------------------

// A key set while its store waits: the latest value, and when it was set last (the entries are
// written in that order, as one change after another would leave them).
struct Entry {
  core::Value key, value;
  std::uint64_t order = 0;
  std::size_t bytes = 0;  // of its written form, counted against the store's limit
};

// The scores of the games that ended while the store waited: the highest (the best they make)
// and the latest (the last), with the end of the latest.
struct WaitingScore {
  std::int64_t highest = 0, last = 0;
  double ended = 0;
  int games = 0;
  std::uint64_t order = 0;
};
// What a score adds to a store's text, at most: "(last n) (best n) ".
constexpr std::size_t score_bytes = 64;

// One change asked for.
struct Change {
  enum class Kind { set, clear, score, set_aside };
  Kind kind = Kind::set;
  std::vector<core::Value> kvs;  // set: key value key value ...
  std::int64_t turns = 0;        // score
  double ended = 0;              // score
};

struct Pending {
  bool clear = false;                 // the store starts from the empty list, not from the file
  bool set_aside = false;             // a file too large to read is to be set aside, at least
  std::map<std::string, Entry> keys;  // by the written form of the key
  std::optional<WaitingScore> score;
  std::size_t bytes = 0;  // of the entries that wait
  std::uint64_t next_order = 0;
  std::uint64_t version = 0;  // counts the changes merged
  std::shared_ptr<std::atomic<StoreChangeState>> fate =
      std::make_shared<std::atomic<StoreChangeState>>(StoreChangeState::waiting);
  bool said_full = false;  // a change refused for want of room was named
  bool writes() const { return clear || !keys.empty() || score; }
};

const core::Value& best_key() {
  static const core::Value key = core::Value::symbol("best");
  return key;
}
const core::Value& last_key() {
  static const core::Value key = core::Value::symbol("last");
  return key;
}
// When the game whose turns `last` holds ended (seconds since 1970), stored beside it.
const core::Value& last_ended_key() {
  static const core::Value key = core::Value::symbol("last-ended");
  return key;
}
const core::Value& timestamp_key() {
  static const core::Value key = core::Value::symbol("timestamp");
  return key;
}

// Merges a change into what waits; false (why set, nothing changed) when what waits would then
// hold more than a store may.
bool merge(Pending& p, const Change& c, std::string& why) {
  const auto too_large = [&why](std::size_t bytes) {
    if (bytes <= ecs::store_size_limit) return false;
    why = "its changes would hold " + std::to_string(bytes) + " bytes; a store holds at most " +
          std::to_string(ecs::store_size_limit);
    return true;
  };
  ++p.version;
  switch (c.kind) {
    case Change::Kind::set: {
      std::size_t bytes = p.bytes;
      std::vector<std::pair<std::string, std::size_t>> sizes;
      for (std::size_t i = 0; i + 1 < c.kvs.size(); i += 2) {
        std::string text = c.kvs[i].write();
        const std::size_t size = text.size() + c.kvs[i + 1].write().size() + 4;  // "(k v) "
        if (const auto it = p.keys.find(text); it != p.keys.end()) bytes -= it->second.bytes;
        bytes += size;
        sizes.emplace_back(std::move(text), size);
      }
      if (too_large(bytes)) return false;
      for (std::size_t i = 0; i + 1 < c.kvs.size(); i += 2) {
        auto& [text, size] = sizes[i / 2];
        p.keys.insert_or_assign(std::move(text),
                                Entry{c.kvs[i], c.kvs[i + 1], ++p.next_order, size});
      }
      p.bytes = bytes;
      break;
    }
    case Change::Kind::clear:
      p.clear = true;
      p.keys.clear();
      p.score.reset();
      p.bytes = 0;
      break;
    case Change::Kind::score:
      if (!p.score) {
        if (too_large(p.bytes + score_bytes)) return false;
        p.score = WaitingScore{c.turns, c.turns, c.ended, 0, 0};
        p.bytes += score_bytes;
      }
      p.score->highest = std::max(p.score->highest, c.turns);
      p.score->last = c.turns;
      p.score->ended = c.ended;
      ++p.score->games;
      p.score->order = ++p.next_order;
      break;
    case Change::Kind::set_aside:
      p.set_aside = true;
      break;
  }
  return true;
}

// What a store becomes: the list to write, and -- when it replaces a value the game cannot
// read -- why, for the copy of the file kept first.
struct Applied {
  core::Value alist;
  std::string keep_why;
};

// The stored list with what waits made on it, in one pass: the first entry of each key set
// (and the timestamp's) goes, and the keys set follow in the order they were set last, then the
// timestamp renewed -- the list that the changes, made one after another, would have left.
// now: the time of this writing (or reading).
Applied apply(const Pending& p, const core::Value& stored, double now) {
  const core::Value empty = core::Value::list({});
  // A clear and nothing after it: the empty list, as the clear alone writes it.
  if (p.clear && p.keys.empty() && !p.score) return {empty, {}};
  const core::Value& base = p.clear || !stored.is_list() ? empty : stored;
  struct Op {
    core::Value key, value;
    std::uint64_t order;
  };
  std::unordered_map<std::string, Op> ops;
  // Orders are spaced four apart: a score's three keys take the places just after its own.
  for (const auto& [text, e] : p.keys) ops.insert_or_assign(text, Op{e.key, e.value, e.order * 4});
  std::string keep_why;
  if (p.score) {
    const WaitingScore& s = *p.score;
    // Set at the score's place among the changes (last, best, then the end, in that order),
    // unless a key set after it holds its own.
    const auto put = [&ops, &s](const core::Value& key, core::Value value, std::uint64_t step) {
      const Op op{key, std::move(value), s.order * 4 + step};
      const auto [it, added] = ops.try_emplace(key.write(), op);
      if (!added && it->second.order < s.order * 4) it->second = op;
    };
    // The best the score meets: one set before it while waiting, else the stored one.
    std::optional<core::Value> best;
    if (const auto it = p.keys.find(best_key().write());
        it != p.keys.end() && it->second.order < s.order)
      best = it->second.value;
    else
      best = stored_value(base, best_key());
    const std::optional<std::int64_t> count = best ? as_count(*best) : std::int64_t{0};
    // An unreadable best is replaced (the copy keeps it); a readable one only when beaten.
    if (!count)
      keep_why = "best holds " + core::string_abbreviate(best->write()) + ", not a number of turns";
    // A game that ended later, stored meanwhile by another copy, keeps its last.  A store that
    // cannot tell (written before the end was kept, or an end after now: a clock set back) takes
    // this one.
    const std::optional<core::Value> ended = stored_value(base, last_ended_key());
    const bool later_stored =
        ended && ended->is_number() && ended->as_number() > s.ended && ended->as_number() <= now;
    if (!later_stored) put(last_key(), core::Value::integer(s.last), 1);
    if (!count || s.highest > *count) put(best_key(), core::Value::integer(s.highest), 2);
    if (!later_stored) put(last_ended_key(), core::Value(s.ended), 3);
  }
  ops.erase(timestamp_key().write());  // the store's own, renewed below
  std::vector<core::Value> items;
  items.reserve(base.items().size() + ops.size() + 1);
  std::unordered_set<std::string> removed;
  bool stamp_removed = false;
  for (const core::Value& e : base.items()) {
    if (e.is_pair()) {
      if (!stamp_removed && e.car() == timestamp_key()) {
        stamp_removed = true;
        continue;
      }
      if (!ops.empty()) {
        std::string text = e.car().write();
        if (ops.count(text) && removed.insert(std::move(text)).second) continue;
      }
    }
    items.push_back(e);
  }
  std::vector<const Op*> in_order;
  in_order.reserve(ops.size());
  for (const auto& [text, op] : ops) in_order.push_back(&op);
  std::sort(in_order.begin(), in_order.end(),
            [](const Op* a, const Op* b) { return a->order < b->order; });
  for (const Op* op : in_order) items.push_back(core::Value::list({op->key, op->value}));
  items.push_back(core::Value::list({timestamp_key(), core::Value(now)}));
  return {core::Value::list(std::move(items)), std::move(keep_why)};
}

// "The score of the game that ended (601 turns) could not be kept in <db>".
std::string score_lost_text(const std::string& db, const WaitingScore& s) {
  if (s.games == 1)
    return "The score of the game that ended (" + std::to_string(s.last) +
           " turns) could not be kept in " + db;
  return "The scores of the " + std::to_string(s.games) + " games that ended (the last " +
         std::to_string(s.last) + " turns, the best " + std::to_string(s.highest) +
         ") could not be kept in " + db;
}

enum class Outcome { made, busy, failed };

std::string folder_of(const ecs::StoreFile& file) {
  const fs::path folder = fs::path(file.target).parent_path();
  return folder.empty() ? "." : folder.string();
}

}  // namespace

// ---- the stores of one game -------------------------------------------------------------------

struct Stores::State {
  struct Slot {
    // The well-formed list read last: the hooks of a turn read the same stores again and again,
    // and parsing a file is far dearer than looking at its identity.
    std::optional<CachedList> cache;
    // Its trouble has been logged since it last read well or was written: a store that the
    // game reads at every turn (or a folder in its place) is named once, not every time.
    bool reported = false;
    std::unique_ptr<Pending> pending;
    bool said_waiting = false;  // the line that says its changes wait has been written
    // Its last try found the folder's lock held (what keeps it out, when the program ends).
    bool lock_held = false;
    // It has been written (or tried) in this frame: what it is asked for after that waits for
    // the next frame, merged, so that a store is written at most once a frame.
    bool tried_this_frame = false;
    // What waits made on a reading, kept while neither changes: reads cost one merge, however
    // often the game reads while it waits.
    core::Value merged;
    std::uint64_t merged_generation = 0, merged_version = 0;
  };

  std::timed_mutex mutex;  // the stores' own use, which the last try of a halt waits for
  // The stores that wait, each with what its WARNING says of its score (empty: none): what a
  // halt names when the game is still using the stores (a write under way on a slow disk) and
  // it cannot wait for them.  Under a lock of its own, held only to copy a line.
  std::mutex board_mutex;
  std::map<std::string, std::string> board;
  std::map<std::string, Slot> slots;
  std::function<bool()> stop_requested;
  Nanos frame_spent{};  // the frame's store time used
  // The time of the writes that ended once the program was asked to end (a write under way when
  // the request came among them): the last try's bound includes it.
  Nanos spent_since_stop{};
  bool frame_driven = false;                 // begin_frame has been called
  std::set<std::string> busy_folders;        // found held by another writer in this frame
  std::uint64_t generations = missing_file;  // the last generation given to a reading

  Slot& slot(const std::string& db) {
    if (const auto it = slots.find(db); it != slots.end()) return it->second;
    // The game has three stores; a program that reads many (the tests) forgets the idle ones.
    if (slots.size() >= 32) std::erase_if(slots, [](const auto& s) { return !s.second.pending; });
    return slots[db];
  }

  // Keeps the board's line of db as its slot now is.
  void post(const std::string& db, const Slot& s) {
    const std::lock_guard lock(board_mutex);
    if (!s.pending) {
      board.erase(db);
      return;
    }
    std::string& line = board[db];
    if (s.pending->score)
      line = score_lost_text(db, *s.pending->score);
    else
      line.clear();
  }

  static void forget_merged(Slot& s) {
    s.merged = core::Value();
    s.merged_generation = 0;
  }

  template <class... Args>
  void report_once(Slot& s, const Args&... args) {
    if (!std::exchange(s.reported, true)) core::log_warning(args...);
  }
  void report_not_a_file(Slot& s, const std::string& db, const std::string& kind) {
    report_once(s, "Store ", db, " reads as empty: it is not a file but ", kind,
                ", so it is never written");
  }

  // fresh: the file is read even when its identity is that of the last reading (a change reads
  // the store under its lock, and builds on nothing older).
  Reading read_checked(Slot& s, const ecs::StoreFile& file, bool fresh = false) {
    Reading r;
    struct stat st {};
    if (::stat(file.target.c_str(), &st) != 0) {
      s.cache.reset();
      r.generation = missing_file;
      return r;
    }
    if (!S_ISREG(st.st_mode)) {
      s.cache.reset();
      r.not_a_file = kind_of(st.st_mode);
      r.why = "it is not a file";
      return r;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > ecs::store_size_limit) {
      s.cache.reset();
      r.too_large = true;
      r.why = "it is too large (" + std::to_string(st.st_size) + " bytes; a store holds at most " +
              std::to_string(ecs::store_size_limit) + ")";
      return r;
    }
    const FileIdentity identity{
        st.st_dev, st.st_ino, st.st_size,
        std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
    if (s.cache && !fresh) {
      const auto now = static_cast<std::int64_t>(std::floor(store_time_seconds()));
      if (s.cache->identity == identity && now - st.st_mtim.tv_sec > 1) {
        r.alist = s.cache->alist;
        r.more_data = s.cache->more_data;
        r.generation = s.cache->generation;
        return r;
      }
    }
    s.cache.reset();
    try {
      bool more_data = false;
      core::Value alist = ecs::read_store_file(file, &more_data);
      if (well_formed(alist, r.why)) {
        s.cache = CachedList{identity, alist, more_data, ++generations};
        r.alist = std::move(alist);
        r.more_data = more_data;
        r.generation = s.cache->generation;
        return r;
      }
    } catch (const std::exception& e) {
      r.why = e.what();
    }
    if (r.why.empty()) r.why = "unreadable";
    return r;
  }

  // One try at what waits for db, top to bottom: the store's file resolved once, its folder's
  // lock (waited for at most `wait`, and not at all when another writer was found holding it in
  // this frame), the file read as it is now, set aside when too large, what waits made on it, a
  // copy of what it must not lose, the write, and what it says.  busy when the lock could not be
  // had; failed (logged) when it never can be made.
  Outcome write(const std::string& db, Slot& s, Nanos wait, const std::function<bool()>& stop) {
    const Pending& p = *s.pending;
    ecs::StoreFile file;
    try {
      file = ecs::store_file(db);
    } catch (const std::exception& e) {
      core::log_warning("Store ", db, " was not written: ", e.what());
      return Outcome::failed;
    }
    // Something that is no file (a folder, a FIFO) is never written, whoever holds the lock.
    struct stat st {};
    if (::stat(file.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      report_not_a_file(s, db, kind_of(st.st_mode));
      return Outcome::failed;
    }
    const std::string folder = folder_of(file);
    if (busy_folders.count(folder)) wait = Nanos{};
    const ecs::StoreLock lock(file, std::chrono::ceil<std::chrono::milliseconds>(wait), stop);
    if (lock.busy()) {
      busy_folders.insert(folder);
      return Outcome::busy;
    }
    busy_folders.erase(folder);

    Reading before = read_checked(s, file, true);
    if (!before.not_a_file.empty()) {
      report_not_a_file(s, db, before.not_a_file);
      return Outcome::failed;
    }
    if (before.too_large) {
      // Set aside whole (never copied: it may be of any size); the store starts empty.
      const ecs::KeptFile aside = ecs::set_store_file_aside(file);
      if (!aside.kept()) {
        if (p.writes())
          core::log_warning("Store ", db, " reads as empty: ", before.why,
                            "; it could not be set aside, so it was not written: ", aside.why);
        else
          report_once(s, "Store ", db, " reads as empty: ", before.why,
                      "; it could not be set aside: ", aside.why);
        return Outcome::failed;
      }
      s.reported = false;
      core::log_warning("Store ", db, " reads as empty: ", before.why, "; it was set aside as ",
                        aside.name);
      before = Reading{};
    }
    if (!p.writes()) return Outcome::made;

    const Applied change = apply(p, before.alist, store_time_seconds());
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
        return Outcome::failed;
      }
    }

    try {
      ecs::write_store_file(file, change.alist);
    } catch (const std::exception& e) {
      core::log_warning("Store ", db, " was not written: ", e.what());
      if (kept.kept()) fs::remove(kept.name, ec);  // the store is still there as it was
      return Outcome::failed;
    }

    s.reported = false;
    if (kept.kept()) core::log_warning(said, "; it was kept as ", kept.name);
    return Outcome::made;
  }

  // Tries what waits for db now, its time counted as the frame's store time, and settles it.
  void try_now(const std::string& db, Slot& s, Nanos wait, const std::function<bool()>& stop) {
    const Nanos start = store_clock();
    Outcome outcome = Outcome::failed;
    try {
      outcome = write(db, s, wait, stop);
    } catch (const std::exception& e) {
      core::log_warning("Store ", db, " was not written: ", e.what());
    }
    const Nanos spent = store_clock() - start;
    frame_spent += spent;
    if (stop && stop()) spent_since_stop += spent;
    s.tried_this_frame = true;
    s.lock_held = outcome == Outcome::busy;
    if (outcome == Outcome::busy) {
      if (!std::exchange(s.said_waiting, true))
        core::log_system("Store ", db,
                         ": another writer holds the lock on its folder; changes wait in memory "
                         "until it is free");
      return;
    }
    const std::unique_ptr<Pending> done = std::move(s.pending);
    post(db, s);
    forget_merged(s);
    if (outcome == Outcome::failed && done->score)
      core::log_warning(score_lost_text(db, *done->score));
    done->fate->store(outcome == Outcome::made ? StoreChangeState::made : StoreChangeState::failed);
    if (std::exchange(s.said_waiting, false))
      core::log_system("Store ", db, ": changes no longer wait for a lock");
  }

  Nanos frame_left() const { return std::max(Nanos{}, Nanos{store_frame_wait} - frame_spent); }

  // The stores that wait, the one with a score first: when time runs short, the score is the
  // last thing to lose.
  std::vector<std::pair<const std::string*, Slot*>> waiting_in_order() {
    std::vector<std::pair<const std::string*, Slot*>> order;
    for (auto& [db, s] : slots)
      if (s.pending) order.emplace_back(&db, &s);
    std::stable_partition(order.begin(), order.end(),
                          [](const auto& e) { return e.second->pending->score.has_value(); });
    return order;
  }

  // A change asked for: merged into what waits for its store, which it never outruns.  When
  // nothing waited, it is tried at once (waiting for the lock at most what is left of the
  // frame's store time) -- unless the store was written in this frame already: it then waits,
  // merged, for the next frame, so that a script asking thousands of changes a frame costs one
  // write a frame.  A score goes to the file at once, with whatever waits for no lock before it:
  // a program killed at any moment after the death keeps it.
  StoreChange ask(const std::string& db, const Change& c) {
    Slot& s = slot(db);
    const bool waited = s.pending != nullptr;
    if (!waited) s.pending = std::make_unique<Pending>();
    std::string why;
    if (!merge(*s.pending, c, why)) {
      // Named once while it waits: a script may ask again and again.
      if (!std::exchange(s.pending->said_full, true))
        core::log_warning("Store ", db, " was not written: ", why);
      if (c.kind == Change::Kind::score)
        core::log_warning(score_lost_text(db, WaitingScore{c.turns, c.turns, c.ended, 1, 0}));
      if (!waited) s.pending.reset();
      return StoreChange(std::make_shared<std::atomic<StoreChangeState>>(StoreChangeState::failed));
    }
    StoreChange fate(s.pending->fate);
    if (!waited || c.kind == Change::Kind::score) post(db, s);
    const bool now = c.kind == Change::Kind::score
                         ? !(waited && s.lock_held)
                         : !waited && (!frame_driven || !s.tried_this_frame);
    // Once the program is asked to end, what is asked waits for the last try, which counts its
    // time from that request.
    if (now && !(stop_requested && stop_requested())) try_now(db, s, frame_left(), stop_requested);
    return fate;
  }

  core::Value read_store(const std::string& db) {
    Slot& s = slot(db);
    Reading r = read_checked(s, {db, db});
    if (r.too_large) {
      // Tried once per run (a read-only folder stays so): the next change tries again.
      if (!s.reported && !(s.pending && s.pending->set_aside)) {
        Change aside;
        aside.kind = Change::Kind::set_aside;
        ask(db, aside);
      }
    } else if (!r.not_a_file.empty()) {
      report_not_a_file(s, db, r.not_a_file);
    } else if (!r.why.empty()) {
      report_once(s, "Store ", db, " reads as empty: ", r.why);
    } else if (r.more_data) {
      report_once(s, "Store ", db, " holds more than one datum: the game reads the first");
    } else {
      s.reported = false;
    }
    // What waits, made on what was read: the game sees what it asked for.
    if (!s.pending || !s.pending->writes()) return std::move(r.alist);
    if (r.generation == 0 || r.generation != s.merged_generation ||
        s.pending->version != s.merged_version) {
      s.merged = apply(*s.pending, r.alist, store_time_seconds()).alist;
      s.merged_generation = r.generation;
      s.merged_version = s.pending->version;
    }
    return s.merged;
  }

  void begin_frame() {
    frame_driven = true;
    frame_spent = Nanos{};
    busy_folders.clear();
    for (auto& [db, s] : slots) s.tried_this_frame = false;
  }

  void retry_waiting_changes() {
    begin_frame();
    for (const auto& [db, s] : waiting_in_order()) {
      if (frame_spent >= store_frame_wait) return;     // the rest in the next frame
      if (stop_requested && stop_requested()) return;  // the last try's, then
      try_now(*db, *s, Nanos{}, stop_requested);
    }
  }

  bool last_try(Nanos budget) {
    const Nanos deadline = store_clock() + std::max(Nanos{}, budget - spent_since_stop);
    const auto time_left = [deadline] { return deadline - store_clock(); };
    // Each store once without waiting (those of free folders are written), then those whose
    // lock is held, waiting for it with what is left of the budget.  No write starts once the
    // budget is spent: on a disk so slow that one write takes longer, the end waits for the one
    // under way, never for the next.
    busy_folders.clear();
    // What keeps a store out is what this try finds, not what an earlier one did.
    for (auto& [db, s] : slots) s.lock_held = false;
    for (const auto& [db, s] : waiting_in_order()) {
      if (time_left() <= Nanos{}) break;
      try_now(*db, *s, Nanos{}, {});
    }
    busy_folders.clear();
    for (const auto& [db, s] : waiting_in_order()) {
      if (time_left() <= Nanos{}) break;
      try_now(*db, *s, time_left(), {});
    }
    bool none_left = true;
    for (const auto& [db, s] : waiting_in_order()) {
      none_left = false;
      const std::unique_ptr<Pending> lost = std::move(s->pending);
      post(*db, *s);
      forget_merged(*s);
      std::string text = "Store " + *db + " was not written: ";
      text += s->lock_held
                  ? "another writer still held the lock on its folder when the program ended"
                  : "the program ended before it could be written (its last try's time, with "
                    "the writes of the stores before it, was spent)";
      if (lost->score) text += ". " + score_lost_text(*db, *lost->score);
      core::log_warning(text);
      lost->fate->store(StoreChangeState::failed);
      s->said_waiting = false;
      s->lock_held = false;
    }
    return none_left;
  }
};

Stores::Stores() : state_(std::make_shared<State>()) {}

Stores::~Stores() {
  try {
    last_try(store_exit_wait);
  } catch (...) {
    // Nothing may leave a destructor; each store's trouble was logged as it came.
  }
}

core::Value Stores::read_store(const std::string& db) {
  const std::lock_guard lock(state_->mutex);
  return state_->read_store(db);
}

std::optional<core::Value> Stores::db_ref(const std::string& db, const core::Value& key) {
  return stored_value(read_store(db), key);
}

StoreChange Stores::db_set(const std::string& db, const std::vector<core::Value>& kvs) {
  Change c;
  c.kvs = kvs;
  const std::lock_guard lock(state_->mutex);
  return state_->ask(db, c);
}

StoreChange Stores::db_set(const std::string& db, const core::Value& key,
                           const core::Value& value) {
  return db_set(db, std::vector<core::Value>{key, value});
}

StoreChange Stores::clear_db(const std::string& db) {
  Change c;
  c.kind = Change::Kind::clear;
  const std::lock_guard lock(state_->mutex);
  return state_->ask(db, c);
}

StoreChange Stores::keep_score(const std::string& db, std::int64_t turns, double ended) {
  Change c;
  c.kind = Change::Kind::score;
  c.turns = turns;
  c.ended = ended;
  const std::lock_guard lock(state_->mutex);
  return state_->ask(db, c);
}

StoreChange Stores::keep_score(const std::string& db, std::int64_t turns) {
  return keep_score(db, turns, store_time_seconds());
}

void Stores::begin_frame() {
  const std::lock_guard lock(state_->mutex);
  state_->begin_frame();
}

void Stores::retry_waiting_changes() {
  const std::lock_guard lock(state_->mutex);
  state_->retry_waiting_changes();
}

bool Stores::last_try(std::chrono::milliseconds budget) {
  const std::lock_guard lock(state_->mutex);
  return state_->last_try(budget);
}

std::function<void()> Stores::last_try_from_any_thread() const {
  return [weak = std::weak_ptr<State>(state_)] {
    try {
      const std::shared_ptr<State> state = weak.lock();
      if (!state) return;
      const Nanos deadline = store_clock() + store_exit_wait;
      const std::unique_lock lock(state->mutex, store_exit_wait);
      if (!lock.owns_lock()) {
        // Each store that waits is lost with the program; the one being written too.
        std::map<std::string, std::string> board;
        {
          const std::lock_guard board_lock(state->board_mutex);
          board = state->board;
        }
        core::log_warning("The stores had no last try: the game was still using them");
        for (const auto& [db, score] : board)
          core::log_warning("Store ", db,
                            " was not written: the program ended while the game was still using "
                            "its stores",
                            score.empty() ? "" : ". " + score);
        return;
      }
      state->last_try(std::max(Nanos{}, deadline - store_clock()));
    } catch (...) {
      // A halt goes on whatever its last work meets.
    }
  };
}

void Stores::set_stop_request(std::function<bool()> stop_requested) {
  const std::lock_guard lock(state_->mutex);
  state_->stop_requested = std::move(stop_requested);
}

bool Stores::waiting(const std::string& db) const {
  const std::lock_guard lock(state_->mutex);
  const auto it = state_->slots.find(db);
  return it != state_->slots.end() && it->second.pending;
}

std::size_t Stores::waiting_bytes(const std::string& db) const {
  const std::lock_guard lock(state_->mutex);
  const auto it = state_->slots.find(db);
  return it != state_->slots.end() && it->second.pending ? it->second.pending->bytes : 0;
}

core::Value read_store(const std::string& db) {
  return Stores().read_store(db);
}

std::optional<core::Value> db_ref(const std::string& db, const core::Value& key) {
  return Stores().db_ref(db, key);
}

bool db_set(const std::string& db, const std::vector<core::Value>& kvs) {
  Stores stores;
  const StoreChange change = stores.db_set(db, kvs);
  stores.last_try();
  return change.made();
}

bool db_set(const std::string& db, const core::Value& key, const core::Value& value) {
  return db_set(db, std::vector<core::Value>{key, value});
}

bool clear_db(const std::string& db) {
  Stores stores;
  const StoreChange change = stores.clear_db(db);
  stores.last_try();
  return change.made();
}

std::optional<core::Value> stored_value(const core::Value& alist, const core::Value& key) {
  // The first entry of key decides, as in the engine's lookup.
  if (!alist.is_list()) return std::nullopt;
  for (const core::Value& entry : alist.items())
    if (entry.is_pair() && entry.car() == key) return ecs::alist_ref(alist, key);
  return std::nullopt;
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

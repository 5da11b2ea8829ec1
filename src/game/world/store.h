#pragma once
// The game's stores: small files in the executable's folder, each one association list (the
// engine's store format), read whole at every access (a file whose identity -- device, inode,
// size, modification time -- is unchanged since it was last read is not parsed again) and
// rewritten whole at every change.  A missing file reads as empty and is created by the first
// write.  A file that cannot be read or is not an association list also reads as empty, with a
// WARNING log line naming the file and the reason -- once, not at every access, until the store
// reads well or is written again; the first write keeps a copy of such a file as
// "<file>.corrupt" (or "<file>.corrupt-2" and on) before it writes a new one, so nothing it held
// is lost.  A file holding more than one datum is read by its first; the first write keeps a
// copy of the whole file the same way and writes the first datum changed.  A file larger than
// the engine's store limit (1 MB) is not read at all: it is set aside under such a name (renamed,
// never copied; one WARNING) and the store starts empty.  Anything else where a store should be
// (a folder, a device, a FIFO) reads as empty and is never written (one WARNING).  A write that
// fails is logged the same way and play goes on.
//
// Every change reads the file, changes its own keys and writes it back under the lock of the
// store's folder, so two copies of the game in one folder never undo each other's changes;
// writes replace the file in one step (the engine's atomic store write, through a symbolic link
// to the file it leads to), so a crash never leaves half a file.  The lock is never waited for
// long (store_frame_wait a frame).  A store whose folder another writer holds keeps what it was
// asked meanwhile as one pending state, merged as changes come: a key set again waits once, with
// its latest value; a score keeps the highest best and the latest last (and never overwrites the
// last of a game that ended after it); a clear replaces what waited before it.  What waits never
// holds more than a store may (ecs::store_size_limit): a change that would pass it is refused.
// Reads see the pending state, merged once onto what the file holds.  A store is written at most
// once a frame: what is asked after that waits, merged, for the next frame (a score excepted: it
// is written at once).  Each frame writes every store that waits and whose folder has come free,
// within the frame's store time; the program's end makes one last try (Stores::last_try), also
// when it halts.  A store's changes keep their
// order; stores of other folders never wait for it. Log lines quote at most a short prefix of what
// a file holds. And the game's diagnostic output.  Main thread only, but for the last try, which a
// halt may make from any thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/value.h"

namespace game {

// The frame's store time: how long the store work of one frame (or of the start, before the
// first frame) may take in all -- the waits for a lock that another writer holds and the writes
// of the stores that waited.
inline constexpr std::chrono::milliseconds store_frame_wait{20};
// How long the last try at the program's end may take in all, waits and writes.
inline constexpr std::chrono::milliseconds store_exit_wait{250};

// Where a change stands: written; waiting in memory for the lock; or failed for good (logged:
// a folder or another non-file in the store's place, a full disk, a read-only store, a store
// that would grow past the limit, the lock still held when the program ended).
enum class StoreChangeState { made, waiting, failed };

// The fate of one change, kept up to date as later tries make it or it fails; changes merged
// while they wait share one.  Default-made: no change was asked, and none can fail.
class StoreChange {
 public:
  StoreChange() = default;
  explicit StoreChange(std::shared_ptr<const std::atomic<StoreChangeState>> fate)
      : fate_(std::move(fate)) {}
  StoreChangeState state() const { return fate_ ? fate_->load() : StoreChangeState::made; }
  bool made() const { return state() == StoreChangeState::made; }
  bool waiting() const { return state() == StoreChangeState::waiting; }
  bool failed() const { return state() == StoreChangeState::failed; }

 private:
  std::shared_ptr<const std::atomic<StoreChangeState>> fate_;
};

// The stores a game owns: their read caches, the trouble already named, and what waits for a
// lock.  One per game (World::stores); what still waits when it goes has a last try.
class Stores {
 public:
  Stores();
  ~Stores();
  Stores(const Stores&) = delete;
  Stores& operator=(const Stores&) = delete;

  // The whole stored list (the empty list when the file is missing or unreadable), with what
  // waits merged onto it.
  core::Value read_store(const std::string& db);
  // The value stored under key, or none when the file or the key is missing.
  std::optional<core::Value> db_ref(const std::string& db, const core::Value& key);

  // Sets the keys of kvs (key value key value ...), keeping every other entry, in one change.
  StoreChange db_set(const std::string& db, const std::vector<core::Value>& kvs);
  StoreChange db_set(const std::string& db, const core::Value& key, const core::Value& value);
  // Rewrites the store as the empty list.
  StoreChange clear_db(const std::string& db);
  // Keeps the score of a game of `turns` turns that ended at `ended` (seconds since 1970): last
  // := turns with last-ended := ended, and best := turns when it beats the best stored when the
  // change is made (a best that is no count is replaced only after a copy of the store was
  // kept).  A last whose game ended later (stored meanwhile by another copy, while this score
  // waited for the lock) stays.  A score that fails for good is named in a WARNING with its
  // numbers.
  StoreChange keep_score(const std::string& db, std::int64_t turns, double ended);
  StoreChange keep_score(const std::string& db, std::int64_t turns);

  // A frame begins: its store time starts again and each store may be written once more.  From
  // the first call on, the stores are driven by frames: a change asked once its store was
  // written in this frame waits (merged) for the next frame; a score does not.  Stores that no
  // frame drives (one access from a tool) write every change at once.
  void begin_frame();
  // Once per frame: the frame begins (begin_frame), and each store that waits and whose
  // folder is free is written -- the one with a score first, at most once a store, while the
  // frame's store time lasts and no shutdown is asked for (asked before each write); the others
  // wait for the next frame.
  void retry_waiting_changes();
  // The last try, when the program ends: each store that waits is tried once without waiting
  // (one of a free folder is written), then the others wait for their locks, all within
  // `budget` (counted from the start, writes included: no write starts once it is spent; a
  // shutdown asked for does not cut it short: it is the shutdown's own step; the writes that
  // ended once the shutdown was asked, one under way then among them, count against it, so the
  // end waits for that one, never for another).  The store with a
  // score comes first.  Each store still waiting then is named in one WARNING (the lock that
  // kept it out, or the time) and its changes fail.  True when none is left.
  bool last_try(std::chrono::milliseconds budget = store_exit_wait);
  // The last try as a procedure for a halt, which may run on any thread while the main thread is
  // stuck anywhere: it waits for the stores' own use to end within store_exit_wait and then tries
  // with what is left of it (when the game is still using them, each store that waits is named
  // in a WARNING, with its score); it does nothing once these stores are gone.
  std::function<void()> last_try_from_any_thread() const;
  // The shutdown request (asked at any moment of a wait for the lock): once it answers true, no
  // wait for the lock goes on and no store that waited is written but by the last try.
  void set_stop_request(std::function<bool()> stop_requested);

  // Whether changes of db wait for its lock, and how many bytes their entries hold (bounded by
  // ecs::store_size_limit).
  bool waiting(const std::string& db) const;
  std::size_t waiting_bytes(const std::string& db) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// One access outside a game (set-up, tools, tests): a Stores of its own for the one call, which
// reads the file as it is; a change that cannot have the lock within store_exit_wait fails (a
// WARNING).  True when the change was made.
core::Value read_store(const std::string& db);
std::optional<core::Value> db_ref(const std::string& db, const core::Value& key);
bool db_set(const std::string& db, const std::vector<core::Value>& kvs);
bool db_set(const std::string& db, const core::Value& key, const core::Value& value);
bool clear_db(const std::string& db);

// The value of key in a stored list, as db_ref finds it (its first entry decides).
std::optional<core::Value> stored_value(const core::Value& alist, const core::Value& key);

// A stored count of turns: a whole number as it is, a real rounded down, the ends of the range
// saturating (1e19, 1e308 and +inf.0 read as the largest count, -inf.0 as the smallest);
// nothing for anything else (+nan.0, a text, a list).
std::optional<std::int64_t> as_count(const core::Value& v);

// The text that displaying x produces.
template <class T>
std::string to_string_x(const T& x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

// One SYSTEM log line whose message is the values displayed one after another.
template <class... Args>
void display_x(const Args&... args) {
  core::log_system(args...);
}

}  // namespace game

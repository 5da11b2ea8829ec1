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
// long: a change that cannot have it within what is left of the frame's wait (store_frame_wait)
// waits in memory, in order behind the changes that wait already, and is tried again at every
// frame (retry_waiting_store_changes) and once more when the program ends
// (settle_store_changes).  Reads see the changes that wait.  A change that waits is made on the
// file as it is when the lock comes: it is worked out again from what is stored then.  Log lines
// quote at most a short prefix of what a file holds.
// And the game's diagnostic output.  Main thread only.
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

// How long the store changes of one frame (or of the start, before the first frame) may wait in
// all for the lock of a store's folder that another writer holds, while no change waits yet.
// Once one waits, the changes after it only look whether the lock is free.
inline constexpr std::chrono::milliseconds store_frame_wait{20};
// How long the last try at the program's end may wait for the lock in all.
inline constexpr std::chrono::milliseconds store_exit_wait{250};

// The whole stored list (the empty list when the file is missing or unreadable), with the
// changes that wait made on it.
core::Value read_store(const std::string& db);
// The value stored under key, or none when the file or the key is missing.
std::optional<core::Value> db_ref(const std::string& db, const core::Value& key);
// The value of key in a stored list, as db_ref finds it (its first entry decides).
std::optional<core::Value> stored_value(const core::Value& alist, const core::Value& key);

// A change of a store: the list to write, made from the one stored, and -- when it replaces a
// value the game cannot read -- why: a copy of the whole file is then kept first, as for a
// damaged file, its WARNING saying why.
struct StoreEdit {
  core::Value alist;
  std::string keep_why;
};
// Makes a change's list from the stored one.  It may run any number of times (every read while
// the change waits runs it on what it read), so it only computes.
using StoreEditor = std::function<StoreEdit(const core::Value&)>;

// Where a change stands: written; waiting in memory for the lock; or failed for good (logged:
// a folder or another non-file in the store's place, a full disk, a read-only store, a store
// that would grow past the limit, the lock still held when the program ended).
enum class StoreChangeState { made, waiting, failed };
// The state of one change, kept up to date as later tries make it or it fails.
using StoreChangeStatus = std::shared_ptr<const StoreChangeState>;

// Reads the store as it is now (never an earlier reading), makes its new list with edit and
// writes it, all under the store's lock: another program's change of a store in the same folder
// comes wholly before or wholly after.  When the lock cannot be had in time the change waits
// (see above).  on_failure is called (after the WARNING that says why) once it has failed for
// good.  Nothing is written when a copy due first could not be kept.
StoreChangeStatus db_update(const std::string& db, StoreEditor edit,
                            std::function<void()> on_failure = {});
// Sets the keys of kvs (key value key value ...), keeping every other entry, in one change;
// false when it failed (a change that waits has not failed).
bool db_set(const std::string& db, const std::vector<core::Value>& kvs);
bool db_set(const std::string& db, const core::Value& key, const core::Value& value);
// Rewrites the store as the empty list; false when it failed.
bool clear_db(const std::string& db);

// Once per frame: the frame's wait is renewed and the changes that wait are tried again, in
// order, without waiting.
void retry_waiting_store_changes();
// The last try, when the program ends: the changes that wait are tried in order, waiting at most
// `wait` in all for the lock (a shutdown asked for does not cut this wait short: it is the
// shutdown's own step); those still waiting then fail, each with a WARNING.  True when none is
// left.
bool settle_store_changes(std::chrono::milliseconds wait);
// The shutdown request (asked at any moment of a wait for the lock): once it answers true, no
// wait for the lock goes on (but the last try's).
void set_store_stop_request(std::function<bool()> stop_requested);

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

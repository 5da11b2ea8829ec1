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
// the engine's store limit (1 MB) is not read at all: it is set aside under such a name at once
// (one WARNING) and the store starts empty.  A folder where a store should be reads as empty and
// is never written (one WARNING).  A write that fails is logged the same way and play goes on.
// Every change reads the file, changes its own keys and writes it back under the store's lock,
// so two copies of the game in one folder never undo each other's changes; writes replace the
// file in one step (the engine's atomic store write, through a symbolic link to the file it
// leads to), so a crash never leaves half a file.  Log lines quote at most a short prefix of
// what a file holds.
// And the game's diagnostic output.  Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "core/log.h"
#include "core/value.h"

namespace game {

// The whole stored list (the empty list when the file is missing or unreadable).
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
// Reads the store as it is now (never an earlier reading), makes its new list with edit and
// writes it, all under the store's lock: another program's change of a store in the same folder
// comes wholly before or wholly after.  edit runs once, or not at all when the store cannot be
// changed (a folder in its place, a lock that another writer holds too long: a WARNING).
// False when nothing was written; also when no copy could be kept where one was due.
bool db_update(const std::string& db, const std::function<StoreEdit(const core::Value&)>& edit);
// Sets key (keeping every other entry) and rewrites the file; false when the write failed.
bool db_set(const std::string& db, const core::Value& key, const core::Value& value);
// Rewrites the store as the empty list; false when the write failed.
bool clear_db(const std::string& db);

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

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
// copy of the whole file the same way and writes the first datum changed.  A folder where a store
// should be reads as empty and is never written (one WARNING).  A write that fails is
// logged the same way and play goes on.  Writes replace the file in one step (the engine's atomic
// store write), so a crash never leaves half a file.
// And the game's diagnostic output.  Main thread only.
#include <cstdint>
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
// Sets key (keeping every other entry) and rewrites the file; false when the write failed.
bool db_set(const std::string& db, const core::Value& key, const core::Value& value);
// The same for a change that replaces a value the game cannot read: a copy of the whole file
// is kept as for a damaged file first, its WARNING saying why.  Nothing is written (false) when
// no copy can be made.
bool db_set_keeping_a_copy(const std::string& db, const core::Value& key, const core::Value& value,
                           const std::string& why);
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

#pragma once
// The game's stores: small files in the executable's folder, each one association list (the
// engine's store format), read whole at every access and rewritten whole at every change.  A
// missing file reads as empty and is created by the first write.  And the game's diagnostic
// output.
#include <optional>
#include <sstream>
#include <string>

#include "core/log.h"
#include "core/value.h"

namespace game {

// The value stored under key, or none when the file or the key is missing.
std::optional<core::Value> db_ref(const std::string& db, const core::Value& key);
void db_set(const std::string& db, const core::Value& key, const core::Value& value);
void clear_db(const std::string& db);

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

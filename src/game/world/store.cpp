#include "game/world/store.h"

#include <filesystem>

#include "ecs/alist.h"

namespace game {

namespace {
core::Value read_store(const std::string& db) {
  if (!std::filesystem::exists(db)) return core::Value::list({});
  return ecs::read_alist_from_file(db);
}
}  // namespace

std::optional<core::Value> db_ref(const std::string& db, const core::Value& key) {
  const core::Value alist = read_store(db);
  const core::Value missing = core::Value::symbol("%db-ref-missing%");
  core::Value v = ecs::alist_ref(alist, key, missing);
  if (v == missing) return std::nullopt;
  return v;
}

void db_set(const std::string& db, const core::Value& key, const core::Value& value) {
  ecs::write_alist_to_file(db, ecs::alist_set(read_store(db), key, value));
}

void clear_db(const std::string& db) {
  ecs::write_alist_to_file(db, core::Value::list({}));
}

}  // namespace game

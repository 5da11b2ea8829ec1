/*
 * Keeps a last-in, first-out stack of free entities for each pool type. A type must be registered
 * by add_pool_type before entities are taken or returned.
 */
#include "game/world/pool.h"

#include <stdexcept>

namespace game {

EntityPool make_entity_pool() {
  return {};
}

void add_pool_type(EntityPool& pool, PoolType type, std::function<Entity()> create,
                   std::function<void(const Entity&, const std::any&)> reinit, int init_count,
                   std::function<void(const Entity&)> deinit) {
  EntityPoolEntry entry{std::move(create), std::move(reinit), std::move(deinit), {}};
  // Calls the entry's own create, since the parameter has already been moved from.
  for (int i = 0; i < init_count; ++i) entry.free.push_back(entry.create());
  // Replacing an entry also drops the free entities the earlier one held.
  pool.table.insert_or_assign(type, std::move(entry));
}

namespace {
EntityPoolEntry& entry_of(EntityPool& pool, PoolType type) {
  auto it = pool.table.find(type);
  if (it == pool.table.end()) throw std::out_of_range("no pool type " + to_string(type));
  return it->second;
}
}  // namespace

Entity get_pool_entity(EntityPool& pool, PoolType type, const std::any& args) {
  EntityPoolEntry& entry = entry_of(pool, type);
  // An empty stack grows by one, so back() below has an entity.
  if (entry.free.empty()) entry.free.push_back(entry.create());
  Entity e = std::move(entry.free.back());
  entry.free.pop_back();
  if (entry.reinit) entry.reinit(e, args);
  return e;
}

void return_pool_entity(EntityPool& pool, PoolType type, const Entity& e) {
  EntityPoolEntry& entry = entry_of(pool, type);
  // Deinit runs before the entity becomes available again.
  if (entry.deinit) entry.deinit(e);
  entry.free.push_back(e);
}

}  // namespace game

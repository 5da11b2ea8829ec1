#pragma once
// Entity pools: short-lived effect entities are kept by type and handed out again instead of
// being made anew.  An entity keeps its identity and components between uses; the type's reinit
// and deinit decide what is reset.  A pool never shrinks.  Main thread only.
#include <any>
#include <functional>
#include <unordered_map>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct EntityPoolEntry {
  std::function<Entity()> create;
  // Called with the entity and the caller's arguments (a value of the type's own argument
  // struct) when the entity is handed out.
  std::function<void(const Entity&, const std::any&)> reinit;
  std::function<void(const Entity&)> deinit;
  std::vector<Entity> free;  // the next one last
};

struct EntityPool {
  std::unordered_map<PoolType, EntityPoolEntry> table;
};

EntityPool make_entity_pool();
// Makes init_count entities ahead and stores the entry under type (replacing an earlier one).
void add_pool_type(EntityPool& pool, PoolType type, std::function<Entity()> create,
                   std::function<void(const Entity&, const std::any&)> reinit, int init_count = 10,
                   std::function<void(const Entity&)> deinit = nullptr);
// An entity of that type, reinitialised with args; made anew when none is free.  An
// unregistered type raises std::out_of_range.
Entity get_pool_entity(EntityPool& pool, PoolType type, const std::any& args = {});
void return_pool_entity(EntityPool& pool, PoolType type, const Entity& e);

}  // namespace game

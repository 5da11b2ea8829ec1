#pragma once
// Entities as a script holds them: a handle is a block holding the entity's id alone, which
// the host looks up in a table of its own.  It holds nothing that needs a finalizer: Lua drops
// one that fails (it runs at whatever depth the collector is called, and fails with "C stack
// overflow" at the deepest), and a reference held by such a block would never be let go.
// Part of the script host (script_impl.h); main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "game/world/script/script.h"

namespace game {

struct Handle {
  std::int64_t id;
};

// Every entity the scripts have been handed, by id (ids are not reused while the game that owns
// the host lives); the entries of gone entities are dropped whenever the table has doubled
// since the last time.
class ScriptHandles {
 public:
  void remember(const ecs::Entity& e);
  // The entity, or null once it is gone.
  ecs::Entity entity_of(const Handle& h) const;

 private:
  std::unordered_map<std::int64_t, std::weak_ptr<ecs::EntityRecord>> entities_;
  std::size_t prune_at_ = 1024;
};

namespace scripting {

// Pushes a handle for e (nil for no entity).
void push_entity(lua_State* L, const ecs::Entity& e);
// The handle at index i, or null when the value there is none.
Handle* handle_at(lua_State* L, int i);
// The handles' metatable: equality by id, tostring, protected.
void open_handles(lua_State* L);

}  // namespace scripting

}  // namespace game

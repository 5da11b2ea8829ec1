/*
 * Hands entities to scripts as userdata that carry an id, and finds them again through a table of
 * weak references, so a handle never keeps an entity alive. Pushing a handle records its entity
 * first. open_handles has to run before that, or handles get no metatable and handle_at recognises
 * none.
 */
#include "game/world/script/script_handles.h"

#include <new>

#include "ecs/registry.h"
#include "game/world/script/script_impl.h"

namespace game {

namespace {

constexpr const char* entity_meta = "morrowgast.entity";

// Two handles are equal when they stand for the same entity, whether or not it still exists.
int entity_eq(lua_State* L) {
  Handle* a = scripting::handle_at(L, 1);
  Handle* b = scripting::handle_at(L, 2);
  lua_pushboolean(L, a && b && a->id == b->id);
  return 1;
}

int entity_tostring(lua_State* L) {
  Handle* h = scripting::handle_at(L, 1);
  if (!h) return luaL_error(L, "not an entity");
  // The reference entity_of returns ends with this condition, before a push that can raise and
  // would skip its release.
  if (scripting::impl_of(L)->handles.entity_of(*h))
    lua_pushfstring(L, "entity %I", static_cast<lua_Integer>(h->id));
  else
    lua_pushliteral(L, "entity (gone)");
  return 1;
}

}  // namespace

void ScriptHandles::remember(const ecs::Entity& e) {
  if (entities_.size() >= prune_at_) {
    std::erase_if(entities_, [](const auto& entry) { return entry.second.expired(); });
    // With 1024 entries of which 300 are gone, 724 stay and the next sweep waits for 2472.
    prune_at_ = 2 * entities_.size() + 1024;
  }
  entities_.try_emplace(e->id, e);
}

ecs::Entity ScriptHandles::entity_of(const Handle& h) const {
  const auto it = entities_.find(h.id);
  return it == entities_.end() ? nullptr : it->second.lock();
}

namespace scripting {

void push_entity(lua_State* L, const ecs::Entity& e) {
  if (!e) {
    lua_pushnil(L);
    return;
  }
  impl_of(L)->handles.remember(e);
  new (lua_newuserdatauv(L, sizeof(Handle), 0)) Handle{e->id};
  luaL_setmetatable(L, entity_meta);
}

Handle* handle_at(lua_State* L, int i) {
  // A foreign value gives null, not an error, so entity_eq can answer false for it.
  return static_cast<Handle*>(luaL_testudata(L, i, entity_meta));
}

void open_handles(lua_State* L) {
  static const luaL_Reg methods[] = {
      {"__eq", entity_eq}, {"__tostring", entity_tostring}, {nullptr, nullptr}};
  push_protected_metatable(L, entity_meta, methods, "entity");
  lua_pop(L, 1);
}

}  // namespace scripting

}  // namespace game

/*
 * Wraps script procedures in checks that run before them, so a refused call has not entered the
 * procedure.
 */
#include "game/world/script/script_limits.h"

#include <utility>

#include "ecs/registry.h"
#include "game/world/world.h"

namespace game {

bool game_built_p(const World& w) {
  return w.the_player != nullptr;
}

void bind_in_game(World& w, const std::string& name, InGame in_game, ScriptProcedure f) {
  // The closure holds w by reference, so w must outlive the binding.
  w.scripts->bind(name, [&w, in_game, f = std::move(f)](ScriptCall& c) {
    if (!game_built_p(w)) c.fail("there is no game yet (pre-init runs before the first is built)");
    if (in_game == InGame::makes)
      check_room(c, ecs::linked_entity_count(), script_entity_limit, "things in the game");
    f(c);
  });
}

void check_room(const ScriptCall& c, std::size_t count, std::size_t limit, const char* what) {
  // With a limit of 10000, a count of 9999 passes and 10000 fails.
  if (count < limit) return;
  c.fail(std::string("too many ") + what + ": scripts may not go past " + std::to_string(limit));
}

}  // namespace game

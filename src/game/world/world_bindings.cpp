// The world's procedures and variables as start-up scripts see them (game.<name>).
#include <map>

#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/script.h"
#include "game/world/store.h"
#include "game/world/world.h"

namespace game {

void bind_world(World& w) {
  ScriptHost& s = *w.scripts;

  // Time.
  bind(s, "timeout_x",
       [&w](double delay, ScriptFunction f) { timeout_x(w, delay, [f] { f.call({}); }); });
  bind(s, "reset_simple_timeouts", [&w] { reset_simple_timeouts(w); });
  bind_variable<double>(s, "now_ms", [&w] { return w.now_ms; });
  bind_variable<double>(s, "dt", [&w] { return w.dt; });

  // Hooks.  A Lua function added to a hook is the same hook procedure for every later call,
  // so that removing it finds it.
  auto added = std::make_shared<std::map<const void*, HookProcedure>>();
  auto procedure_of = [added](const ScriptFunction& f) {
    HookProcedure& p = (*added)[f.identity()];
    if (!p) p = make_hook_procedure([f] { f.call({}); });
    return p;
  };
  bind(s, "declare_hook", [&w](HookName name) { declare_hook(w.hooks, name); });
  bind(s, "add_to_hook", [&w, procedure_of](HookName name, ScriptFunction f) {
    add_to_hook(w.hooks, name, procedure_of(f));
  });
  bind(s, "remove_from_hook", [&w, added](HookName name, ScriptFunction f) {
    auto it = added->find(f.identity());
    remove_from_hook(w.hooks, name, it == added->end() ? HookProcedure() : it->second);
  });
  bind(s, "call_hook", [&w](HookName name) { call_hook(w.hooks, name); });

  // Game-wide variables.
  bind_variable(s, "turn_counter", &w.turn_counter);
  bind_variable(s, "invincible_mode", &w.invincible_mode);
  bind_variable<SoundState>(
      s, "sound_state", [&w] { return w.sound.sound_state; },
      [&w](SoundState st) { w.sound.sound_state = st; });
  bind_variable<Entity>(s, "the_player", [&w] { return w.the_player; });
  bind_variable<Entity>(s, "floor", [&w] { return w.floor; });
  bind(s, "display", [](std::string text) { display_x(text); });

  // Bodies.
  bind(s, "get_health", [](Entity e) { return get_health(e); });
  bind(s, "damage", [](Entity e, double n) { damage(e, n); });
  bind(s, "heal", [](Entity e, double n) { heal(e, n); });
  bind(s, "health_zero_p", [](Entity e) { return health_zero_p(e); });
  bind(s, "invigorate", [](Entity e, double n) { invigorate(e, n); });
  bind(s, "enfeeble", [](Entity e, double n) { enfeeble(e, n); });
  bind(s, "get_health_cap", [](Entity e) { return get_health_cap(e); });
  bind(s, "modify_health", [](Entity e, std::function<double(double)> f) { modify_health(e, f); });
  bind(s, "modify_health_cap",
       [](Entity e, std::function<double(double)> f) { modify_health_cap(e, f); });
  bind(s, "get_valence", [](Entity e) { return get_valence(e); });
  bind(s, "displace", [](Entity e, double dx, double dy) { displace(e, dx, dy); });
  bind(s, "maybe_displace", [](Entity e, double dx, double dy) { maybe_displace(e, dx, dy); });
  bind(s, "undisplace", [](Entity e) { undisplace(e); });
  bind(s, "displaced_p", [](Entity e) { return displaced_p(e); });
  bind(s, "get_dust", [](Entity e) { return get_dust(e); });
  bind(s, "get_chips", [](Entity e) { return get_chips(e); });
  bind(s, "get_entrails", [](Entity e) { return get_entrails(e); });
  bind(s, "get_skulls", [](Entity e) { return get_skulls(e); });
  bind(s, "get_eyeballs", [](Entity e) { return get_eyeballs(e); });
  bind(s, "incr_dust", [](Entity e, std::optional<int> n) { incr_dust(e, n.value_or(1)); });
  bind(s, "incr_chips", [](Entity e, std::optional<int> n) { incr_chips(e, n.value_or(1)); });
  bind(s, "incr_entrails", [](Entity e, std::optional<int> n) { incr_entrails(e, n.value_or(1)); });
  bind(s, "incr_skulls", [](Entity e, std::optional<int> n) { incr_skulls(e, n.value_or(1)); });
  bind(s, "incr_eyeballs", [](Entity e, std::optional<int> n) { incr_eyeballs(e, n.value_or(1)); });
  bind(s, "decr_dust", [](Entity e, std::optional<int> n) { decr_dust(e, n.value_or(1)); });
  bind(s, "decr_chips", [](Entity e, std::optional<int> n) { decr_chips(e, n.value_or(1)); });
  bind(s, "decr_entrails", [](Entity e, std::optional<int> n) { decr_entrails(e, n.value_or(1)); });
  bind(s, "decr_skulls", [](Entity e, std::optional<int> n) { decr_skulls(e, n.value_or(1)); });
  bind(s, "decr_eyeballs", [](Entity e, std::optional<int> n) { decr_eyeballs(e, n.value_or(1)); });
  bind(s, "sticky_p", [](Entity e) { return sticky_p(e); });
  bind(s, "get_turn_created", [](Entity e) { return get_turn_created(e); });
  bind(s, "get_age", [&w](Entity e) { return get_age(e, w.turn_counter); });
  bind(s, "delete_", [](Entity e) { ecs::delete_(e); });

  // Tags.
  bind(s, "player_p", [](Entity e) { return player_p(e); });
  bind(s, "column_p", [](Entity e) { return column_p(e); });
  bind(s, "not_column_p", [](Entity e) { return not_column_p(e); });
  bind(s, "impassable_p", [](Entity e) { return impassable_p(e); });
  bind(s, "make_impassable", [](Entity e) { make_impassable(e); });
  bind(s, "make_passable", [](Entity e) { make_passable(e); });
  bind(s, "blocking_p", [](Entity e) { return blocking_p(e); });
  bind(s, "make_blocking", [](Entity e) { make_blocking(e); });
  bind(s, "make_non_blocking", [](Entity e) { make_non_blocking(e); });
  bind(s, "health_absorbing_p", [](Entity e) { return health_absorbing_p(e); });
  bind(s, "slick_p", [](Entity e) { return slick_p(e); });
  bind(s, "not_slick_p", [](Entity e) { return not_slick_p(e); });
  bind(s, "part_of_lore_viewer_p", [](Entity e) { return part_of_lore_viewer_p(e); });
  bind(s, "make_part_of_lore_viewer", [](Entity e) { make_part_of_lore_viewer(e); });
  bind(s, "make_not_part_of_lore_viewer", [](Entity e) { make_not_part_of_lore_viewer(e); });
  bind(s, "to_delete_p", [](Entity e) { return to_delete_p(e); });
  bind(s, "mark_as_to_delete", [](Entity e) { mark_as_to_delete(e); });
  bind(s, "mark_as_not_to_delete", [](Entity e) { mark_as_not_to_delete(e); });

  // Geometry.
  bind(s, "point_on_board_p", [](double x, double y) { return point_on_board_p(x, y); });
  bind(s, "random_direction", [&w] { return random_direction(w.rules); });
}

}  // namespace game

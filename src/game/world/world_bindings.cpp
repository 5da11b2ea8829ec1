// The world's procedures and variables as start-up scripts see them (game.<name>).
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/script/script.h"
#include "game/world/script/script_limits.h"
#include "game/world/store.h"
#include "game/world/world.h"

namespace game {

namespace {

// The whole numbers a double holds exactly: the turn counter also lives in meta data as one.
constexpr std::int64_t turn_limit = std::int64_t{1} << 53;

std::string health_text(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// Runs a change of e's health (or cap) and keeps it only when the result lies in
// [0, script_health_limit]; otherwise the old value stays and the script fails.
void change_health(const Entity& e, bool cap, const std::function<void()>& change) {
  const double old = cap ? get_health_cap(e) : get_health(e);
  change();
  const double now = cap ? get_health_cap(e) : get_health(e);
  if (now >= 0 && now <= script_health_limit) return;
  const auto back = [old](double) { return old; };
  if (cap)
    modify_health_cap(e, back);
  else
    modify_health(e, back);
  throw ScriptError(std::string(cap ? "the health cap" : "health") + " would be " +
                    health_text(now) + "; scripts keep it from 0 to " +
                    health_text(script_health_limit));
}

// A script timeout that has not run yet: counted from when it is set until it has run or been
// dropped (its procedure, holding this, is then destroyed).
class Pending {
 public:
  explicit Pending(std::shared_ptr<std::size_t> count) : count_(std::move(count)) { ++*count_; }
  ~Pending() { --*count_; }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

 private:
  std::shared_ptr<std::size_t> count_;
};

std::size_t hooked_count(const HookTable& hooks) {
  std::size_t n = 0;
  for (const auto& [name, list] : hooks) n += list.size();
  return n;
}

// game.<name>(e): what read says of the entity.
template <class R>
void bind_readers(ScriptHost& s,
                  std::initializer_list<std::pair<const char*, R (*)(const Entity&)>> table) {
  for (const auto& [name, f] : table)
    s.bind(name, [read = f](ScriptCall& c) { c.push(read(c.entity(1))); });
}

}  // namespace

void bind_world(World& w) {
  ScriptHost& s = *w.scripts;

  // Time.
  auto pending = std::make_shared<std::size_t>(0);
  s.bind("timeout_x", [&w, pending](ScriptCall& c) {
    const double delay = c.number(1);
    ScriptFunction f = c.function(2, "a timeout");
    check_room(c, *pending, script_timeout_limit, "timeouts waiting");
    timeout_x(w, delay, [f, held = std::make_shared<Pending>(pending)] { f.call({}); });
  });
  s.bind("reset_simple_timeouts", [&w](ScriptCall&) { reset_simple_timeouts(w); });
  s.bind_variable("now_ms", [&w](ScriptCall& c) { c.push(w.now_ms); });
  s.bind_variable("dt", [&w](ScriptCall& c) { c.push(w.dt); });

  // Hooks.  A Lua function added to a hook is the same hook procedure for every later call,
  // so that removing it finds it; one that is on no hook any more is forgotten.
  using Added = std::map<const void*, HookProcedure>;
  auto added = std::make_shared<Added>();
  const auto forget_unhooked = [](Added& procedures) {
    std::erase_if(procedures, [](const auto& entry) { return entry.second.use_count() == 1; });
  };
  s.bind("declare_hook", [&w, added, forget_unhooked](ScriptCall& c) {
    declare_hook(w.hooks, c.hook_name(1));
    forget_unhooked(*added);
  });
  s.bind("add_to_hook", [&w, added](ScriptCall& c) {
    const HookName name = c.hook_name(1);
    const ScriptFunction f = c.function(2, "a hook");
    check_room(c, hooked_count(w.hooks), script_hook_limit, "procedures on the hooks");
    HookProcedure& p = (*added)[f.identity()];
    if (!p) p = make_hook_procedure([f] { f.call({}); });
    add_to_hook(w.hooks, name, p);
  });
  s.bind("remove_from_hook", [&w, added, forget_unhooked](ScriptCall& c) {
    const HookName name = c.hook_name(1);
    const auto it = added->find(c.function(2).identity());
    remove_from_hook(w.hooks, name, it == added->end() ? HookProcedure() : it->second);
    forget_unhooked(*added);
  });
  s.bind("call_hook", [&w](ScriptCall& c) { call_hook(w.hooks, c.hook_name(1)); });

  // Game-wide variables.
  bind_variable(s, "turn_counter", &w.turn_counter, -turn_limit, turn_limit);
  bind_variable(s, "invincible_mode", &w.invincible_mode);
  s.bind_variable(
      "sound_state", [&w](ScriptCall& c) { c.push(w.sound.sound_state); },
      [&w](ScriptCall& c) { w.sound.sound_state = c.sound_state(1); });
  s.bind_variable("the_player", [&w](ScriptCall& c) { c.push(w.the_player); });
  s.bind_variable("floor", [&w](ScriptCall& c) { c.push(w.floor); });
  s.bind("display", [](ScriptCall& c) { display_x(script_log_line(c.string(1))); });

  // Bodies: health and cap stay in [0, script_health_limit]; a script's function computes the
  // new value before the entity is touched (it may change the entity itself).
  using Amount = void (*)(const Entity&, double);
  const std::tuple<const char*, Amount, bool> amounts[] = {
      {"damage", damage, false},
      {"heal", heal, false},
      {"invigorate", invigorate, true},
      {"enfeeble", enfeeble, true},
  };
  for (const auto& [name, f, of_cap] : amounts)
    s.bind(name, [change = f, cap = of_cap](ScriptCall& c) {
      const Entity e = c.entity(1);
      const double n = c.number(2);
      change_health(e, cap, [&] { change(e, n); });
    });
  using Modify = void (*)(const Entity&, const std::function<double(double)>&);
  const std::tuple<const char*, Modify, bool> modifiers[] = {
      {"modify_health", modify_health, false},
      {"modify_health_cap", modify_health_cap, true},
  };
  for (const auto& [name, f, of_cap] : modifiers)
    s.bind(name, [modify = f, cap = of_cap](ScriptCall& c) {
      const Entity e = c.entity(1);
      const ScriptFunction by =
          c.function(2, cap ? "a modify_health_cap function" : "a modify_health function");
      const double v = by.call_for_number({cap ? get_health_cap(e) : get_health(e)});
      // The procedure may have deleted it: then it fails as any gone entity does.
      if (!ecs::entity_has_component_p(e, cap ? c_health_cap : c_health))
        c.fail("argument 1 is an entity that no longer exists");
      change_health(e, cap, [&] { modify(e, [v](double) { return v; }); });
    });
  s.bind("displace", [](ScriptCall& c) { displace(c.entity(1), c.number(2), c.number(3)); });
  s.bind("maybe_displace",
         [](ScriptCall& c) { maybe_displace(c.entity(1), c.number(2), c.number(3)); });
  s.bind("undisplace", [](ScriptCall& c) { undisplace(c.entity(1)); });
  s.bind("get_turn_created", [](ScriptCall& c) { c.push(get_turn_created(c.entity(1))); });
  s.bind("get_age", [&w](ScriptCall& c) { c.push(get_age(c.entity(1), w.turn_counter)); });
  s.bind("delete_", [&w](ScriptCall& c) {
    const Entity e = c.entity(1);
    if (e == w.the_player) c.fail("the player cannot be deleted");
    ecs::delete_(e);
  });

  bind_readers<double>(s, {{"get_health", get_health},
                           {"get_health_cap", get_health_cap},
                           {"get_valence", get_valence}});

  // Inventory counts: an amount is an int (1 when left out); the counts saturate at the ends
  // of their range.
  bind_readers<int>(s, {{"get_dust", get_dust},
                        {"get_chips", get_chips},
                        {"get_entrails", get_entrails},
                        {"get_skulls", get_skulls},
                        {"get_eyeballs", get_eyeballs}});
  using Step = void (*)(const Entity&, int);
  const std::pair<const char*, Step> steps[] = {
      {"incr_dust", incr_dust},         {"incr_chips", incr_chips},
      {"incr_entrails", incr_entrails}, {"incr_skulls", incr_skulls},
      {"incr_eyeballs", incr_eyeballs}, {"decr_dust", decr_dust},
      {"decr_chips", decr_chips},       {"decr_entrails", decr_entrails},
      {"decr_skulls", decr_skulls},     {"decr_eyeballs", decr_eyeballs},
  };
  for (const auto& [name, f] : steps)
    s.bind(name, [step = f](ScriptCall& c) {
      const Entity e = c.entity(1);
      step(e, c.optional_integer(2).value_or(1));
    });

  // Predicates and tags.
  bind_readers<bool>(s, {{"health_zero_p", health_zero_p},
                         {"displaced_p", displaced_p},
                         {"sticky_p", sticky_p},
                         {"player_p", player_p},
                         {"column_p", column_p},
                         {"not_column_p", not_column_p},
                         {"impassable_p", impassable_p},
                         {"blocking_p", blocking_p},
                         {"health_absorbing_p", health_absorbing_p},
                         {"slick_p", slick_p},
                         {"not_slick_p", not_slick_p},
                         {"part_of_lore_viewer_p", part_of_lore_viewer_p},
                         {"to_delete_p", to_delete_p}});
  using Tag = void (*)(const Entity&);
  const std::pair<const char*, Tag> tags[] = {
      {"make_impassable", make_impassable},
      {"make_passable", make_passable},
      {"make_blocking", make_blocking},
      {"make_non_blocking", make_non_blocking},
      {"make_part_of_lore_viewer", make_part_of_lore_viewer},
      {"make_not_part_of_lore_viewer", make_not_part_of_lore_viewer},
      {"mark_as_to_delete", mark_as_to_delete},
      {"mark_as_not_to_delete", mark_as_not_to_delete},
  };
  for (const auto& [name, f] : tags) s.bind(name, [tag = f](ScriptCall& c) { tag(c.entity(1)); });

  // Geometry.
  s.bind("point_on_board_p",
         [](ScriptCall& c) { c.push(point_on_board_p(c.number(1), c.number(2))); });
  s.bind("random_direction", [&w](ScriptCall& c) { c.push(random_direction(w.rules)); });
}

}  // namespace game

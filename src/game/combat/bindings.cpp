#include "game/combat/bindings.h"

#include <sstream>

#include "game/board/effects.h"
#include "game/board/splash.h"
#include "game/combat/attack.h"
#include "game/combat/dash.h"
#include "game/combat/highlights.h"
#include "game/combat/projectiles.h"
#include "game/game.h"
#include "game/world/script.h"

namespace game {

namespace {

CombatData combat_data(std::optional<double> magic, std::optional<double> bash,
                       std::optional<double> slice) {
  return make_combat_data_x(magic.value_or(0.0), bash.value_or(0.0), slice.value_or(0.0));
}

// Directions written one after another ("up left"); a misspelt one is a script error.
std::vector<Direction> directions_of(const std::string& text) {
  std::vector<Direction> out;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    if (w.back() != ':') w += ':';
    const auto d = direction_from_string(w);
    if (!d) throw ScriptError("no such direction: " + w);
    out.push_back(*d);
  }
  return out;
}

WallHandler wall_handler(const std::optional<std::string>& name) {
  if (!name || *name == "null") return dash_wall_collision_handler_null;
  if (*name == "damage") return dash_wall_collision_handler_damage;
  throw ScriptError("no such wall handler: " + *name);
}

EntityHandler entity_handler(const std::optional<std::string>& name) {
  if (!name || *name == "null") return dash_entity_collision_handler_null;
  if (*name == "entrails") return dash_entity_collision_handler_entrails;
  if (*name == "undead-knight") return dash_entity_collision_handler_undead_knight;
  throw ScriptError("no such collision handler: " + *name);
}

}  // namespace

void bind_combat(Game& g) {
  ScriptHost& s = *g.scripts;
  auto play = [](const DuremePtr& d) { start_x(d); };

  // Hits and deaths.
  bind(s, "calculate_damage",
       [](double am, double ab, double as, double dm, double db, double ds) {
         return calculate_damage(make_combat_data_x(am, ab, as), make_combat_data_x(dm, db, ds));
       });
  bind(s, "attack_x",
       [&g, play](Entity attacker, Entity target, std::optional<double> magic,
                  std::optional<double> bash, std::optional<double> slice) {
         AttackOptions o;
         if (magic || bash || slice) o.ersatz_attack = combat_data(magic, bash, slice);
         play(attack_x(g, attacker, target, o));
       });
  bind(s, "die_x", [&g, play](Entity e) { play(die_x(g, e)); });
  bind(s, "die_and_delete_x", [&g, play](Entity e) { play(die_and_delete_x(g, e)); });
  bind(s, "delete_dureme_x", [&g, play](Entity e) { play(delete_dureme_x(g, e)); });
  bind(s, "explode_x", [&g, play](Entity e) { play(explode_x(g, e)); });
  bind(s, "spit_x",
       [&g, play](Entity spitter, double x, double y) { play(spit_x(g, spitter, {x, y})); });
  bind(s, "player_alive_p", [&g] { return player_alive_p(g); });
  bind(s, "get_bolt_range", [&g] { return get_bolt_range(g); });

  // Dashes and throws.
  bind(s, "dash_x",
       [&g, play](Entity e, Direction d, double length, double speed,
                  std::optional<std::string> wall, std::optional<std::string> entity) {
         play(dash_x(g, e, d, length, speed, wall_handler(wall), entity_handler(entity)));
       });
  bind(s, "get_push_clearance",
       [&g](Entity e, Direction d) { return get_push_clearance(g, e, d); });
  bind(s, "bone_chip_x", [&g, play](Entity thrower, std::string directions, double speed) {
    play(bone_chip_x(g, thrower, directions_of(directions), speed));
  });
  bind(s, "bone_chip_single_x", [&g, play](Entity thrower, Direction d, double speed) {
    play(bone_chip_single_x(g, thrower, d, speed));
  });
  bind(s, "cloudy_eye_x", [&g, play](Entity e, Direction d) { play(cloudy_eye_x(g, e, d)); });
  bind(s, "cloudy_eye_simple_x", [&g, play](Entity e, Direction d, std::optional<bool> explode) {
    play(cloudy_eye_simple_x(g, e, d, explode.value_or(false)));
  });
  bind(s, "teleport_x", [&g, play](Entity caster, Entity e, double x, double y) {
    play(teleport_x(g, caster, e, {x, y}));
  });

  // Pools.
  bind(s, "init_pool", [&g] { init_pool(g); });
  bind(s, "add_absorb_pool", [&g] { add_absorb_pool(g, g.pool); });
  bind(s, "add_empty_health_pool", [&g] { add_empty_health_pool(g, g.pool); });
  bind(s, "add_full_health_pool", [&g] { add_full_health_pool(g, g.pool); });
  bind(s, "add_pop_pool", [&g] { add_pop_pool(g, g.pool); });
  bind(s, "add_tween_pool", [&g] { add_tween_pool(g, g.pool); });

  // Highlights.
  bind(s, "breakdown_highlights", [&g] { breakdown_highlights(g); });
  bind(s, "setup_bolt_highlights", [&g] { setup_bolt_highlights(g); });
  bind(s, "setup_dash_highlights", [&g] { setup_dash_highlights(g); });
  bind(s, "setup_column_highlights", [&g] { setup_column_highlights(g); });
  bind(s, "setup_eyeball_shard_highlights", [&g](std::optional<bool> eyeball_mode) {
    setup_eyeball_shard_highlights(g, eyeball_mode.value_or(false));
  });
  bind(s, "spawn_dust_circle_x", [&g](double x, double y) { return spawn_dust_circle_x(g, x, y); });

  // Effects and texts.
  bind(s, "pop_text", [&g, play](Entity e, std::string text) { play(pop_text(g, e, text)); });
  bind(s, "splash", [&g, play](std::string text) { play(splash(g, text)); });
  bind(s, "number_text", [](double x) { return number_text(x); });
  bind(s, "arrow_angle",
       [](double x1, double y1, double x2, double y2) { return arrow_angle(x1, y1, x2, y2); });
  bind(s, "explode_effect", [&g, play](double x, double y) { play(explode_effect(g, x, y)); });
  bind(s, "tiny_explode_effect",
       [&g, play](double x, double y) { play(tiny_explode_effect(g, x, y)); });
  bind(s, "bolt", [&g, play](Entity e, Direction d) { play(bolt(g, e, d)); });
  bind(s, "absorb_effect", [&g, play](Entity from, Entity to, std::optional<int> count) {
    play(absorb_effect(g, from, to, 0.005, count.value_or(5)));
  });
}

}  // namespace game

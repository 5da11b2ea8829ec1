/*
 * Exposes combat, dashes, pools, highlights and effects to scripts by name. A typical binding
 * reads and checks its arguments through the ScriptCall, calls the game's procedure and starts the
 * dureme it returns, so a script never handles durements itself; queries push their result
 * instead. Helpers turn text into directions and collision handlers, throwing a ScriptError for an
 * unknown word. Procedures with the same signature are bound from small tables. The closures hold
 * the game by reference, so it must outlive them.
 */
#include "game/combat/bindings.h"

#include <sstream>

#include "game/board/effects.h"
#include "game/board/script_checks.h"
#include "game/board/splash.h"
#include "game/combat/attack.h"
#include "game/combat/dash.h"
#include "game/combat/highlights.h"
#include "game/combat/projectiles.h"
#include "game/game.h"
#include "game/world/script/script.h"
#include "game/world/script/script_limits.h"

namespace game {

namespace {

// Speeds in cells per ms: slower would keep an animation going for hours.
constexpr double slowest = 0.001, fastest = 100.0;
// A chip throw takes at most this many directions, an absorb effect this many particles.
constexpr std::size_t most_directions = 16;
constexpr int most_particles = 100;

// Kinds left out count as 0: a script that gives only bash 5 gets magic 0, bash 5, slice 0.
CombatData combat_data(std::optional<double> magic, std::optional<double> bash,
                       std::optional<double> slice) {
  return make_combat_data_x(magic.value_or(0.0), bash.value_or(0.0), slice.value_or(0.0));
}

// Directions written one after another ("up left"); a misspelt one is a script error.
std::vector<Direction> directions_of(const std::string& text) {
  std::vector<Direction> out;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    // The lookup is given names that end in a colon, so "up left" is looked up as "up:" and
    // "left:", and a word already written with its colon is left as it is. A word read by >> is
    // never empty, so back() is valid.
    if (w.back() != ':') w += ':';
    const auto d = direction_from_string(w);
    if (!d) throw ScriptError("no such direction: " + w);
    // Tested before the push, so the sixteenth direction is accepted and a seventeenth throws.
    if (out.size() == most_directions)
      throw ScriptError("more than " + std::to_string(most_directions) + " directions");
    out.push_back(*d);
  }
  return out;
}

// Leaving the name out and writing "null" mean the same. Any other unknown name throws rather than
// falling back to the null handler, so a misspelling shows at once.
WallHandler wall_handler(const std::optional<std::string>& name) {
  if (!name || *name == "null") return dash_wall_collision_handler_null;
  if (*name == "damage") return dash_wall_collision_handler_damage;
  throw ScriptError("no such wall handler: " + *name);
}

// Follows the same rule as wall_handler: no name or "null" picks the null handler, an unknown one
// throws.
EntityHandler entity_handler(const std::optional<std::string>& name) {
  if (!name || *name == "null") return dash_entity_collision_handler_null;
  if (*name == "entrails") return dash_entity_collision_handler_entrails;
  if (*name == "undead-knight") return dash_entity_collision_handler_undead_knight;
  throw ScriptError("no such collision handler: " + *name);
}

// The entity of argument i, which must not be the player (the player leaves the board only by
// losing its health).
Entity not_the_player(Game& g, const ScriptCall& c, int i) {
  // The test sits here, before the ending procedure is called, so a refused call has marked or
  // deleted nothing.
  Entity e = c.entity(i);
  if (e == g.the_player) c.fail("the player cannot be made to die or be deleted this way");
  return e;
}

}  // namespace

// Needs g.scripts to be set, as it is dereferenced at once. Of the procedures bound with
// bind_in_game, the two that only answer a question are marked InGame::reads and the others
// InGame::makes.
void bind_combat(Game& g) {
  ScriptHost& s = *g.scripts;

  // Hits and deaths.
  s.bind("calculate_damage", [](ScriptCall& c) {
    // Arguments 1 to 3 are the attack and 4 to 6 the defence, each in the order magic, bash,
    // slice.
    c.push(calculate_damage(make_combat_data_x(c.number(1), c.number(2), c.number(3)),
                            make_combat_data_x(c.number(4), c.number(5), c.number(6))));
  });
  bind_in_game(g, "attack_x", InGame::makes, [&g](ScriptCall& c) {
    const Entity attacker = c.entity(1);
    const Entity target = c.entity(2);
    const auto magic = c.optional_number(3), bash = c.optional_number(4),
               slice = c.optional_number(5);
    AttackOptions o;
    // Giving even one kind replaces the whole attack: the attacker's own c-attack is not mixed in
    // for the others. With all three left out, the attacker's c-attack is used.
    if (magic || bash || slice) o.ersatz_attack = combat_data(magic, bash, slice);
    start_x(attack_x(g, attacker, target, o));
  });
  using Ending = DuremePtr (*)(Game&, const Entity&);
  const std::pair<const char*, Ending> endings[] = {
      {"die_x", die_x},
      {"die_and_delete_x", die_and_delete_x},
      {"delete_dureme_x", delete_dureme_x},
  };
  // The init-capture copies the function pointer into the closure, which runs long after this
  // loop's variables have gone. The later tables are bound the same way.
  for (const auto& [name, f] : endings)
    bind_in_game(g, name, InGame::makes,
                 [&g, ending = f](ScriptCall& c) { start_x(ending(g, not_the_player(g, c, 1))); });
  bind_in_game(g, "explode_x", InGame::makes,
               [&g](ScriptCall& c) { start_x(explode_x(g, c.entity(1))); });
  bind_in_game(g, "spit_x", InGame::makes, [&g](ScriptCall& c) {
    // Read into a local first because C++ does not fix the order in which a call's arguments are
    // evaluated; this way argument 1 is always checked before argument 2.
    const Entity spitter = c.entity(1);
    start_x(spit_x(g, spitter, c.cell(2)));
  });
  s.bind("player_alive_p", [&g](ScriptCall& c) { c.push(player_alive_p(g)); });
  bind_in_game(g, "get_bolt_range", InGame::reads,
               [&g](ScriptCall& c) { c.push(get_bolt_range(g)); });

  // Dashes and throws.
  bind_in_game(g, "dash_x", InGame::makes, [&g](ScriptCall& c) {
    const Entity e = c.entity(1);
    const Direction d = c.direction(2);
    // A whole number of cells from 0 to 100. With the lower speed limit this bounds the dash: 100
    // cells at 0.001 cells per ms is 100,000 ms of travel.
    const auto length = static_cast<double>(c.whole(3, 0, 100));
    const double speed = c.number(4, slowest, fastest);
    // Both handlers are looked up before dash_x is called, so a misspelt name ends the call before
    // the dash is made.
    const WallHandler wall = wall_handler(c.optional_string(5));
    const EntityHandler entity = entity_handler(c.optional_string(6));
    start_x(dash_x(g, e, d, length, speed, wall, entity));
  });
  bind_in_game(g, "get_push_clearance", InGame::reads, [&g](ScriptCall& c) {
    const Entity e = c.entity(1);
    c.push(get_push_clearance(g, e, c.direction(2)));
  });
  bind_in_game(g, "bone_chip_x", InGame::makes, [&g](ScriptCall& c) {
    const Entity thrower = c.entity(1);
    // Limited twice: the text's length by script_text_limit, then the number of directions in
    // directions_of.
    const std::vector<Direction> ds = directions_of(c.string(2, script_text_limit));
    start_x(bone_chip_x(g, thrower, ds, c.number(3, slowest, fastest)));
  });
  bind_in_game(g, "bone_chip_single_x", InGame::makes, [&g](ScriptCall& c) {
    const Entity thrower = c.entity(1);
    const Direction d = c.direction(2);
    start_x(bone_chip_single_x(g, thrower, d, c.number(3, slowest, fastest)));
  });
  using Aimed = DuremePtr (*)(Game&, const Entity&, Direction);
  // The table holds plain function pointers. The lambda gives bolt the three-argument form they
  // need, and converts to one because it captures nothing.
  const std::pair<const char*, Aimed> aimed[] = {
      {"cloudy_eye_x", cloudy_eye_x},
      {"bolt", [](Game& game, const Entity& e, Direction d) { return bolt(game, e, d); }},
  };
  for (const auto& [name, f] : aimed)
    bind_in_game(g, name, InGame::makes, [&g, aim = f](ScriptCall& c) {
      const Entity e = c.entity(1);
      start_x(aim(g, e, c.direction(2)));
    });
  bind_in_game(g, "cloudy_eye_simple_x", InGame::makes, [&g](ScriptCall& c) {
    const Entity e = c.entity(1);
    const Direction d = c.direction(2);
    start_x(cloudy_eye_simple_x(g, e, d, c.optional_boolean(3).value_or(false)));
  });
  bind_in_game(g, "teleport_x", InGame::makes, [&g](ScriptCall& c) {
    const Entity caster = c.entity(1);
    const Entity e = c.entity(2);
    const Pos to = c.cell(3);
    // Must come before teleport_x, so that a taken cell fails the call with nothing moved. Passing
    // e as the mover lets it be sent to the cell it already holds.
    check_cell_free(g, c, to, e);
    start_x(teleport_x(g, caster, e, to));
  });

  // Pools.
  bind_in_game(g, "init_pool", InGame::makes, [&g](ScriptCall&) { init_pool(g); });
  using AddPool = void (*)(Game&, EntityPool&);
  // These adders share a signature that takes the pool to fill; the loop below hands each of them
  // the game's own, g.pool.
  const std::pair<const char*, AddPool> pools[] = {
      {"add_absorb_pool", add_absorb_pool},
      {"add_empty_health_pool", add_empty_health_pool},
      {"add_full_health_pool", add_full_health_pool},
      {"add_pop_pool", add_pop_pool},
      {"add_tween_pool", add_tween_pool},
  };
  for (const auto& [name, f] : pools)
    bind_in_game(g, name, InGame::makes, [&g, add = f](ScriptCall&) { add(g, g.pool); });

  // Highlights: the marks around the player.
  s.bind("breakdown_highlights", [&g](ScriptCall&) { breakdown_highlights(g); });
  using Step = void (*)(Game&);
  const std::pair<const char*, Step> highlights[] = {
      {"setup_bolt_highlights", setup_bolt_highlights},
      {"setup_dash_highlights", setup_dash_highlights},
      {"setup_column_highlights", setup_column_highlights},
  };
  for (const auto& [name, f] : highlights)
    bind_in_game(g, name, InGame::makes, [&g, step = f](ScriptCall&) { step(g); });
  bind_in_game(g, "setup_eyeball_shard_highlights", InGame::makes, [&g](ScriptCall& c) {
    setup_eyeball_shard_highlights(g, c.optional_boolean(1).value_or(false));
  });
  bind_in_game(g, "spawn_dust_circle_x", InGame::makes, [&g](ScriptCall& c) {
    const Pos at = c.cell(1);
    // The result goes back to the script, unlike the effects further down, which are started and
    // return nothing.
    c.push(spawn_dust_circle_x(g, at.x, at.y));
  });

  // Effects and texts.
  bind_in_game(g, "pop_text", InGame::makes, [&g](ScriptCall& c) {
    const Entity e = c.entity(1);
    start_x(pop_text(g, e, c.string(2, script_text_limit)));
  });
  s.bind("splash", [&g](ScriptCall& c) {
    // Checked before the start because splash adds its line to the queue as soon as its dureme
    // starts, which is on the next line.
    check_splash_room(g, c);
    start_x(splash(g, c.string(1, script_text_limit)));
  });
  s.bind("number_text", [](ScriptCall& c) { c.push(number_text(c.number(1))); });
  s.bind("arrow_angle", [](ScriptCall& c) {
    c.push(arrow_angle(c.number(1), c.number(2), c.number(3), c.number(4)));
  });
  using Effect = DuremePtr (*)(Game&, double, double);
  const std::pair<const char*, Effect> effects[] = {
      {"explode_effect", explode_effect},
      {"tiny_explode_effect", tiny_explode_effect},
  };
  for (const auto& [name, f] : effects)
    bind_in_game(g, name, InGame::makes, [&g, effect = f](ScriptCall& c) {
      // Scripts name a cell, and its coordinates are passed on as the doubles the effects take.
      const Pos at = c.cell(1);
      start_x(effect(g, at.x, at.y));
    });
  bind_in_game(g, "absorb_effect", InGame::makes, [&g](ScriptCall& c) {
    const Entity from = c.entity(1);
    const Entity to = c.entity(2);
    // Leaving the count out gives 5 particles; a given one must lie between 0 and 100. The 0.005
    // is the same value calculate_absorb_dureme passes when a kill is absorbed.
    const int count = c.is_nil(3) ? 5 : static_cast<int>(c.whole(3, 0, most_particles));
    start_x(absorb_effect(g, from, to, 0.005, count));
  });
}

}  // namespace game

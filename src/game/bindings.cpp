/*
 * Registers the game's procedures with the script host, each as a lambda that reads its arguments,
 * checks them, calls the game function and, except for the splash line and the turn step, pushes a
 * result. The checks come before the call, so a bad argument fails before anything is made. The
 * lambdas stay bound after bind_game returns and hold g by reference, so g must live as long as
 * scripts can call them.
 */
#include "game/bindings.h"

#include "game/board/effects.h"
#include "game/board/items.h"
#include "game/board/script_checks.h"
#include "game/board/splash.h"
#include "game/game.h"
#include "game/monsters/spawners.h"
#include "game/spawning/gates.h"
#include "game/world/names.h"
#include "game/world/script/script.h"
#include "game/world/script/script_limits.h"

namespace game {

namespace {

// The item an egg holds, by its written form ('skull', 'dust-and-chips:'); dust and chips when
// left out.  An egg must hold an item: its death drops it.
ItemTag held_item(const ScriptCall& c, int i) {
  if (c.is_nil(i)) return ItemTag::dust_and_chips;
  std::string name = c.string(i, 100);
  // The closing colon is optional for scripts: 'skull' becomes 'skull:' before the lookup, while
  // 'skull:' and an empty name go through as they are.
  if (!name.empty() && name.back() != ':') name += ':';
  const std::optional<ItemTag> tag = item_tag_from_string(name);
  // c.fail must not return, since the tag is read right after this check without another test.
  if (!tag || *tag == ItemTag::unknown)
    c.fail("argument " + std::to_string(i) + ": no such item: " + name);
  return *tag;
}

}  // namespace

void bind_game(Game& g) {
  ScriptHost& s = *g.scripts;
  // A cell takes up two arguments, so with the cell at 1 further options start at 3. The spawner
  // lambdas copy free_cell because it is a local of bind_game.
  const auto free_cell = [&g](const ScriptCall& c, int i) {
    const Pos at = c.cell(i);
    check_cell_free(g, c, at);
    return at;
  };
  s.bind("splash_now", [&g](ScriptCall& c) {
    check_splash_room(g, c);
    splash_now(g, c.string(1, script_text_limit));
  });
  s.bind("turn_plus", [&g](ScriptCall&) { turn_plus(g); });
  bind_in_game(g, "put_monster_in_gate", InGame::reads, [&g](ScriptCall& c) {
    const Entity m = c.entity(1);
    if (m == g.the_player) c.fail("the player cannot wait in a gate");
    if (!ecs::entity_has_component_p(m, c_monster)) c.fail("only a monster can wait in a gate");
    // Whether a gate took it: a script has no use for the gate itself, only ways to break it.
    c.push(put_monster_in_gate(g, m) != nullptr);
  });
  bind_in_game(g, "spawn_skeleton_x", InGame::makes, [&g, free_cell](ScriptCall& c) {
    const Pos at = free_cell(c, 1);
    // Arguments left nil keep the defaults of SkeletonOptions.
    SkeletonOptions o;
    if (!c.is_nil(3)) o.health = c.number(3, 1, script_health_limit);
    if (!c.is_nil(4)) o.speed = static_cast<int>(c.whole(4, 1, 2));
    c.push(spawn_skeleton_x(g, at.x, at.y, o));
  });
  using XY = Entity (*)(Game&, double, double);
  const std::pair<const char*, XY> at_cell[] = {
      {"spawn_brute_x", spawn_brute_x},
      {"spawn_bloat_x", spawn_bloat_x},
      {"spawn_lamb_x", spawn_lamb_x},
      {"spawn_mari_lwyd_x", spawn_mari_lwyd_x},
      {"spawn_skeleton_archer_x", spawn_skeleton_archer_x},
      {"spawn_lithoxoos_x", spawn_lithoxoos_x},
      {"spawn_spectral_mage_x", spawn_spectral_mage_x},
      {"spawn_tongue_amalgam_x", spawn_tongue_amalgam_x},
      {"spawn_skeleton_valkyrie", spawn_skeleton_valkyrie},
      {"spawn_undead_knight", spawn_undead_knight},
      {"spawn_dummy_x", spawn_dummy_x},
  };
  // spawner copies the function pointer out of the table, which is gone once bind_game returns
  // while the lambda stays bound.
  for (const auto& [name, f] : at_cell)
    bind_in_game(g, name, InGame::makes, [&g, free_cell, spawner = f](ScriptCall& c) {
      const Pos at = free_cell(c, 1);
      c.push(spawner(g, at.x, at.y));
    });
  bind_in_game(g, "spawn_egg_x", InGame::makes, [&g, free_cell](ScriptCall& c) {
    const Pos at = free_cell(c, 1);
    c.push(spawn_egg_x(g, at.x, at.y, held_item(c, 3)));
  });
  bind_in_game(g, "spawn_evil_column_x", InGame::makes, [&g, free_cell](ScriptCall& c) {
    const Pos at = free_cell(c, 1);
    const double health = c.is_nil(3) ? 3.0 : c.number(3, 1, script_health_limit);
    c.push(spawn_evil_column_x(g, at.x, at.y, health));
  });
  // Mucus lies under whatever stands on its cell; lightning is only drawn there.
  bind_in_game(g, "spawn_mucus_x", InGame::makes, [&g](ScriptCall& c) {
    const Pos at = c.cell(1);
    c.push(spawn_mucus_x(g, at.x, at.y));
  });
  bind_in_game(g, "spawn_lightning_x", InGame::makes, [&g](ScriptCall& c) {
    const Pos at = c.cell(1);
    c.push(spawn_lightning_x(g, at.x, at.y, c.direction(3)));
  });
}

}  // namespace game

/*
 * Puts a headless game into a known spawning state, then drives it and reads it back. The
 * constructor makes the pool, the player and the gates; the fill helpers place inert blockers on
 * cells or in gates, and the readers copy out what the game's own gate list and entity systems
 * hold. A release takes one gate pass and plays its animation by running frames until it ends.
 */
#include "game/spawning/spawning_fixture.h"

#include <algorithm>

#include "assets/images.h"
#include "game/board/occupancy.h"
#include "game/combat/projectiles.h"
#include "game/monsters/monster.h"
#include "game/monsters/spawners.h"
#include "game/spawning/gates.h"
#include "game/world/body.h"

namespace game_testing {

using namespace game;

SpawningTest::SpawningTest() {
  init_pool(g());
  g().the_player = spawn_player_x(g(), 9, 9);
  init_gates(g());
  frame();  // the first frame only starts the clock
}

Entity SpawningTest::blocker(double x, double y, double health) {
  return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                      with(c_transform, Transform(game_pos_to_screen_pos_x)),
                      with(c_sprite, Sprite(sprite_x(assets::velka_dummy_img))),
                      with(c_health, health), with(c_defense, CombatData{}), with(t_impassable)});
}

void SpawningTest::fill_edge() {
  for (const Pos& p : empty_edge_positions_on_board(g())) blocker(p.x, p.y);
}

void SpawningTest::fill_board() {
  for (const Pos& p : empty_positions_on_board(g())) blocker(p.x, p.y);
}

void SpawningTest::fill_gates() {
  // The loop ends only when the heap of empty gates runs out, so a put that fails leaves the
  // helper at once through the assertion instead of repeating for ever.
  while (!ecs::heap_empty_p(g().spawning.empty_gates))
    ASSERT_TRUE(put_monster_in_gate(g(), blocker(0, 0)));
}

void SpawningTest::init_gates_filling_first(const std::vector<int>& indices) {
  // One id per gate. Indices {5, 40} give gate 5 the id 0.01 and gate 40 the id 0.02, while the
  // other seventy keep 0.9 and so come later.
  std::vector<double> ids(72, 0.9);
  for (std::size_t k = 0; k < indices.size(); ++k)
    ids[static_cast<std::size_t>(indices[k])] = 0.01 * static_cast<double>(k + 1);
  rules.reals.assign(ids.begin(), ids.end());
  init_gates(g());
  // An empty script shows that the gates drew all 72 ids; a leftover would also leak into the next
  // random draw of the test.
  ASSERT_TRUE(rules.reals.empty());
}

std::vector<Entity> SpawningTest::waiting_monsters() {
  std::vector<Entity> out;
  // Inserting at the front reverses the list: full gates holding C, B, A come out as A, B, C.
  for (const Entity& gate : g().spawning.full_gates)
    out.insert(out.begin(), std::get<Entity>(*get_meta_data(gate, MetaKey::monster)));
  return out;
}

std::vector<std::string> SpawningTest::waiting_kinds() {
  std::vector<std::string> out;
  for (const Entity& m : waiting_monsters()) out.push_back(monster_of(m)->kind());
  return out;
}

std::vector<ItemTag> SpawningTest::items_on_board() {
  std::vector<ItemTag> out;
  ecs::system_for_each_entity(
      [&](const Entity&, PosRef&, ItemData& d) {
        // A stack counts as its single items, so one entity with count 3 adds its tag three times.
        out.insert(out.end(), static_cast<std::size_t>(d.count), d.tag);
      },
      g().sys.items_on_board);
  return out;
}

int SpawningTest::living_count() {
  int n = 0;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef&, double&) {
        if (alive_p(e)) ++n;
      },
      g().sys.living_on_board);
  return n;
}

void SpawningTest::play(const DuremePtr& d) {
  ASSERT_TRUE(d);
  start_x(d);
  // The end is tested before each frame, so an animation that has already ended on starting costs
  // no game time.
  for (int i = 0; i < 1000 && !d->ended; ++i) frame(10.0);
  ASSERT_TRUE(d->ended) << "the animation did not end";
}

GateRelease SpawningTest::release() {
  GateRelease r = gate_release_dureme(g());
  play(r.dureme);
  return r;
}

bool shows(const Entity& e, const assets::ImageDescriptor& img) {
  // The component test must come first, so that an entity without a sprite gives false and the
  // lookup is not reached.
  return ecs::entity_has_component_p(e, c_sprite) && shows(ecs::entity_component(e, c_sprite), img);
}

}  // namespace game_testing

/*
 * Sets up the monsters' test board, makes simple entities for it and runs animations frame by
 * frame. A monster's act yields an animation, which is handed to the player of animations; that
 * one starts it, advances the clock and checks after every frame that no cell is shared. The
 * remaining helpers read the outcome back from the entities' components, so tests can compare
 * cells, health, pictures and dropped items.
 */
#include "game/monsters/monster_board.h"

#include <algorithm>
#include <string>

#include "assets/images.h"
#include "ecs/system.h"
#include "game/combat/projectiles.h"
#include "game/monsters/spawners.h"
#include "game/world/positions.h"

namespace game_testing {

using namespace game;

MonsterBoard::MonsterBoard() {
  init_pool(g());
  frame();  // the first frame only starts the clock
  g().the_player = spawn_player_x(g(), 9, 9);
}

void MonsterBoard::put(const Entity& e, double x, double y) {
  set_board_position_pair(e, x, y);
  set_position_pair(e, x, y);
}

Pos MonsterBoard::cell(const Entity& e) {
  return get_board_position_copy(e);
}

// A thing without a health component reads as 0, so a converted or deleted body can be asked about
// without a check first.
double MonsterBoard::health(const Entity& e) {
  return ecs::entity_component_or(e, c_health, 0.0);
}

// The attack entry lets a behaviour driving this body strike for 1, though the body has no
// behaviour of its own.
Entity MonsterBoard::blocker(double x, double y, double h) {
  return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                      with(c_transform, Transform(game_pos_to_screen_pos_x)),
                      with(c_sprite, Sprite(sprite_x(assets::velka_dummy_img))), with(c_health, h),
                      with(c_defense, CombatData{}), with(c_attack, make_combat_data_x(0, 0, 1)),
                      with(t_impassable),
                      with(c_meta_data, MetaData{{MetaKey::turn_created, 0.0}})});
}

// The picture index is health less one, held between 0 and 2: health 1 gives 0, 3 gives 2, and 5
// still gives 2. The clamp comes before the cast because a negative double cannot be converted to
// an unsigned index.
Entity MonsterBoard::column(double x, double y, double h) {
  const auto& looks = g().tables.column_sprites;
  return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                      with(c_sprite, looks[static_cast<std::size_t>(std::clamp(h - 1, 0.0, 2.0))]),
                      with(c_transform, Transform(game_pos_to_screen_pos_x)), with(c_health, h),
                      with(t_impassable), with(t_blocking), with(t_column),
                      with(c_health_sprite_map, looks, 3), with(c_valence, 1.0),
                      with(c_defense, make_combat_data_x(0, 0, 0.75))});
}

// Whatever the tag, the picture is the tome's, so tests must tell these items apart by tag.
Entity MonsterBoard::item(double x, double y, ItemTag tag) {
  return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                      with(c_sprite, Sprite(sprite_x(assets::velka_tome_img))),
                      with(c_item, tag, std::vector<PickupCallback>{}), with(c_offset, -10.0),
                      with(c_transform, Transform(game_pos_to_screen_pos_x))});
}

void MonsterBoard::act(const Entity& monster) {
  play(monster_of(monster)->act());
}

void MonsterBoard::play(DuremePtr animation) {
  // A fatal check returns from this function alone; the test that called it carries on.
  ASSERT_TRUE(animation);
  // Held as a turn holds its parts: only the combination is kept, each part by its hooks; and
  // awaited as a turn is, so that a player killed by it sees it out before the game ends.
  const DuremePtr d = in_parallel(g(), {std::move(animation), trivial_dureme(g())});
  g().flow.awaited = d;
  start_x(d);
  for (int i = 0; i < 500 && !d->ended; ++i) {
    frame(10.0);
    // No two things share a cell at any moment of it.
    const std::string shared = shared_cell(g());
    ASSERT_EQ(shared, "") << "two things on one cell after frame " << i;
  }
  ASSERT_TRUE(d->ended) << "the animation did not end";
}

// The cell must hold no item before the hook runs, since the search does not tell old items from
// new ones.
std::optional<ItemTag> MonsterBoard::dropped(const std::function<void()>& hook, const Pos& at) {
  hook();
  std::optional<ItemTag> found;
  ecs::system_for_each_entity(
      [&](const Entity&, PosRef& p, ItemData& data) {
        if (pos_eq(*p, at)) found = data.tag;
      },
      g().sys.items_on_board);
  return found;
}

// A sprite that holds something other than a Picture gives a null pointer here and so counts as
// not showing the image.
bool MonsterBoard::shows(const Sprite& s, const assets::ImageDescriptor& img) {
  const auto* p = std::get_if<Picture>(&s);
  const Picture want = sprite_x(img);
  return p && p->texture == want.texture && p->u1 == want.u1 && p->v1 == want.v1 &&
         p->u2 == want.u2 && p->v2 == want.v2;
}

bool MonsterBoard::shows(const Entity& e, const assets::ImageDescriptor& img) {
  return ecs::entity_has_component_p(e, c_sprite) && shows(ecs::entity_component(e, c_sprite), img);
}

}  // namespace game_testing

/*
 * Checks how the game's data is laid out in the entity system: the ids and names of component
 * kinds, tags and systems, which entities a system holds, and what happens when components are
 * removed or systems run. Entities join a system through the components they carry, so the tests
 * add or remove components and then ask about membership or run one system directly. The systems
 * are reached through g().sys, which the fixture provides. The last test checks that a reset
 * releases entities that refer to each other.
 */
#include "game/world/entity_model.h"

#include <gtest/gtest.h>

#include "ecs/system.h"
#include "game/support/fixture.h"

namespace game_testing {
namespace {

using namespace game;

class EntityModel : public GameTest {};

TEST_F(EntityModel, KindsTagsAndSystemsHaveTheirFixedIds) {
  // The loops below go only through the rows of their tables, so a newly registered kind or system
  // without a row is caught by these counts.
  EXPECT_EQ(ecs::component_count(), 35);
  EXPECT_EQ(ecs::system_count(), 16);
  // The row number is the expected id, counted from 0: c_position is 0, the first tag t_player is
  // 27 and t_to_delete is 34. A kind inserted in the middle shifts all ids after it, so the row
  // order has to follow the order of registration.
  const std::pair<ecs::ComponentId, const char*> kinds[] = {
      {c_position, "position"},
      {c_offset_position, "offset-position"},
      {c_board_position, "board-position"},
      {c_offset, "c-offset"},
      {c_sprite, "c-sprite"},
      {c_facing, "c-facing"},
      {c_tween, "c-tween"},
      {c_health, "c-health"},
      {c_health_cap, "c-health-cap"},
      {c_hop, "c-hop"},
      {c_shake, "c-shake"},
      {c_attack, "c-attack"},
      {c_defense, "c-defense"},
      {c_monster, "c-monster"},
      {c_health_sprite_map, "c-health-sprite-map"},
      {c_animation_cycle, "c-animation-cycle"},
      {c_rotation_speed, "c-rotation-speed"},
      {c_valence, "c-valence"},
      {c_displacement, "c-displacement"},
      {c_turn_hook, "c-turn-hook"},
      {c_button, "c-button"},
      {c_item, "c-item"},
      {c_inventory, "c-inventory"},
      {c_sticky, "c-sticky"},
      {c_death_hook, "c-death-hook"},
      {c_meta_data, "c-meta-data"},
      {c_transform, "c-transform"},
      {t_player, "t-player"},
      {t_impassable, "t-impassable"},
      {t_blocking, "t-blocking"},
      {t_column, "t-column"},
      {t_health_absorbing, "t-health-absorbing"},
      {t_slick, "t-slick"},
      {t_part_of_lore_viewer, "t-part-of-lore-viewer"},
      {t_to_delete, "t-to-delete"}};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i].second);
    EXPECT_EQ(kinds[i].first, static_cast<ecs::ComponentId>(i));
    EXPECT_EQ(ecs::get_component_name(kinds[i].first), kinds[i].second);
  }
  const Systems& s = g().sys;
  // The same scheme for systems, from tweening at 0 to parts-of-lore-viewer at 15.
  const std::pair<int, const char*> systems[] = {
      {s.tweening.id, "tweening"},
      {s.drawn_sprites.id, "drawn-sprites"},
      {s.offset_entities.id, "offset-entities"},
      {s.hopping.id, "hopping"},
      {s.shaking.id, "shaking"},
      {s.living_on_board.id, "living-on-board"},
      {s.monsters.id, "monsters"},
      {s.shows_damage.id, "shows-damage"},
      {s.simply_animated.id, "simply-animated"},
      {s.rotating.id, "rotating"},
      {s.turn_hooked.id, "turn-hooked"},
      {s.buttons.id, "buttons"},
      {s.items_on_board.id, "items-on-board"},
      {s.health_capped.id, "health-capped"},
      {s.sticky_things.id, "sticky-things"},
      {s.parts_of_lore_viewer.id, "parts-of-lore-viewer"}};
  for (std::size_t i = 0; i < std::size(systems); ++i) {
    SCOPED_TRACE(systems[i].second);
    EXPECT_EQ(systems[i].first, static_cast<int>(i));
  }
}

TEST_F(EntityModel, SystemsHoldTheEntitiesWithTheirComponents) {
  // A board position and health are enough for living_on_board, but not for monsters.
  Entity e = ecs::entity({with(c_board_position, 2.0, 3.0), with(c_health, 4.0)});
  EXPECT_TRUE(ecs::entity_in_system_p(e, g().sys.living_on_board.id));
  EXPECT_FALSE(ecs::entity_in_system_p(e, g().sys.monsters.id));
  Entity lore = ecs::entity({with(t_part_of_lore_viewer), with(c_position, 0.0, 0.0),
                             with(c_transform, Transform(null_transform_x))});
  EXPECT_TRUE(ecs::entity_in_system_p(lore, g().sys.parts_of_lore_viewer.id));
  EXPECT_EQ(ecs::entity_component(e, c_board_position)->y, 3.0);
}

TEST_F(EntityModel, LosingATweenOrItsSpriteEndsTheTweensDuremeOnce) {
  struct Case {
    const char* name;
    ecs::ComponentId removed;
    // When set, the dureme is ended before the removal, so its end hook has already run once.
    bool already_ended;
  } cases[] = {{"tween removed", c_tween, false},
               {"sprite removed", c_sprite, false},
               {"tween of an ended dureme removed", c_tween, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DuremePtr d = make_dureme_x(g());
    int ends = 0;
    // Counts runs of the end hook, which the ended flag alone could not tell apart.
    on_end(d, [&ends] { ++ends; });
    if (c.already_ended) end_x(d);
    Tween tw;
    tw.position = make_pos_ref(0, 0);
    tw.duration = 100;
    tw.dureme = d;
    Entity e = ecs::entity(
        {with(c_sprite, Sprite(string_x("x"))), with(c_position, 1.0, 1.0), with(c_tween, tw)});
    EXPECT_TRUE(ecs::entity_in_system_p(e, g().sys.drawn_sprites.id));
    // Taking away the sprite ends the dureme although the tween component is still there.
    // Otherwise whatever waits for that animation would wait for ever.
    ecs::remove_component(e, c.removed);
    EXPECT_TRUE(d->ended);
    // In the sprite row the entity still carries its tween here, so deleting it gives the dureme
    // another chance to be ended. The count must stay at 1.
    ecs::delete_(e);
    EXPECT_EQ(ends, 1);
  }
}

TEST_F(EntityModel, TurnHooksRunInListOrderWithTheirEntity) {
  std::vector<std::string> ran;
  Entity e = ecs::entity(
      {with(c_turn_hook,
            std::vector<TurnHook>{[&](const Entity&) { ran.push_back("a"); },
                                  [&](const Entity& self) { ran.push_back(self ? "b" : "-"); }})});
  // One run calls both hooks. The second logs "-" if it is handed an empty entity, so the "b"
  // below also proves that the entity was passed.
  ecs::system_execute(g().sys.turn_hooked);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EntityModel, FacingWithOneSpriteMirrorsItForTheLeft) {
  Picture right{16, 24, 3, 0, 0, 1, 1, 0.0, {}};
  // The second sprite is left empty, so the left one has to be derived from the right.
  Entity e = ecs::entity({with(c_facing, Sprite(right), std::optional<Sprite>())});
  const Facing& f = ecs::entity_component(e, c_facing);
  // Mirroring negates the width, 16 to -16, and leaves the right sprite as it was.
  EXPECT_EQ(std::get<Picture>(f.left).w, -16);
  EXPECT_EQ(std::get<Picture>(f.right).w, 16);
}

TEST_F(EntityModel, OffsetEntitiesClearTheirOffsetEveryRun) {
  Entity e = ecs::entity({with(c_offset_position, 0.25, -0.5)});
  // The run sets the offset back to zero but keeps the component. An offset that should last must
  // therefore be written again after each run.
  ecs::system_execute(g().sys.offset_entities);
  const PosRef& p = ecs::entity_component(e, c_offset_position);
  EXPECT_EQ(p->x, 0.0);
  EXPECT_EQ(p->y, 0.0);
}

TEST_F(EntityModel, ResetDropsEntitiesAndFreesTheirCycles) {
  Entity a = ecs::entity({with(c_position, 1.0, 2.0)});
  Entity b = ecs::entity({with(c_position, 3.0, 4.0)});
  // Each refers to the other through its death hook: a cycle the reset must break.
  ecs::add_component(a, c_death_hook,
                     std::vector<DeathHook>{[b](const Entity&) { return DuremePtr(); }});
  ecs::add_component(b, c_death_hook,
                     std::vector<DeathHook>{[a](const Entity&) { return DuremePtr(); }});
  // Taken while a is still held, as a weak pointer can only be made from a living handle.
  std::weak_ptr<ecs::EntityRecord> wa = a;
  // With both local handles gone, the records live on only through the entity system and each
  // other's hooks.
  a.reset();
  b.reset();
  reset_all_systems_x(g());
  // Watching a is enough: the hook of b holds a copy of a, so a can only be gone if that hook was
  // released too.
  EXPECT_TRUE(wa.expired());
}

}  // namespace
}  // namespace game_testing

#include "game/world/entity_model.h"

#include <gtest/gtest.h>

#include "ecs/system.h"
#include "game/support/fixture.h"

namespace game_testing {
namespace {

using namespace game;

class EntityModel : public GameTest {};

TEST_F(EntityModel, KindsTagsAndSystemsHaveTheirFixedIds) {
  EXPECT_EQ(ecs::component_count(), 35);
  EXPECT_EQ(ecs::system_count(), 16);
  EXPECT_EQ(ecs::get_component_name(c_position), "position");
  EXPECT_EQ(ecs::get_component_name(c_transform), "c-transform");
  EXPECT_EQ(g().sys.tweening.id, 0);
  EXPECT_EQ(g().sys.drawn_sprites.id, 1);
  EXPECT_EQ(g().sys.parts_of_lore_viewer.id, 15);
}

TEST_F(EntityModel, FacingWithOneSpriteMirrorsItForTheLeft) {
  Picture right{16, 24, 3, 0, 0, 1, 1, 0.0, {}};
  Entity e = ecs::entity({with(c_facing, Sprite(right), std::optional<Sprite>())});
  const Facing& f = ecs::entity_component(e, c_facing);
  EXPECT_EQ(std::get<Picture>(f.left).w, -16);
  EXPECT_EQ(std::get<Picture>(f.right).w, 16);
}

TEST_F(EntityModel, OffsetEntitiesClearTheirOffsetEveryRun) {
  Entity e = ecs::entity({with(c_offset_position, 0.25, -0.5)});
  ecs::system_execute(g().sys.offset_entities);
  const PosRef& p = ecs::entity_component(e, c_offset_position);
  EXPECT_EQ(p->x, 0.0);
  EXPECT_EQ(p->y, 0.0);
}

TEST_F(EntityModel, ResetDropsEntitiesAndFreesTheirCycles) {
  Entity a = ecs::entity({with(c_position, 1.0, 2.0)});
  Entity b = ecs::entity({with(c_position, 3.0, 4.0)});
  // Each refers to the other through its death hook: a cycle the reset must break.
  ecs::add_component(a, c_death_hook, std::vector<DeathHook>{[b](const Entity&) { return DuremePtr(); }});
  ecs::add_component(b, c_death_hook, std::vector<DeathHook>{[a](const Entity&) { return DuremePtr(); }});
  std::weak_ptr<ecs::EntityRecord> wa = a;
  a.reset();
  b.reset();
  reset_all_systems_x(g());
  EXPECT_TRUE(wa.expired());
}

}  // namespace
}  // namespace game_testing

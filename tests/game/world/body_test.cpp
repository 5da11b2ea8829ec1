/*
 * Builds small entities holding just the components a case needs and checks the functions that
 * read and change them: health, inventory, death hooks, meta data, tags, displacement and
 * positions. The GameTest fixture supplies g(), in which the duremes returned by death hooks are
 * made. Cases that differ only in their values sit in local tables, with SCOPED_TRACE naming the
 * row that failed. The Pools tests then cover the recycling of entities and the helpers that
 * measure tweens.
 */
#include "game/world/body.h"

#include <gtest/gtest.h>

#include "game/support/fixture.h"
#include "game/world/pool.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

class Body : public GameTest {};

TEST_F(Body, DamageAndHealNeverGoBelowZero) {
  struct Case {
    const char* name;
    void (*change)(const Entity&, double);
    // The floor at zero holds for both functions: damage takes 2 - 7 = -5 to 0, and heal takes 2 +
    // -5 = -3 to 0. There is no ceiling here, so 9 + 4 gives 13 although the cap is 10.
    double start, amount, end;
  } cases[] = {
      {"damage", damage, 5, 2, 3},
      {"damage past zero", damage, 2, 7, 0},
      {"negative damage heals", damage, 2, -3, 5},
      {"heal above the cap", heal, 9, 4, 13},
      {"heal by a negative amount", heal, 2, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entity e = ecs::entity({with(c_health, c.start), with(c_health_cap, 10.0)});
    c.change(e, c.amount);
    EXPECT_EQ(get_health(e), c.end);
    EXPECT_EQ(health_zero_p(e), c.end == 0);
    EXPECT_EQ(get_health_cap(e), 10.0) << "the cap is left to the health-capped system";
  }
}

TEST_F(Body, InventoryCountsHaveNoBounds) {
  // The counts not named here start at 0, which the first check relies on.
  Entity e = ecs::entity({with(c_inventory, Inventory{.chips = 5})});
  const Inventory inv = *get_inventory(e);
  EXPECT_EQ((std::vector<int>{inv.dust, inv.chips, inv.entrails, inv.skulls, inv.eyeballs}),
            (std::vector<int>{0, 5, 0, 0, 0}));
  // Dust goes from 0 to -1, since counts are not clamped as health is. A caller that must not
  // overspend has to check the count first.
  decr_dust(e);
  EXPECT_EQ(get_dust(e), -1);
  incr_eyeballs(e, 3);
  decr_chips(e, 2);
  EXPECT_EQ(get_eyeballs(e), 3);
  EXPECT_EQ(get_chips(e), 3);
  // An entity without the component gives a result that tests false, so test it before
  // dereferencing.
  EXPECT_FALSE(get_inventory(ecs::entity()));
}

TEST_F(Body, DeathHooksGiveTheirAnimationsInOrder) {
  // Two separate duremes, so comparing the pointers also shows the order of the result.
  DuremePtr a = make_dureme_x(g()), b = make_dureme_x(g());
  std::vector<std::string> called;
  Entity e = ecs::entity({with(c_death_hook, std::vector<DeathHook>{[&](const Entity&) {
                                                                      called.push_back("1");
                                                                      return a;
                                                                    },
                                                                    [&](const Entity&) {
                                                                      called.push_back("2");
                                                                      // A hook may have no animation to give. It is still
                                                                      // called, but its null is left out, so three calls
                                                                      // give only two duremes.
                                                                      return DuremePtr();
                                                                    }})});
  // Added hooks go behind the ones already on the entity, so this one runs third.
  add_death_hooks(e, {[&](const Entity&) {
                    called.push_back("3");
                    return b;
                  }});
  EXPECT_EQ(call_death_hooks(e), (std::vector<DuremePtr>{a, b}));
  EXPECT_EQ(called, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(call_death_hooks(ecs::entity()).empty());
}

TEST_F(Body, MetaDataAndAge) {
  Entity e = ecs::entity();
  EXPECT_FALSE(get_meta_data(e, MetaKey::turn_created));
  set_meta_data(e, MetaKey::turn_created, 40.0);
  // Without a value the key is stored as a flag, which get_meta_flag reads back.
  set_meta_data(e, MetaKey::persistent);
  EXPECT_EQ(get_turn_created(e), 40.0);
  EXPECT_TRUE(get_meta_flag(e, MetaKey::persistent));
  // Age is the given turn minus the turn of creation: 47 - 40 = 7. An earlier turn gives a
  // negative age, 30 - 40 = -10, with no clamp.
  EXPECT_EQ(get_age(e, 47), 7);
  EXPECT_EQ(get_age(e, 30), -10);
}

TEST_F(Body, TagsAndNoEntity) {
  Entity e = ecs::entity({with(t_column)});
  EXPECT_TRUE(column_p(e));
  EXPECT_FALSE(column_p(Entity()));
  EXPECT_TRUE(not_column_p(Entity())) << "a board answer that is no entity is not a column";
  EXPECT_FALSE(player_p(Entity()));
  struct Case {
    const char* name;
    void (*on)(const Entity&);
    void (*off)(const Entity&);
    bool (*test)(const Entity&);
  } cases[] = {{"impassable", make_impassable, make_passable, impassable_p},
               {"blocking", make_blocking, make_non_blocking, blocking_p},
               {"lore viewer", make_part_of_lore_viewer, make_not_part_of_lore_viewer,
                part_of_lore_viewer_p},
               {"to delete", mark_as_to_delete, mark_as_not_to_delete, to_delete_p}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.off(e);  // absent: nothing to remove
    c.on(e);
    // Tags do not count how often they were set: after two calls of on, a single off must clear
    // the tag.
    c.on(e);
    EXPECT_TRUE(c.test(e));
    c.off(e);
    EXPECT_FALSE(c.test(e));
  }
  EXPECT_TRUE(not_slick_p(e));
}

TEST_F(Body, DisplacementAndTransforms) {
  Entity e = ecs::entity({with(c_transform, Transform(game_pos_to_screen_pos_x))});
  maybe_displace(e, 1, 2);
  // Does nothing, because a displacement is already there; x stays 1.
  maybe_displace(e, 5, 5);
  EXPECT_EQ(displacement(e).x, 1);
  // Unlike maybe_displace this replaces what is there: y becomes 4, not 2 + 4.
  displace(e, 3, 4);
  EXPECT_EQ(displacement(e).y, 4);
  undisplace(e);
  // Removing a displacement that is already gone must be harmless.
  undisplace(e);
  EXPECT_FALSE(displaced_p(e));
  Pos out;
  EXPECT_EQ(get_transformed_position(e, {0, 0}, out).y, 447);
  // An entity without a valence component reads as 0.0.
  EXPECT_EQ(get_valence(e), 0.0);
}

class Pools : public GameTest {};

TEST_F(Pools, HandsOutRecycledEntitiesNewestFirst) {
  int created = 0, reinits = 0;
  // Raw pointers are enough here, as they are only compared, and they do not keep the entities
  // alive.
  std::vector<const ecs::EntityRecord*> deinit;
  EntityPool pool = make_entity_pool();
  add_pool_type(
      pool, PoolType::pop,
      [&] {
        ++created;
        return ecs::entity();
      },
      [&](const Entity&, const std::any& args) { reinits += std::any_cast<int>(args); }, 2,
      [&](const Entity& e) { deinit.push_back(e.get()); });
  EXPECT_EQ(created, 2);
  // The trailing 1 reaches the reinit procedure as a std::any, which adds it up, so reinits equals
  // the number of entities handed out. The any_cast needs exactly an int.
  Entity a = get_pool_entity(pool, PoolType::pop, 1);
  Entity b = get_pool_entity(pool, PoolType::pop, 1);
  EXPECT_EQ(created, 2) << "two made ahead";
  Entity c = get_pool_entity(pool, PoolType::pop, 1);
  EXPECT_EQ(created, 3) << "a third is made when none is free";
  EXPECT_EQ(reinits, 3) << "a new entity is reinitialised like a recycled one";
  // Returning in the order a, b, c puts c last, and the free list works as a stack.
  for (const Entity& e : {a, b, c}) return_pool_entity(pool, PoolType::pop, e);
  EXPECT_EQ(pool.table.at(PoolType::pop).free.size(), 3u);
  EXPECT_EQ(deinit.back(), c.get());
  EXPECT_EQ(get_pool_entity(pool, PoolType::pop, 1), c) << "the last returned comes first";
  // This pool never had the tween type added, so asking for it throws instead of making an entity.
  EXPECT_THROW(get_pool_entity(pool, PoolType::tween), std::out_of_range);
}

TEST_F(Pools, PositionsAreCopiedInAndTweensMeasured) {
  Entity e = ecs::entity({with(c_position, 1.0, 2.0)});
  Pos p{4, 5};
  set_position(e, p);
  p.x = 9;
  EXPECT_EQ(get_position(e)->x, 4) << "the record is not shared";
  const PosRef& off = ensure_offset_position(e, 0.5, 0.5);
  EXPECT_EQ(ensure_offset_position(e, 9, 9), off) << "an existing offset stays";
  face_left(e);  // no sprite: nothing happens

  Tween tw;
  tw.start_time = 100.0;
  tw.duration = 200.0;
  struct Case {
    // The share of the duration that has passed, held at 1: (200 - 100) / 200 = 0.5, while 900
    // would give 4 and reads as 1.0.
    double now, endured;
  } cases[] = {{100, 0.0}, {200, 0.5}, {300, 1.0}, {900, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(tween_endured(tw, c.now), c.endured);
  }
  // An end of a tween can be an entity, whose position is looked up, or a function, which is
  // called for one.
  tw.from = e;
  tw.to = std::function<Pos()>([] { return Pos{7, 7}; });
  EXPECT_EQ(ensure_position_tween_from(tw).x, 4);
  EXPECT_EQ(ensure_position_tween_to(tw).y, 7);
}

}  // namespace
}  // namespace game_testing

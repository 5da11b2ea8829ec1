/*
 * Checks what the spawners put on the board and what monsters leave behind when they die. Tables
 * list the expected health, attack, flags and pictures for each kind, and each row spawns its
 * entity and reads the components back. The death hooks are run directly on a body, with scripted
 * draws in the rules stream, and the item found on the body's cell is compared with the expected
 * drop. Hooks and spawners share the turn counter, since some drops depend on a body's age.
 */
#include "game/monsters/spawners.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "assets/images.h"
#include "core/match.h"
#include "game/board/effects.h"
#include "game/board/items.h"
#include "game/game.h"
#include "game/monsters/monster_board.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

class SpawnersTest : public MonsterBoard {};

TEST_F(SpawnersTest, EachKindGetsItsNumbersAndBehaviour) {
  // Set before spawning, because the kinds that note their turn of birth take it from here; asked
  // for turn 47, their age is then 7.
  g().turn_counter = 40;
  // What one kind must look like right after spawning; born tells whether it records its turn of
  // creation.
  struct Row {
    const char* kind;
    std::function<Entity()> spawn;
    double health;
    CombatData attack;
    double valence;
    bool absorbing, blocking, born;
  };
  auto& G = g();
  // Every kind has its own cell in column x 1, as the earlier ones stay on the board while the
  // later ones are spawned.
  const Row rows[] = {
      {"skeleton", [&] { return spawn_skeleton_x(G, 1, 1); }, 2, {0, 0, 1}, 1, false, false, true},
      {"brute", [&] { return spawn_brute_x(G, 1, 2); }, 2, {0, 2, 0}, 1, true, false, true},
      {"bloat", [&] { return spawn_bloat_x(G, 1, 3); }, 3, {0, 8, 0}, 3, false, false, false},
      {"lamb", [&] { return spawn_lamb_x(G, 1, 4); }, 1, {0, 0, 2}, 2, false, false, false},
      {"egg",
       [&] { return spawn_egg_x(G, 1, 5, ItemTag::skull); },
       1,
       {0, 0, 2},
       2,
       false,
       false,
       false},
      {"mari-lwyd",
       [&] { return spawn_mari_lwyd_x(G, 1, 6); },
       3,
       {0, 0, 2},
       2,
       false,
       false,
       false},
      {"skeleton-archer",
       [&] { return spawn_skeleton_archer_x(G, 1, 7); },
       1,
       {0, 0, 1},
       1,
       false,
       false,
       false},
      {"lithoxoos",
       [&] { return spawn_lithoxoos_x(G, 1, 8); },
       1,
       {0, 0, 1},
       2,
       false,
       false,
       false},
      {"spectral-mage",
       [&] { return spawn_spectral_mage_x(G, 1, 9); },
       1,
       {0, 0, 1},
       2,
       false,
       false,
       false},
      {"tongue-amalgam",
       [&] { return spawn_tongue_amalgam_x(G, 1, 10); },
       2,
       {0, 0, 1},
       2,
       false,
       false,
       true},
      {"evil-column",
       [&] { return spawn_evil_column_x(G, 1, 11); },
       3,
       {0, 0, 1},
       2,
       false,
       false,
       false},
      {"skeleton-valkyrie",
       [&] { return spawn_skeleton_valkyrie(G, 1, 12); },
       2,
       {0, 2, 0},
       1,
       true,
       false,
       true},
      {"undead-knight",
       [&] { return spawn_undead_knight(G, 1, 13); },
       2,
       {0, 2, 0},
       1,
       true,
       true,
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    const Entity e = r.spawn();
    // Fatal, because the next line calls through this pointer.
    ASSERT_TRUE(monster_of(e));
    EXPECT_EQ(monster_of(e)->kind(), r.kind);
    EXPECT_EQ(health(e), r.health);
    const CombatData a = get_attack_data(e);
    EXPECT_EQ(a.magic, r.attack.magic);
    EXPECT_EQ(a.bash, r.attack.bash);
    EXPECT_EQ(a.slice, r.attack.slice);
    const CombatData d = get_defense_data(e);
    // One sum stands for three checks, which holds as long as no part of a defence is negative.
    EXPECT_EQ(d.magic + d.bash + d.slice, 0);
    EXPECT_EQ(get_valence(e), r.valence);
    EXPECT_TRUE(impassable_p(e));
    EXPECT_EQ(health_absorbing_p(e), r.absorbing);
    EXPECT_EQ(blocking_p(e), r.blocking);
    EXPECT_EQ(get_turn_created(e).has_value(), r.born);
    if (r.born) {
      EXPECT_EQ(get_age(e, 47), 7);
    }
    EXPECT_TRUE(ecs::entity_has_component_p(e, c_sprite));
    EXPECT_TRUE(ecs::entity_has_component_p(e, c_transform));
    // The drawn cell and the board cell must agree from the start; they part only while something
    // moves.
    EXPECT_TRUE(
        pos_eq(*ecs::entity_component(e, c_position), *ecs::entity_component(e, c_board_position)));
  }
}

TEST_F(SpawnersTest, PlayerCarriesItsStartValues) {
  const Entity p =
      spawn_player_x(g(), 3, 4, {.health = 8, .max_health = 12, .inventory = {0, 5, 0, 0, 0}});
  EXPECT_TRUE(player_p(p));
  EXPECT_TRUE(health_absorbing_p(p));
  EXPECT_EQ(get_health(p), 8);
  EXPECT_EQ(get_health_cap(p), 12);
  EXPECT_EQ(get_attack_data(p).magic, 1);
  // The 5 in the inventory's second slot is the chips.
  EXPECT_EQ(get_chips(p), 5);
  EXPECT_EQ(get_dust(p), 0);
  EXPECT_TRUE(ecs::entity_has_component_p(p, c_facing));
  // The player has no behaviour, so code that asks for one must be ready for null.
  EXPECT_FALSE(monster_of(p));
}

TEST_F(SpawnersTest, SkeletonPictureFollowsSpeedAndHealth) {
  struct Row {
    int speed;
    double health;
    const assets::ImageDescriptor* img;
  };
  // Health 1 or less shows the hurt skeleton, 2 the plain one and 4 the armored one, with a
  // separate set of pictures for speed 2.
  const Row rows[] = {{1, 1, &assets::ostrel_hurt_skeleton1_img},
                      {1, 2, &assets::morsin_skeleton_img},
                      {1, 4, &assets::morsin_skeleton_armored_img},
                      {2, 0, &assets::ostrel_hurt_skeleton1_fast_img},
                      {2, 2, &assets::morsin_skeleton_fast_img},
                      {2, 4, &assets::morsin_skeleton_armored_fast_img}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "speed " << r.speed << ", health " << r.health);
    const Entity e = spawn_skeleton_x(g(), 2, 2, {.health = r.health, .speed = r.speed});
    EXPECT_TRUE(shows(e, *r.img));
    const HealthMapData& map = ecs::entity_component(e, c_health_sprite_map);
    // The map stays at 2 even for a skeleton that starts with 4, and its second entry is the plain
    // picture whatever the starting health.
    EXPECT_EQ(map.max_health, 2);
    EXPECT_TRUE(shows(map.sprites[1], r.speed == 1 ? assets::morsin_skeleton_img
                                                   : assets::morsin_skeleton_fast_img));
    EXPECT_EQ(behaviour<PlainMonster>(e)->get_move_duration(), 150.0 / r.speed);
  }
  // Speeds 1 and 2 have pictures; 3 is refused with an exception.
  EXPECT_THROW(spawn_skeleton_x(g(), 2, 2, {.health = 2, .speed = 3}), std::invalid_argument);
}

TEST_F(SpawnersTest, PicturesByHealth) {
  // Health outside the range of pictures takes the nearest one: 5 looks new and 0 looks wrecked.
  EXPECT_TRUE(shows(spawn_evil_column_x(g(), 1, 1, 5), assets::morsin_evilColumnNew_img));
  EXPECT_TRUE(shows(spawn_evil_column_x(g(), 1, 2, 0), assets::morsin_evilColumnWrecked_img));
  EXPECT_TRUE(shows(spawn_evil_column_x(g(), 1, 3, 2), assets::morsin_evilColumnDamaged_img));
  const std::pair<double, const assets::ImageDescriptor*> mari[] = {
      {0, &assets::mari_lwyd_hit_twice_img},
      {1, &assets::mari_lwyd_hit_twice_img},
      {2, &assets::mari_lwyd_hit_once_img},
      {3, &assets::morsin_mari_lwyd_img},
      {9, &assets::morsin_mari_lwyd_img}};
  for (const auto& [h, img] : mari) {
    SCOPED_TRACE(h);
    EXPECT_TRUE(shows(mari_lwyd_health_to_sprite(g(), h), *img));
  }
}

TEST_F(SpawnersTest, HazardsAndEffects) {
  const Entity mucus = spawn_mucus_x(g(), 4, 4);
  EXPECT_EQ(ecs::entity_component(mucus, c_sticky), 3);
  // Without health the mucus is not a living thing, so it does not count as holding its cell
  // against one.
  EXPECT_FALSE(ecs::entity_has_component_p(mucus, c_health));
  const Entity bolt = spawn_lightning_x(g(), 4, 5, Direction::left);
  // The bolt is drawn but holds no board cell, so it cannot get in the way of a move.
  EXPECT_FALSE(ecs::entity_has_component_p(bolt, c_board_position));
  EXPECT_EQ(ecs::entity_component(bolt, c_animation_cycle).frames,
            g().tables.left_lightning_sprites);
  const Entity dummy = spawn_dummy_x(g(), 4, 6);
  EXPECT_EQ(get_health(dummy), 10);
  EXPECT_EQ(get_defense_data(dummy).slice, 0.75);
  EXPECT_FALSE(monster_of(dummy));
}

TEST_F(SpawnersTest, LambSingsBeforeItExists) {
  spawn_lamb_x(g(), 3, 3);
  ASSERT_FALSE(g().shown_texts.empty());
  // The first text is compared, so the fixture's own setup must not show one before it.
  EXPECT_EQ(g().shown_texts.front(), "ANTIAMNOS, ANTIAMNOS WE SING.");
}

TEST_F(SpawnersTest, PartnersMustBeAValkyrieAndAKnight) {
  const Entity v = spawn_skeleton_valkyrie(g(), 1, 1);
  const Entity s = spawn_skeleton_x(g(), 2, 2);
  // A partner of the wrong kind and a missing partner are refused in the same way.
  EXPECT_THROW(make_partners(v, s), std::invalid_argument);
  EXPECT_THROW(make_partners(v, nullptr), std::invalid_argument);
}

class DropsTest : public MonsterBoard {};

TEST_F(DropsTest, DeathHooksDropByChance) {
  using Hook = DuremePtr (*)(Game&, const Entity&);
  // One death: the body's age in turns, the numbers the hook will draw, and the item it should
  // leave, or none.
  struct Row {
    const char* name;
    Hook hook;
    std::int64_t age;
    std::vector<double> draws;
    std::optional<ItemTag> drop;
  };
  // A drop comes when the draw is below the chance, so values sit just under or exactly on a
  // limit: an old brute drops entrails at 0.74 but not at 0.75, and a young one at 0.09 but not at
  // 0.1. When the first draw fails, a second may decide on another item.
  const Row rows[] = {
      {"skeleton past 30 turns: skull at 0.175", skeleton_death, 31, {0.17}, ItemTag::skull},
      {"skeleton of 30 turns: no skull at 0.05",
       skeleton_death,
       30,
       {0.05, 0.12},
       ItemTag::dust_and_chips},
      {"skeleton: nothing", skeleton_death, 31, {0.5, 0.13}, std::nullopt},
      {"young brute: entrails at 0.1", brute_death, 10, {0.09}, ItemTag::entrails},
      {"young brute: eye", brute_death, 10, {0.1, 0.79}, ItemTag::cloudy_eye},
      {"old brute: entrails at 0.75", brute_death, 11, {0.74}, ItemTag::entrails},
      {"brute: nothing", brute_death, 11, {0.75, 0.8}, std::nullopt},
      {"archer: always a skull", skeleton_archer_death, 0, {}, ItemTag::skull},
      {"lithoxoos: skull at 0.1", lithoxoos_death, 0, {0.09}, ItemTag::skull},
      {"lithoxoos: else entrails", lithoxoos_death, 0, {0.1}, ItemTag::entrails},
      {"tongue amalgam: always entrails", tongue_amalgam_death, 0, {}, ItemTag::entrails},
      {"evil column: dust at 0.3", evil_column_death, 0, {0.29}, ItemTag::dust_and_chips},
      {"evil column: nothing", evil_column_death, 0, {0.3}, std::nullopt},
      {"dummy: always an eye", dummy_death, 0, {}, ItemTag::cloudy_eye},
  };
  double y = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g().turn_counter = 100;
    // Each row dies on a cell of its own, because items dropped by earlier rows remain on the
    // board.
    const Entity dying = blocker(3, y);
    // An age of 31 at turn 100 means a birth on turn 69.
    set_meta_data(dying, MetaKey::turn_created, static_cast<double>(100 - r.age));
    rules.reals = std::deque<double>(r.draws.begin(), r.draws.end());
    const int before = rules.reals_drawn;
    EXPECT_EQ(dropped([&] { r.hook(g(), dying); }, make_pos_x(3, y)), r.drop);
    // The hook must use exactly the scripted draws: a skeleton that drops its skull on the first
    // draw must not make a second, which would shift every later random choice.
    EXPECT_EQ(rules.reals_drawn - before, static_cast<int>(r.draws.size()));
    ++y;
  }
}

TEST_F(DropsTest, EggDropsWhatItHolds) {
  const ItemTag tags[] = {ItemTag::skull,      ItemTag::entrails, ItemTag::dust_and_chips,
                          ItemTag::cloudy_eye, ItemTag::tome,     ItemTag::heart_container};
  double y = 0;
  for (ItemTag tag : tags) {
    SCOPED_TRACE(to_string(tag));
    const Entity egg = spawn_egg_x(g(), 4, y, tag);
    EXPECT_EQ(dropped([&] { egg_death(g(), egg); }, make_pos_x(4, y)), tag);
    ++y;
  }
  // Spawned without a tag, so it holds no known item and its death hook has nothing to match.
  const Entity empty = spawn_egg_x(g(), 5, 5);
  try {
    egg_death(g(), empty);
    // Reached when the hook returns normally, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "an egg holding nothing known must fail";
  } catch (const core::MatchFailure& e) {
    // Searching backwards from position 0 can match at the very start alone, so this tests the
    // message's prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Match failed: unknown:", 0), 0u) << e.what();
  }
  // Asking for the spawner of no known item fails at once, before any cell is given.
  EXPECT_THROW(keyword_to_item_spawner(ItemTag::unknown), core::MatchFailure);
}

TEST_F(DropsTest, BodyWithoutACellDropsNothing) {
  const Entity gone = blocker(3, 3);
  // The hook needs the board cell to know where to drop; without one it returns null and places
  // nothing, even for an archer, which otherwise leaves a skull every time.
  ecs::remove_component(gone, c_board_position);
  EXPECT_EQ(skeleton_archer_death(g(), gone), nullptr);
  EXPECT_EQ(dropped([&] { skeleton_archer_death(g(), gone); }, make_pos_x(3, 3)), std::nullopt);
}

}  // namespace
}  // namespace game_testing

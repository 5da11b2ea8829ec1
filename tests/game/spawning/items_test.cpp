/*
 * Checks items from the moment they are dropped until the player picks them up, along with the
 * text entities and the death hooks that decide what a monster leaves behind. Spawners and hooks
 * put items on the board, and update_items_on_board then hands the player whatever lies on the
 * player's cell. Random outcomes are steered by queueing values in the rules stream before the
 * call that draws them, and an empty queue afterwards shows that the call used them all. Amounts
 * are compared as differences between inventory snapshots, because one player is kept through a
 * test.
 */
#include "game/spawning/items.h"

#include <gtest/gtest.h>

#include <set>

#include "assets/images.h"
#include "core/match.h"
#include "game/board/health_markers.h"
#include "game/board/items.h"
#include "game/monsters/spawners.h"
#include "game/spawning/spawning_fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;
using Strings = std::vector<std::string>;

class ItemSpawners : public SpawningTest {
 protected:
  // The player steps onto the item's cell and picks up what lies there.
  void pick_up(const Entity& item) {
    // The cell is read first because the pickup takes the item off the board.
    const Pos at = get_board_position_copy(item);
    set_board_position(player(), at);
    update_items_on_board(g());
  }
  // Returns a copy, so a snapshot taken before a pickup keeps its old amounts while the player's
  // own inventory changes.
  Inventory inventory() { return *get_inventory(player()); }
};

TEST_F(ItemSpawners, EachItemLiesOnItsCellWithItsPictureAndTag) {
  struct Row {
    ItemTag tag;
    Entity (*spawn)(Game&, double, double);
    const assets::ImageDescriptor& look;
  } rows[] = {
      {ItemTag::skull, spawn_skull, assets::morsin_in_game_items_skull_img},
      {ItemTag::dust_and_chips, spawn_dust_and_chips,
       assets::morsin_in_game_items_boneDustAndChips_img},
      {ItemTag::entrails, spawn_entrails, assets::morsin_in_game_items_entrails_img},
      {ItemTag::cloudy_eye, spawn_cloudy_eye, assets::morsin_in_game_items_cloudyEye_img},
      {ItemTag::heart_container, spawn_heart_container_x, assets::heart_img},
      {ItemTag::tome, [](Game& gg, double x, double y) { return spawn_tome_x(gg, x, y, 0); },
       assets::velka_tome_img},
  };
  double y = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(to_string(r.tag));
    // Each kind is made twice, by its own spawner in column 3 and through its tag in column 4, and
    // both have to give the same item. Two drops of one kind on a single cell would merge, so the
    // columns differ.
    for (const Entity& e : {r.spawn(g(), 3, y), spawn_item_of(g(), r.tag, 4, y)}) {
      EXPECT_EQ(ecs::entity_component(e, c_item).tag, r.tag);
      EXPECT_TRUE(pos_equal_p(get_board_position_copy(e), get_position_copy(e)));
      EXPECT_TRUE(shows(e, r.look));
      EXPECT_EQ(ecs::entity_component(e, c_offset), -10.0);
      EXPECT_FALSE(ecs::entity_has_component_p(e, c_health));  // not a creature
    }
    ++y;
  }
  // A tag without a spawner is an error and not an empty drop.
  EXPECT_THROW(spawn_item_of(g(), ItemTag::unknown, 5, 5), core::MatchFailure);
}

TEST_F(ItemSpawners, PickupAmountsFollowTheirDraws) {
  // The first integer of a dust drop selects the dust unevenly: 0 gives none, 3 gives one, 5 gives
  // two and 6 gives three. The second integer plus one is the number of chips, so {3, 1} yields 1
  // dust and 2 chips. An eye counts double from a draw of 0.5 upward.
  struct Row {
    Entity (*spawn)(Game&, double, double);
    std::vector<std::int64_t> integers;
    std::vector<double> reals;
    Inventory gained;
  } rows[] = {
      {spawn_skull, {}, {}, {.skulls = 1}},
      {spawn_dust_and_chips, {0, 0}, {}, {.dust = 0, .chips = 1}},
      {spawn_dust_and_chips, {3, 1}, {}, {.dust = 1, .chips = 2}},
      {spawn_dust_and_chips, {5, 0}, {}, {.dust = 2, .chips = 1}},
      {spawn_dust_and_chips, {6, 1}, {}, {.dust = 3, .chips = 2}},
      {spawn_entrails, {0}, {}, {.entrails = 1}},
      {spawn_entrails, {1}, {}, {.entrails = 2}},
      {spawn_cloudy_eye, {}, {0.49}, {.eyeballs = 1}},
      {spawn_cloudy_eye, {}, {0.5}, {.eyeballs = 2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << &r - rows);
    const Entity item = r.spawn(g(), 3, 4);
    // The draws are queued after the item has been spawned, so a spawner that rolled the amount
    // itself would leave them unused and fail the check below.
    rules.integers.assign(r.integers.begin(), r.integers.end());
    rules.reals.assign(r.reals.begin(), r.reals.end());
    const Inventory before = inventory();
    pick_up(item);
    EXPECT_TRUE(rules.integers.empty() && rules.reals.empty());  // drawn at the pickup
    const Inventory after = inventory();
    // All five amounts are compared for every row, so an item that also handed out something else
    // would be caught.
    EXPECT_EQ(after.dust - before.dust, r.gained.dust);
    EXPECT_EQ(after.chips - before.chips, r.gained.chips);
    EXPECT_EQ(after.entrails - before.entrails, r.gained.entrails);
    EXPECT_EQ(after.skulls - before.skulls, r.gained.skulls);
    EXPECT_EQ(after.eyeballs - before.eyeballs, r.gained.eyeballs);
    EXPECT_FALSE(ecs::entity_has_component_p(item, c_item));  // taken away
  }
}

TEST_F(ItemSpawners, SeededPickupsStayWithinTheirRanges) {
  std::set<int> dust, chips, entrails, eyes;
  for (int i = 0; i < 200; ++i) {
    const Inventory before = inventory();
    // Each drop is taken before the next one lands on the same cell. The three kinds change
    // different inventory fields, so one pair of snapshots serves all of them.
    pick_up(spawn_dust_and_chips(g(), 2, 2));
    pick_up(spawn_entrails(g(), 2, 2));
    pick_up(spawn_cloudy_eye(g(), 2, 2));
    const Inventory after = inventory();
    dust.insert(after.dust - before.dust);
    chips.insert(after.chips - before.chips);
    entrails.insert(after.entrails - before.entrails);
    eyes.insert(after.eyeballs - before.eyeballs);
  }
  // The sets are compared for equality, so every amount has to turn up at least once in the 200
  // rounds, besides none falling outside the range.
  EXPECT_EQ(dust, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(chips, (std::set<int>{1, 2}));
  EXPECT_EQ(entrails, (std::set<int>{1, 2}));
  EXPECT_EQ(eyes, (std::set<int>{1, 2}));
}

TEST_F(ItemSpawners, AHeartContainerRaisesTheCapAndRedrawsTheHeartsOfALivingPlayer) {
  init_health_markers(g());
  update_empty_health_markers(g());
  // One marker for each point of the health cap, which is 12 at the start; the first container
  // raises both to 13.
  ASSERT_EQ(g().board.empty_health_markers->size(), 12u);
  g().shown_texts.clear();
  pick_up(spawn_heart_container_x(g(), 3, 3));
  EXPECT_EQ(get_health_cap(player()), 13);
  EXPECT_EQ(g().shown_texts, (Strings{"HE IS INVIGORATED.", "MAX-HEALTH +1"}));
  EXPECT_EQ(g().board.empty_health_markers->size(), 13u);

  // A player who died this turn still gains the cap and the texts, not the hearts.
  damage(player(), 100);
  g().shown_texts.clear();
  pick_up(spawn_heart_container_x(g(), 3, 4));
  EXPECT_EQ(get_health_cap(player()), 14);
  EXPECT_EQ(g().shown_texts, (Strings{"HE IS INVIGORATED.", "MAX-HEALTH +1"}));
  // The cap has gone on to 14, but the markers stay at 13 because the redraw is skipped for a dead
  // player.
  EXPECT_EQ(g().board.empty_health_markers->size(), 13u);
}

// Drops of one kind on one cell are one item that counts them, each picked up with its own draws
// and counted as one; tomes (each of its own book) are never counted together.  Ten thousand
// drops on a cell stay one entity, and all of them go with one pickup.
TEST_F(ItemSpawners, DropsOfOneKindOnACellAreOneItemThatCountsThem) {
  const Entity eye = spawn_cloudy_eye(g(), 3, 4);
  EXPECT_EQ(spawn_cloudy_eye(g(), 3, 4), eye);
  // Merging does not depend on how the drop was made: the spawner and the tag lookup both return
  // the entity already lying there.
  EXPECT_EQ(spawn_item_of(g(), ItemTag::cloudy_eye, 3, 4), eye);
  const Entity skull = spawn_skull(g(), 3, 4);
  EXPECT_NE(skull, eye);
  EXPECT_NE(spawn_cloudy_eye(g(), 3, 5), eye);
  EXPECT_NE(spawn_tome_x(g(), 6, 6, 0), spawn_tome_x(g(), 6, 6, 0));
  EXPECT_EQ(number_of_items_on_board(g()), 7);  // three eyes and a skull, an eye, two tomes
  // One value for each of the three eyes: 0.2 gives one, 0.7 gives two and 0.2 gives one, which
  // makes the 4 eyeballs expected below.
  rules.reals = {0.2, 0.7, 0.2};
  const Inventory before = inventory();
  // Passing the eye only tells the helper which cell to step on; the skull lying there is taken in
  // the same pickup.
  pick_up(eye);
  EXPECT_TRUE(rules.reals.empty()) << "one draw for each eye";
  EXPECT_EQ(inventory().eyeballs - before.eyeballs, 4);
  EXPECT_EQ(inventory().skulls - before.skulls, 1);
  // The count falls by the number of drops and not by the number of entities or by what they
  // yielded: 7 less three eyes and one skull leaves 3.
  EXPECT_EQ(number_of_items_on_board(g()), 3);

  for (int i = 0; i < 10000; ++i) spawn_entrails(g(), 5, 5);
  int entities = 0;
  ecs::system_for_each_entity([&](const Entity&, PosRef&, ItemData&) { ++entities; },
                              g().sys.items_on_board);
  // The eye at (3, 5), the two tomes and a single entity for all the entrails.
  EXPECT_EQ(entities, 4);
  EXPECT_EQ(number_of_items_on_board(g()), 10003);
  const Inventory full = inventory();
  pick_up(get_item_at(g(), 5, 5));
  // Each drop makes its own draw of one or two, so 10000 is the least that the merged item can
  // give.
  EXPECT_GE(inventory().entrails - full.entrails, 10000);
  EXPECT_EQ(number_of_items_on_board(g()), 3);
}

TEST_F(ItemSpawners, ATomeOfAFullyFoundBookStillInvigorates) {
  g().shown_texts.clear();
  pick_up(spawn_tome_x(g(), 3, 3, 0));
  EXPECT_EQ(get_health_cap(player()), 13);
  // The cap rises by one as it does for a heart container, but the line about the maximum health
  // is not shown.
  EXPECT_EQ(g().shown_texts, Strings{"HE IS INVIGORATED."});
}

TEST_F(ItemSpawners, TomesReachTheBoardOnlyThroughEggs) {
  // No spawner of the schedule or of the drops makes a tome; an egg that holds one drops it.
  const Entity egg = spawn_egg_x(g(), 6, 6, ItemTag::tome);
  // The hook is called directly, so the drop is tested without having to kill the egg in combat.
  egg_death(g(), egg);
  const Entity tome = get_item_at(g(), 6, 6);
  ASSERT_TRUE(tome);
  EXPECT_EQ(ecs::entity_component(tome, c_item).tag, ItemTag::tome);
}

TEST_F(ItemSpawners, AHiddenItemShowsWhenItsDuremeStarts) {
  const DuremePtr d = spawn_item_dureme(g(), spawn_skull, 5, 5);
  const Entity item = get_item_at(g(), 5, 5);
  ASSERT_TRUE(item);
  // The item is on the board and can be found or taken at once; only its picture waits for the
  // animation.
  EXPECT_FALSE(ecs::entity_has_component_p(item, c_sprite));
  play(d);
  EXPECT_TRUE(shows(item, assets::morsin_in_game_items_skull_img));

  // Picked up before its dureme starts, it stays gone.
  const DuremePtr late = spawn_item_dureme(g(), spawn_skull, 5, 6);
  const Entity taken = get_item_at(g(), 5, 6);
  pick_up(taken);
  // The animation still holds on to the taken item, so on starting it must see that the item is
  // gone and leave it without a sprite.
  play(late);
  EXPECT_FALSE(ecs::entity_has_component_p(taken, c_sprite));

  const Entity dying = blocker(7, 7);
  // The callback takes its cell from the dying entity. Here the blocker still stands on (7, 7),
  // which does not keep the item from landing there.
  const DuremePtr dropped = spawn_item_death_callback(g(), spawn_entrails)(dying);
  ASSERT_TRUE(get_item_at(g(), 7, 7));
  play(dropped);
  EXPECT_TRUE(shows(get_item_at(g(), 7, 7), assets::morsin_in_game_items_entrails_img));
}

TEST_F(ItemSpawners, TextEntitiesByJustification) {
  struct Row {
    Justify justify;
    Alignment alignment;
  } rows[] = {{Justify::left, Alignment::left_aligned},
              {Justify::right, Alignment::right_aligned},
              {Justify::center, Alignment::center_aligned}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.alignment));
    TextOptions o;
    o.justify = r.justify;
    o.offset = 7;
    o.transform = null_transform_x;
    o.colour = core::Red;
    const Entity e = spawn_text(g(), 160, 240, "YOU DIED", o);
    const auto& s = std::get<AlignedText>(ecs::entity_component(e, c_sprite));
    EXPECT_EQ(s.alignment, r.alignment);
    EXPECT_EQ(s.text, "YOU DIED");
    EXPECT_EQ(s.colour, core::Red);
    // No font was set in the options, so this pins the default one.
    EXPECT_EQ(s.font, &assets::ascii_18_fnt);
    EXPECT_EQ(ecs::entity_component(e, c_offset), 7.0);
    EXPECT_EQ(ecs::entity_component(e, c_transform), Transform(null_transform_x));
  }
  TextOptions bad;
  // A value outside the enumeration, to reach the branch that rejects unknown justifications.
  bad.justify = static_cast<Justify>(9);
  // Written out as a try block because the text of the message is checked as well as the type of
  // the exception.
  try {
    spawn_text(g(), 0, 0, "X", bad);
    ADD_FAILURE() << "no failure";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Unknown justification for text entity.");
  }
}

// The monsters' death hooks decide what falls where they died.
TEST_F(ItemSpawners, DropTablesFollowTheirDraws) {
  using Hook = DuremePtr (*)(Game&, const Entity&);
  // The draws sit on both sides of each limit. An old skeleton drops a skull below 0.175 and
  // otherwise dust and chips below 0.13 on a second draw; a skeleton counts as old from age 31, a
  // brute from age 11. Where the first draw hits, the row lists one value because no second draw
  // is made.
  struct Row {
    const char* what;
    Entity (*spawn)(Game&, double, double);
    Hook hook;
    std::int64_t age;
    std::vector<double> draws;
    std::optional<ItemTag> drop;
  } rows[] = {
      {"old skeleton, first draw",
       [](Game& gg, double x, double y) { return spawn_skeleton_x(gg, x, y); },
       skeleton_death,
       31,
       {0.174},
       ItemTag::skull},
      {"old skeleton, second draw",
       [](Game& gg, double x, double y) { return spawn_skeleton_x(gg, x, y); },
       skeleton_death,
       31,
       {0.175, 0.129},
       ItemTag::dust_and_chips},
      {"old skeleton, nothing",
       [](Game& gg, double x, double y) { return spawn_skeleton_x(gg, x, y); },
       skeleton_death,
       31,
       {0.175, 0.13},
       std::nullopt},
      {"young skeleton",
       [](Game& gg, double x, double y) { return spawn_skeleton_x(gg, x, y); },
       skeleton_death,
       30,
       {0.05, 0.5},
       std::nullopt},
      {"young skeleton, skull",
       [](Game& gg, double x, double y) { return spawn_skeleton_x(gg, x, y); },
       skeleton_death,
       30,
       {0.049},
       ItemTag::skull},
      {"valkyrie", spawn_skeleton_valkyrie, skeleton_death, 40, {0.1}, ItemTag::skull},
      {"knight", spawn_undead_knight, skeleton_death, 0, {0.9, 0.1}, ItemTag::dust_and_chips},
      {"old brute", spawn_brute_x, brute_death, 11, {0.74}, ItemTag::entrails},
      {"old brute, eye", spawn_brute_x, brute_death, 11, {0.75, 0.79}, ItemTag::cloudy_eye},
      {"young brute", spawn_brute_x, brute_death, 10, {0.1, 0.8}, std::nullopt},
      {"young brute, entrails", spawn_brute_x, brute_death, 10, {0.09}, ItemTag::entrails},
      {"archer", spawn_skeleton_archer_x, skeleton_archer_death, 0, {}, ItemTag::skull},
      {"lithoxoos, skull", spawn_lithoxoos_x, lithoxoos_death, 0, {0.09}, ItemTag::skull},
      {"lithoxoos", spawn_lithoxoos_x, lithoxoos_death, 0, {0.1}, ItemTag::entrails},
      {"tongue amalgam", spawn_tongue_amalgam_x, tongue_amalgam_death, 0, {}, ItemTag::entrails},
      {"evil column",
       [](Game& gg, double x, double y) { return spawn_evil_column_x(gg, x, y); },
       evil_column_death,
       0,
       {0.29},
       ItemTag::dust_and_chips},
      {"evil column, nothing",
       [](Game& gg, double x, double y) { return spawn_evil_column_x(gg, x, y); },
       evil_column_death,
       0,
       {0.3},
       std::nullopt},
      {"dummy", spawn_dummy_x, dummy_death, 0, {}, ItemTag::cloudy_eye},
  };
  // Late enough that every age in the table gives a creation turn of zero or more: an age of 31
  // means created on turn 69.
  g().turn_counter = 100;
  double x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Entity e = r.spawn(g(), x, 3);
    set_meta_data(e, MetaKey::turn_created, double(100 - r.age));
    rules.reals.assign(r.draws.begin(), r.draws.end());
    r.hook(g(), e);
    // A value left over means the hook decided with fewer draws than the row describes.
    EXPECT_TRUE(rules.reals.empty());
    const Entity item = get_item_at(g(), x, 3);
    EXPECT_EQ(item ? std::optional(ecs::entity_component(item, c_item).tag) : std::nullopt, r.drop);
    rules.reals.clear();
    // The hooks are called on their own and need not clear the creature away, so each row gets its
    // own column. The 18 rows use up columns 0 to 17, the full width of the board; one more row
    // would start outside it.
    ++x;
    if (item) ecs::delete_(item);
  }
  for (ItemTag held : {ItemTag::skull, ItemTag::entrails, ItemTag::dust_and_chips,
                       ItemTag::cloudy_eye, ItemTag::tome, ItemTag::heart_container}) {
    SCOPED_TRACE(to_string(held));
    egg_death(g(), spawn_egg_x(g(), 5, 12, held));
    const Entity item = get_item_at(g(), 5, 12);
    ASSERT_TRUE(item);
    EXPECT_EQ(ecs::entity_component(item, c_item).tag, held);
    // All the eggs share one cell, so the drop has to go before the next egg is tried, or the
    // lookup could find the old item.
    ecs::delete_(item);
  }
  // An egg made without naming its content has nothing that can be dropped, and its death hook
  // fails loudly.
  EXPECT_THROW(egg_death(g(), spawn_egg_x(g(), 5, 13)), core::MatchFailure);
}

}  // namespace
}  // namespace game_testing

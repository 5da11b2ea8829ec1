/*
 * Runs a lamb or an egg through single acts on the small test board and reads the result from the
 * cells, the pictures and the shown texts. A lamb that acts on an item leaves the board, and an
 * egg holding that item's tag takes the cell. The egg ages by one with each act, first changing
 * its picture and then giving way to another monster. Random choices come from number streams that
 * a test fills before the act that draws from them.
 */
#include <gtest/gtest.h>

#include "assets/images.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/egg.h"
#include "game/monsters/lamb.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/spawners.h"
#include "game/spawning/items.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

class LambTest : public MonsterBoard {};

// The egg comes when the laying hop has ended, on the cell the lamb and the item have left: one
// thing holds the cell at any time (play checks every frame).
TEST_F(LambTest, OnAnItemItLaysAnEggThatHoldsTheItem) {
  Entity lamb = spawn_lamb_x(g(), 5, 5);
  Entity entrails = item(5, 5, ItemTag::entrails);
  // The act is decided here but not yet played, so the next check looks at the cell between the
  // decision and the end of the hop.
  DuremePtr d = monster_of(lamb)->act();
  EXPECT_EQ(living_thing_at(g(), 5, 5).entity, lamb) << "the lamb alone holds the cell";
  play(std::move(d));
  EXPECT_FALSE(ecs::entity_has_component_p(lamb, c_position));
  EXPECT_FALSE(ecs::entity_has_component_p(entrails, c_position));
  const Entity laid = living_thing_at(g(), 5, 5).entity;
  ASSERT_TRUE(laid);
  EXPECT_EQ(monster_of(laid)->kind(), "egg");
  EXPECT_TRUE(shows(laid, assets::morsin_egg_img));
  const auto held = get_meta_data(laid, MetaKey::holding);
  ASSERT_TRUE(held);
  EXPECT_EQ(std::get<ItemTag>(*held), ItemTag::entrails);
}

// On a cell where two items of a kind lie (one item that counts them), the lamb takes one.
TEST_F(LambTest, OnTwoItemsOfAKindItTakesOne) {
  Entity lamb = spawn_lamb_x(g(), 5, 5);
  const Entity two = spawn_entrails(g(), 5, 5);
  spawn_entrails(g(), 5, 5);
  act(lamb);
  EXPECT_EQ(monster_of(living_thing_at(g(), 5, 5).entity)->kind(), "egg");
  // The pile stays the same entity: taking one from it must neither delete nor replace it.
  EXPECT_EQ(get_item_at(g(), 5, 5), two);
  EXPECT_EQ(number_of_items_on_board(g()), 1);
}

TEST_F(LambTest, HeadsForTheNearestItem) {
  Entity lamb = spawn_lamb_x(g(), 5, 5);
  // Three cells away against four for the other skull, so this one is the target and the act moves
  // y from 5 to 6.
  item(5, 8, ItemTag::skull);
  item(9, 5, ItemTag::skull);
  EXPECT_TRUE(pos_eq(behaviour<Lamb>(lamb)->get_target_position(), make_pos_x(5, 8)));
  act(lamb);
  EXPECT_TRUE(pos_eq(cell(lamb), make_pos_x(5, 6)));
}

TEST_F(LambTest, OnItsWanderCellItMayPickANewOne) {
  Entity lamb = spawn_lamb_x(g(), 5, 5);
  auto l = behaviour<Lamb>(lamb);
  l->set_wander_to(make_pos_x(5, 5));
  rules.reals = {0.5, 0.05};  // kept when the target is read, renewed on arrival
  // The new wander cell's x, then its y.
  rules.integers = {3, 4};
  act(lamb);
  EXPECT_TRUE(pos_eq(l->get_wander_to(), make_pos_x(3, 4)));
  EXPECT_TRUE(pos_eq(cell(lamb), make_pos_x(5, 5)));
}

class EggTest : public MonsterBoard {};

TEST_F(EggTest, RestsThreeTurnsCracksOnTheFourthHatchesOnTheSeventh) {
  Entity egg = spawn_egg_x(g(), 5, 5, ItemTag::skull);
  cosmetic.integers = {1};
  for (int turn = 1; turn <= 6; ++turn) {
    SCOPED_TRACE(turn);
    act(egg);
    EXPECT_TRUE(pos_eq(cell(egg), make_pos_x(5, 5)));
    // Acts 1 to 3 show the whole egg and acts 4 to 6 the cracked one; the seventh, after the loop,
    // hatches it.
    EXPECT_TRUE(shows(egg, turn < 4 ? assets::morsin_egg_img : assets::morsin_egg_cracked_img));
  }
  act(egg);
  EXPECT_FALSE(ecs::entity_has_component_p(egg, c_position));
  const Occupant now = living_thing_at(g(), 5, 5);
  ASSERT_TRUE(now.is_entity());
  EXPECT_EQ(monster_of(now.entity)->kind(), "mari-lwyd");
  EXPECT_TRUE(shows(now.entity, assets::morsin_mari_lwyd_img));
  ASSERT_FALSE(g().shown_texts.empty());
  EXPECT_EQ(g().shown_texts.back(), "SKULL BUT NOT A SKULL");
}

TEST_F(EggTest, LaidOldItHatchesAtOnceAndPastSevenItNeverDoes) {
  Entity young = spawn_egg_x(g(), 5, 5, ItemTag::skull);
  // The next act raises the age from 6 to 7, the age at which an egg hatches.
  behaviour<Egg>(young)->set_ai_age(6);
  act(young);
  EXPECT_FALSE(ecs::entity_has_component_p(young, c_position));
  Entity old = spawn_egg_x(g(), 2, 2, ItemTag::skull);
  // The first act already makes the age 8, so the hatching age is stepped over; four acts count on
  // to 11, and the cracked picture does not come either.
  behaviour<Egg>(old)->set_ai_age(7);
  for (int i = 0; i < 4; ++i) act(old);
  EXPECT_TRUE(shows(old, assets::morsin_egg_img));
  EXPECT_EQ(behaviour<Egg>(old)->get_ai_age(), 11);
}

}  // namespace
}  // namespace game_testing

/*
 * Covers what the player meets on a cell: items that are picked up, health above its cap that
 * drains, and sticky things that wear off. Items carry a list of callbacks, and updating the
 * board's items runs the lists on the player's cell before those items go. Drain is tested first
 * as a plain calculation, then through the system that applies it and shows the loss as text.
 * Stickiness is a count on an entity at a position, lowered one step at a time until the entity is
 * gone.
 */
#include "game/board/items.h"

#include <gtest/gtest.h>

#include "game/board/board_fixture.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

class Items : public BoardTest {
 protected:
  Entity item(double x, double y, std::vector<PickupCallback> callbacks) {
    return ecs::entity(
        {with(c_position, x, y), with(c_item, ItemTag::skull, std::move(callbacks))});
  }
};

TEST_F(Items, EverythingOnThePlayersCellIsPickedUpInOrderThenDeleted) {
  g().the_player = living(4, 4, 10);
  std::vector<int> order;
  // Callbacks run in list order within an item, and item a, made first, comes before b, which
  // gives 1, 2, 3.
  Entity a = item(4, 4, {[&] { order.push_back(1); }, [&] { order.push_back(2); }});
  Entity b = item(4.0, 4.0, {[&] { order.push_back(3); }});
  Entity elsewhere = item(5, 4, {[&] { order.push_back(9); }});
  EXPECT_EQ(get_item_at(g(), 4, 4), a);
  EXPECT_EQ(number_of_items_on_board(g()), 3);
  update_items_on_board(g());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(ecs::entity_has_component_p(a, c_item));
  EXPECT_FALSE(ecs::entity_has_component_p(b, c_item));
  EXPECT_EQ(number_of_items_on_board(g()), 1);
  EXPECT_EQ(get_item_at(g(), 5, 4), elsewhere);
  // With both items gone, the lookup answers with an empty entity that tests false.
  EXPECT_FALSE(get_item_at(g(), 4, 4));
}

TEST_F(Items, PickupThatTakesItsItemApartIsSafe) {
  g().the_player = living(2, 2, 10);
  Entity self;
  int after = 0;
  // The first callback deletes the item whose list is being run, and the second must run all the
  // same. The lambda captures self by reference because it has no value until item() returns.
  self = item(2, 2, {[&] { ecs::delete_(self); }, [&] { ++after; }});
  update_items_on_board(g());
  EXPECT_EQ(after, 1);
}

TEST_F(Items, CountOfItemsSatisfyingAPredicate) {
  item(1, 1, {});
  ecs::entity(
      {with(c_position, 2.0, 1.0), with(c_item, ItemTag::tome, std::vector<PickupCallback>{})});
  EXPECT_EQ(number_of_items_on_board(g(), [](const Entity&, const PosRef&,
                                             const ItemData& d) { return d.tag == ItemTag::tome; }),
            1);
}

TEST(HealthCapDecrement, GrowsWithTheSquareOfTheExcess) {
  // The rows fit min(excess, ceil(excess^2 / 1000)), and 0 at or below the cap. An excess of 31
  // gives 0.961, so 1; 32 gives 1.024, so 2. An excess of 0.5 would round up to 1, but the loss
  // stops at the cap.
  struct Row {
    double health, cap, decrement;
  } rows[] = {{10, 10, 0}, {9, 10, 0},  {11, 10, 1},   {12, 10, 1},      {41, 10, 1},
              {42, 10, 2}, {50, 10, 2}, {110, 10, 10}, {1010, 10, 1000}, {10.5, 10, 0.5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.health << " over " << r.cap);
    EXPECT_EQ(game::calc_health_cap_decrement(r.health, r.cap), r.decrement);
  }
}

class HealthCap : public BoardTest {};

TEST_F(HealthCap, TurnPullsHealthDownAndShowsItInYellow) {
  Entity e = living(3, 3, 12);
  ecs::add_component(e, c_health_cap, 10.0);
  Entity at_cap = living(4, 3, 10);
  ecs::add_component(at_cap, c_health_cap, 10.0);
  Entity far = living(5, 3, 50);
  ecs::add_component(far, c_health_cap, 10.0);
  ecs::system_execute(g().sys.health_capped);
  EXPECT_EQ(get_health(e), 11.0);
  EXPECT_EQ(get_health(at_cap), 10.0);
  // 40 over the cap gives 1600 / 1000 = 1.6, rounded up to 2, so 50 falls to 48.
  EXPECT_EQ(get_health(far), 48.0);
  // The entity exactly at its cap loses nothing and shows no text, which leaves two texts for
  // three entities.
  EXPECT_EQ(g().shown_texts, (std::vector<std::string>{"-1", "-2"}));
  frame(16);
  std::vector<std::uint32_t> colours;
  for (const DrawCall& c : canvas.calls)
    if (c.kind == DrawCall::Kind::renderstring) colours.push_back(c.colour);
  // Without this check the colour loop would pass even if no text had been drawn.
  EXPECT_FALSE(colours.empty());
  for (std::uint32_t c : colours) EXPECT_EQ(c, core::Yellow);
}

TEST_F(HealthCap, HalfPointIsRoundedToEven) {
  Entity e = living(3, 3, 10.5);
  ecs::add_component(e, c_health_cap, 10.0);
  // The calculation alone gives 0.5 for this excess, as in the table above; the rounding happens
  // where the system applies it.
  ecs::system_execute(g().sys.health_capped);
  EXPECT_EQ(get_health(e), 10.5);  // 0.5 rounds to 0
  EXPECT_TRUE(g().shown_texts.empty());
}

class Stickiness : public BoardTest {};

TEST_F(Stickiness, CountGoesDownAndTheStickyThingGoes) {
  EXPECT_EQ(stickyness_at(g(), 3, 3), 0);
  // On a cell with nothing sticky the call changes nothing and says so by returning false.
  EXPECT_FALSE(decrease_stickyness_at(g(), 3, 3));
  Entity mucus = ecs::entity({with(c_sticky, 2), with(c_position, 3.0, 3.0)});
  EXPECT_EQ(sticky_thing_at(g(), 3, 3), mucus);
  EXPECT_EQ(stickyness_at(g(), 3, 3), 2);
  EXPECT_TRUE(decrease_stickyness_at(g(), 3, 3));
  EXPECT_EQ(stickyness_at(g(), 3, 3), 1);
  // Returns true for the last step too: the count goes from 1 to 0 and the thing is removed in the
  // same call.
  EXPECT_TRUE(decrease_stickyness_at(g(), 3, 3));
  EXPECT_EQ(stickyness_at(g(), 3, 3), 0);
  EXPECT_FALSE(sticky_thing_at(g(), 3, 3));
  EXPECT_FALSE(ecs::entity_has_component_p(mucus, c_sticky));
}

}  // namespace
}  // namespace game_testing

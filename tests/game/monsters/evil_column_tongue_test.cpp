/*
 * Checks how an evil column sights and charges the player, and how a tongue amalgam chooses
 * between spitting, walking, hopping and biting. Both carry state from turn to turn: the column
 * keeps the direction of its sighting for the next turn, the amalgam a spit cooldown and a random
 * target. The tests set or read that state around single turns, with the player at (9, 9) unless
 * moved. Table rows share a board, so each one removes its entities and restores what later rows
 * rely on.
 */
#include <gtest/gtest.h>

#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/evil_column.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/spawners.h"
#include "game/monsters/tongue_amalgam.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

class EvilColumnTest : public MonsterBoard {};

TEST_F(EvilColumnTest, ChargesNextTurnAlongTheLineWhereItSawThePlayer) {
  struct Row {
    const char* name;
    double bx, by;  // a creature on the line after the sighting, none when bx < 0
    double column_x, column_y, column_health;
    double creature_x, creature_y, creature_health;
  };
  // The column starts with 3 health, so the edge leaves it 2. In the second row it stops at (9,
  // 6), one short of where the creature stood, and the creature keeps 10 - 4 - 2 = 4.
  const Row rows[] = {
      // To the edge: the column takes a bash-1 blow.
      {"player gone, line empty", -1, -1, 9, 0, 2, 0, 0, 0},
      // Into a creature: bash 4, then it is flung to the edge and takes a bash-2 blow there.
      {"player gone, a creature on the line", 9, 5, 9, 6, 3, 9, 0, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity column = spawn_evil_column_x(g(), 9, 12);
    auto c = behaviour<EvilColumn>(column);
    act(column);
    ASSERT_EQ(c->get_state(), Direction::up);
    // The player steps off the line after the sighting; the charge still follows the stored
    // direction and leaves the player at 10.
    put(player(), 10, 9);
    // The creature is added only after the sighting, as one standing between the two would have
    // hidden the player.
    Entity other = r.bx >= 0 ? blocker(r.bx, r.by, 10) : nullptr;
    act(column);
    EXPECT_EQ(c->get_state(), std::nullopt);
    EXPECT_TRUE(pos_eq(cell(column), make_pos_x(r.column_x, r.column_y)));
    EXPECT_EQ(health(column), r.column_health);
    if (other) {
      EXPECT_TRUE(pos_eq(cell(other), make_pos_x(r.creature_x, r.creature_y)));
      EXPECT_EQ(health(other), r.creature_health);
    }
    EXPECT_EQ(health(player()), 10);
    ecs::delete_(column);
    ecs::delete_(other);
    put(player(), 9, 9);
  }
}

TEST_F(EvilColumnTest, CreatureOnTheLineHidesThePlayer) {
  Entity column = spawn_evil_column_x(g(), 9, 12);
  blocker(9, 10);
  act(column);
  EXPECT_EQ(behaviour<EvilColumn>(column)->get_state(), std::nullopt);
  // With no direction stored, the second turn has no charge to make, so the column stays where it
  // is.
  act(column);
  EXPECT_TRUE(pos_eq(cell(column), make_pos_x(9, 12)));
}

// Puts the body on the same cell as the living creature of the test before, so its state alone
// decides whether the player is seen. Zero health and the deletion mark are tried separately, as
// either one must be enough.
TEST_F(EvilColumnTest, BodyNoLongerAliveHidesNothing) {
  struct Row {
    const char* name;
    std::function<void(const Entity&)> kill;
  };
  const Row rows[] = {
      {"health 0", [](const Entity& e) { ecs::entity_component_set(e, c_health, 0.0); }},
      {"marked for deletion", [](const Entity& e) { mark_as_to_delete(e); }}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity column = spawn_evil_column_x(g(), 9, 12);
    Entity body = blocker(9, 10);
    r.kill(body);
    play(monster_of(column)->act());
    EXPECT_EQ(behaviour<EvilColumn>(column)->get_state(), Direction::up);
    ecs::delete_(column);
    ecs::delete_(body);
  }
}

TEST_F(EvilColumnTest, SightingOnEachLine) {
  // The direction points from the column to the player, and up means a smaller y: from (9, 14) the
  // player at (9, 9) is up. The distances run from 5 to 8 cells.
  const std::pair<Pos, Direction> rows[] = {{make_pos_x(9, 14), Direction::up},
                                            {make_pos_x(9, 2), Direction::down},
                                            {make_pos_x(16, 9), Direction::left},
                                            {make_pos_x(1, 9), Direction::right}};
  for (const auto& [at, seen] : rows) {
    SCOPED_TRACE(to_string(seen));
    Entity column = spawn_evil_column_x(g(), at.x, at.y);
    act(column);
    EXPECT_EQ(behaviour<EvilColumn>(column)->get_state(), seen);
    ecs::delete_(column);
  }
}

class TongueAmalgamTest : public MonsterBoard {};

TEST_F(TongueAmalgamTest, SpitsWhenRechargedAndThePlayerIsNearerThanFour) {
  struct Row {
    const char* name;
    int cooldown;
    double px, py;  // the player's cell; the amalgam stands at (5, 5)
    bool spit;
  };
  // Distance 4 is the first that is too far, and a cooldown of 1 blocks the spit even at distance
  // 2, because it is judged before this turn lowers it.
  const Row rows[] = {{"recharged, distance 3", 0, 8, 5, true},
                      {"recharged, diagonal sqrt(2)", 0, 6, 6, true},
                      {"recharged, distance 4", 0, 9, 5, false},
                      {"one step short, distance 2", 1, 5, 7, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity amalgam = spawn_tongue_amalgam_x(g(), 5, 5);
    auto t = behaviour<TongueAmalgam>(amalgam);
    t->set_spit_cooldown(r.cooldown);
    t->set_random_target(make_pos_x(5, 0));
    rules.integers = {0};  // walk towards the random target
    put(player(), r.px, r.py);
    // What the spit changes is in place at once; its animation is left to run for a second.
    const DuremePtr turn = monster_of(amalgam)->act();
    start_x(turn);
    run_for(1000.0);
    if (r.spit) {
      EXPECT_EQ(t->get_spit_cooldown(), 15);
      EXPECT_TRUE(pos_eq(cell(amalgam), make_pos_x(5, 5)));
      EXPECT_TRUE(sticky_thing_at(g(), r.px, r.py));
    } else {
      // A turn without a spit lowers the cooldown by one, even below zero: the third row goes from
      // 0 to -1. The amalgam walks one cell towards (5, 0) meanwhile.
      EXPECT_EQ(t->get_spit_cooldown(), r.cooldown - 1);
      EXPECT_TRUE(pos_eq(cell(amalgam), make_pos_x(5, 4)));
      EXPECT_FALSE(sticky_thing_at(g(), r.px, r.py));
    }
    ecs::delete_(amalgam);
    // The sticky thing outlives the amalgam, so it is removed separately before the next row.
    ecs::delete_(sticky_thing_at(g(), r.px, r.py));
  }
}

TEST_F(TongueAmalgamTest, OnItsRandomTargetItDrawsANewOneAndHops) {
  Entity amalgam = spawn_tongue_amalgam_x(g(), 5, 5);
  auto t = behaviour<TongueAmalgam>(amalgam);
  t->set_random_target(make_pos_x(5, 5));
  // The first number picks from the pile, the other two become x and y of the new target. The
  // amalgam does not set out for (7, 8) in the same turn.
  rules.integers = {2, 7, 8};  // the pile's third (a random point), then the new cell
  act(amalgam);
  EXPECT_TRUE(pos_eq(t->get_random_target(), make_pos_x(7, 8)));
  EXPECT_TRUE(pos_eq(cell(amalgam), make_pos_x(5, 5)));
  EXPECT_EQ(t->get_spit_cooldown(), 9);
}

// A new amalgam is not yet recharged, so being next to the player leads to a bite for 1 health and
// not to a spit.
TEST_F(TongueAmalgamTest, HeadingForThePlayerItBitesWhenNextToIt) {
  Entity amalgam = spawn_tongue_amalgam_x(g(), 8, 9);
  rules.integers = {4};  // the pile's last: towards the player
  act(amalgam);
  EXPECT_EQ(health(player()), 9);
}

}  // namespace
}  // namespace game_testing

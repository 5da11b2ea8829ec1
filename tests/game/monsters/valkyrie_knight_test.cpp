/*
 * Checks how a knight and a valkyrie behave as a pair around the player: the squares they head
 * for, the knight's charge, and what changes once the partner is gone. The tests spawn creatures
 * through the board fixture, ask for a target or let one creature act, then compare cells and
 * health. pair() has to run before v() or k(), because both look up the entities it stores.
 */
#include <gtest/gtest.h>

#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/skeleton_valkyrie.h"
#include "game/monsters/spawners.h"
#include "game/monsters/undead_knight.h"

namespace game_testing {
namespace {

using namespace game;

class PairTest : public MonsterBoard {
 protected:
  // Overwrites the stored handles without deleting the previous pair, so a test that loops has to
  // delete both creatures itself.
  void pair(double vx, double vy, double kx, double ky) {
    std::tie(valkyrie, knight) = spawn_undead_knight_valkyrie(g(), vx, vy, kx, ky);
  }
  std::shared_ptr<SkeletonValkyrie> v() { return behaviour<SkeletonValkyrie>(valkyrie); }
  std::shared_ptr<UndeadKnight> k() { return behaviour<UndeadKnight>(knight); }
  Entity valkyrie, knight;
};

// With the player on row 9 the valkyrie aims four rows off at 5 and the knight four rows the other
// way at 13. Rows 4 and 13 are the last where both offsets are used (0 and 8, 9 and 17). On rows 3
// and 14 the knight targets the player's own square and the valkyrie the square four rows towards
// the middle, 7 or 10.
TEST_F(PairTest, SquaresFlankThePlayerOnlyFromRowsFourToThirteen) {
  pair(0, 0, 17, 17);
  struct Row {
    double py, valkyrie_y, knight_y;
  };
  const Row rows[] = {{3, 7, 3}, {4, 0, 8}, {9, 5, 13}, {13, 9, 17}, {14, 10, 14}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.py);
    put(player(), 6, r.py);
    EXPECT_TRUE(pos_eq(v()->get_target_position(), make_pos_x(6, r.valkyrie_y)));
    EXPECT_TRUE(pos_eq(k()->get_target_position(), make_pos_x(6, r.knight_y)));
  }
}

TEST_F(PairTest, ChargeThrowsThePlayerAtTheValkyrieWhenTheLineIsClear) {
  struct Row {
    const char* name;
    double bx, by;  // a creature on the line, or none when bx < 0
    bool charge;
  };
  const Row rows[] = {{"clear line", -1, -1, true},
                      {"a creature between player and valkyrie", 9, 7, false},
                      {"a creature between knight and player", 9, 11, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    pair(9, 5, 9, 13);
    Entity other = r.bx >= 0 ? blocker(r.bx, r.by) : nullptr;
    act(knight);
    if (r.charge) {
      // The knight runs from row 13 to row 10, and the player flies from 9 to 6, right beside the
      // valkyrie on 5, losing 8 of 10 health.
      EXPECT_TRUE(pos_eq(cell(knight), make_pos_x(9, 10)));
      EXPECT_TRUE(pos_eq(cell(player()), make_pos_x(9, 6)));
      EXPECT_EQ(health(player()), 2);
    } else {
      EXPECT_TRUE(pos_eq(cell(knight), make_pos_x(9, 13)));
      EXPECT_TRUE(pos_eq(cell(player()), make_pos_x(9, 9)));
      EXPECT_EQ(health(player()), 10);
    }
    // The charge row moves and hurts the player, so the board and health are restored before the
    // next row.
    for (const Entity& e : {valkyrie, knight, other}) ecs::delete_(e);
    put(player(), 9, 9);
    ecs::entity_component_set(player(), c_health, 10.0);
  }
}

TEST_F(PairTest, ValkyrieOnItsSquareHops) {
  pair(9, 5, 9, 13);
  act(valkyrie);
  EXPECT_TRUE(pos_eq(cell(valkyrie), make_pos_x(9, 5)));
  EXPECT_EQ(health(player()), 10);
}

TEST_F(PairTest, PartnerWaitingInItsGateCountsAsPresent) {
  pair(9, 5, 9, 13);
  // A monster waiting in a gate has neither a board position nor health.
  ecs::remove_component(valkyrie, c_board_position);
  ecs::remove_component(valkyrie, c_health);
  // Neither lookup may depend on the removed components; the knight still aims for its flanking
  // row, 9 + 4 = 13.
  EXPECT_EQ(k()->get_partner(), v());
  EXPECT_EQ(v()->get_partner(), k());
  EXPECT_TRUE(pos_eq(k()->get_target_position(), make_pos_x(9, 13)));
}

TEST_F(PairTest, PartnerGoneDissolvesThePairOnBothSides) {
  struct Row {
    const char* name;
    std::function<void(const Entity&)> end;
  };
  const Row rows[] = {
      {"killed",
       [](const Entity& e) {
         ecs::entity_component_set(e, c_health, 0.0);
         ecs::add_component(e, t_to_delete);
       }},
      {"marked for deletion", [](const Entity& e) { ecs::add_component(e, t_to_delete); }},
      {"deleted", [](const Entity& e) { ecs::delete_(e); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    pair(9, 5, 9, 13);
    // Fetched before r.end, because v() goes through the entity, which one of the rows deletes.
    auto valkyrie_behaviour = v();
    r.end(valkyrie);
    EXPECT_EQ(k()->get_partner(), nullptr);
    EXPECT_EQ(valkyrie_behaviour->get_partner(), nullptr);
    // Without a partner the target is the player's own square, no longer row 13.
    EXPECT_TRUE(pos_eq(k()->get_target_position(), make_pos_x(9, 9)));
    ecs::delete_(valkyrie);
    ecs::delete_(knight);
  }
}

TEST_F(PairTest, PartnerFreedLeavesNoDanglingPartner) {
  pair(9, 5, 9, 13);
  ecs::delete_(valkyrie);
  // Drops the fixture's handle as well, so the knight can't rely on this test keeping the entity
  // alive. It then takes a single step, from 13 to 12.
  valkyrie.reset();
  EXPECT_EQ(k()->get_partner(), nullptr);
  act(knight);
  EXPECT_TRUE(pos_eq(cell(knight), make_pos_x(9, 12)));
}

TEST_F(PairTest, WithoutPartnerTheyStrikeWhatBlocksTheirWay) {
  // The blocker on column 8 stands between the knight on 7 and the player on 9, so the knight hits
  // it and stays put.
  Entity lone = spawn_undead_knight(g(), 7, 9);
  Entity other = blocker(8, 9);
  act(lone);
  EXPECT_EQ(health(other), 3);
  EXPECT_TRUE(pos_eq(cell(lone), make_pos_x(7, 9)));
}

}  // namespace
}  // namespace game_testing

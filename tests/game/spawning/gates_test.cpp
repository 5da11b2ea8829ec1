/*
 * Follows a monster through an edge gate: filling takes it off the board and stashes its health in
 * the gate, release passes count the gate down and then let the monster in, and the emptied gate
 * goes back among the empty ones. The tests drive this with put_monster_in_gate and gate release
 * passes, then read the shared spawning state, mainly empty_gates and full_gates. A pass changes
 * the board at once and hands back an animation, so drawn positions and sprites are checked after
 * that animation has been played.
 */
#include "game/spawning/gates.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "assets/images.h"
#include "core/match.h"
#include "game/board/columns.h"
#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/monsters/spawners.h"
#include "game/spawning/spawning_fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

class Gates : public SpawningTest {
 protected:
  // Dereferences the lookup without a check, so the entity passed in must be a gate that already
  // carries this key; gate_id has the same precondition.
  static double turns_left(const Entity& gate) {
    return *get_meta_number(gate, MetaKey::turns_left);
  }
  static double gate_id(const Entity& gate) { return *get_meta_number(gate, MetaKey::gate_id); }
  Entity gate_at(int x, int y) { return g().spawning.gates.at({x, y}); }
  // Asks for both components because filling a gate strips both the board position and the health
  // from the monster, and entering has to restore both.
  static bool on_board(const Entity& e) {
    return ecs::entity_has_component_p(e, c_board_position) &&
           ecs::entity_has_component_p(e, c_health);
  }
};

TEST_F(Gates, SeventyTwoGatesInCreationOrderAndFourWalls) {
  std::vector<Entity> gates;
  for (const auto& [xy, gate] : g().spawning.gates) gates.push_back(gate);
  ASSERT_EQ(gates.size(), 72u);
  // The gates map is ordered by position, so the entities are sorted by id to recover the order in
  // which they were made.
  std::sort(gates.begin(), gates.end(),
            [](const Entity& a, const Entity& b) { return a->id < b->id; });
  std::vector<Pos> expected;
  // Creation runs bottom, left, top, right with 18 gates a side and none on the corners. The other
  // tests name gates by this index: 40 is 36 + 4, the fifth gate of the top side at (4, 18), and
  // 20 is 18 + 2, the gate at (-1, 2).
  for (int i = 0; i < 18; ++i) expected.push_back({double(i), -1});
  for (int i = 0; i < 18; ++i) expected.push_back({-1, double(i)});
  for (int i = 0; i < 18; ++i) expected.push_back({double(i), 18});
  for (int i = 0; i < 18; ++i) expected.push_back({18, double(i)});
  for (std::size_t i = 0; i < gates.size(); ++i) {
    SCOPED_TRACE(i);
    const Pos p = get_position_copy(gates[i]);
    EXPECT_TRUE(pos_equal_p(p, expected[i])) << p.x << "," << p.y;
    EXPECT_EQ(g().spawning.gates.at({int(p.x), int(p.y)}), gates[i]);
    EXPECT_FALSE(ecs::entity_has_component_p(gates[i], c_sprite));  // closed gates are unseen
    EXPECT_EQ(ecs::entity_component(gates[i], c_offset), -19.0);
  }
  EXPECT_EQ(g().spawning.empty_gates.size, 72u);
  EXPECT_TRUE(g().spawning.full_gates.empty());

  struct Wall {
    Pos at;
    const assets::ImageDescriptor& img;
  };
  const Wall walls[] = {{{-1.125, 17}, assets::gates_left_monolithic_img},
                        {{0, -1.0625}, assets::gates_bottom_monolithic_img},
                        {{18, 17}, assets::gates_right_monolithic_img},
                        {{0, 18}, assets::gates_top_monolithic_img}};
  std::vector<Entity> found;
  ecs::system_for_each_entity(
      [&](const Entity& e, Sprite&, PosRef&) {
        // The offset of -199 is what singles out the four wall pictures among the drawn sprites;
        // an entity without an offset reads as 0 and is passed over.
        if (ecs::entity_component_or(e, c_offset, 0.0) == -199.0) found.push_back(e);
      },
      g().sys.drawn_sprites);
  ASSERT_EQ(found.size(), 4u);
  std::sort(found.begin(), found.end(),
            [](const Entity& a, const Entity& b) { return a->id < b->id; });
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(pos_equal_p(get_position_copy(found[i]), walls[i].at));
    EXPECT_TRUE(shows(found[i], walls[i].img));
  }
}

TEST_F(Gates, TheGateWithTheSmallestIdFillsFirst) {
  init_gates_filling_first({40, 3});  // (4, 18), then (3, -1)
  const double before = gate_id(gate_at(4, 18));
  EXPECT_EQ(put_monster_in_gate(g(), blocker(5, 5)), gate_at(4, 18));
  EXPECT_NE(gate_id(gate_at(4, 18)), before);  // a fresh id when filled
  EXPECT_EQ(put_monster_in_gate(g(), blocker(5, 6)), gate_at(3, -1));
  // The gate filled last stands at the front of full_gates, the reverse of the filling order.
  EXPECT_EQ(g().spawning.full_gates, (std::vector<Entity>{gate_at(3, -1), gate_at(4, 18)}));
}

TEST_F(Gates, PositionsAndSpritesBySide) {
  struct Row {
    double x, y;
    Pos cell;
    const assets::ImageDescriptor& open;
    const assets::ImageDescriptor& wall;
  } rows[] = {
      {-1, 0, {0, 0}, assets::gate_left_open_img, assets::gates_left_monolithic_img},
      {0, -1, {0, 0}, assets::gate_bottom_open_img, assets::gates_bottom_monolithic_img},
      {18, 5, {17, 5}, assets::gate_right_open_img, assets::gates_right_monolithic_img},
      {5, 18, {5, 17}, assets::gate_top_open_img, assets::gates_top_monolithic_img},
      {-1, 17, {0, 17}, assets::gate_left_open_img, assets::gates_left_monolithic_img},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    const Entity gate = gate_at(int(r.x), int(r.y));
    // The cell is one step inward from the gate: (18, 5) leads to (17, 5). A corner cell is served
    // by two gates, as the first two rows show, where (-1, 0) and (0, -1) both lead to (0, 0).
    EXPECT_TRUE(pos_equal_p(gate_to_board_position(gate), r.cell));
    EXPECT_TRUE(shows(gate_position_to_open_sprite(g(), r.x, r.y), r.open));
    EXPECT_TRUE(shows(monolithic_gate_position_to_sprite(g(), r.x, r.y), r.wall));
  }
  // Positions inside the 18 by 18 board belong to no side, so each lookup fails on them instead of
  // choosing a nearby side.
  EXPECT_THROW(gate_position_to_open_sprite(g(), 3, 3), core::MatchFailure);
  EXPECT_THROW(monolithic_gate_position_to_sprite(g(), 17, 17), core::MatchFailure);
  EXPECT_THROW(gate_to_board_position(blocker(3, 4)), core::MatchFailure);
}

TEST_F(Gates, AWaitingMonsterIsOffTheBoardAndDrawnAtItsGate) {
  const Entity m = spawn_skeleton_x(g(), 1, 1, {.health = 4});
  const Entity gate = put_monster_in_gate(g(), m);
  ASSERT_TRUE(gate);
  EXPECT_FALSE(ecs::entity_has_component_p(m, c_board_position));
  EXPECT_FALSE(ecs::entity_has_component_p(m, c_health));
  EXPECT_TRUE(living_thing_at(g(), 1, 1).none());
  EXPECT_TRUE(pos_equal_p(get_position_copy(m), get_position_copy(gate)));
  // The health component is gone while the monster waits, so its 4 points are kept on the gate.
  EXPECT_EQ(get_meta_number(gate, MetaKey::stashed_health), 4.0);
  EXPECT_EQ(turns_left(gate), 3.0);
  EXPECT_EQ(g().spawning.empty_gates.size, 71u);
  EXPECT_THROW(put_monster_in_gate(g(), m), std::invalid_argument);  // already waiting
  // Still 71, so the refused second call did not use up a gate before it threw.
  EXPECT_EQ(g().spawning.empty_gates.size, 71u);
}

TEST_F(Gates, HopsOnThreePassesAndEntersOnTheFourthWhenTheCellIsFree) {
  const Entity m = spawn_skeleton_x(g(), 1, 1);
  const Entity gate = put_monster_in_gate(g(), m);
  const Pos cell = gate_to_board_position(gate);
  const Pos at_gate = get_position_copy(gate);
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    const GateRelease r = gate_release_dureme(g());
    EXPECT_FALSE(r.dureme->ended);  // a hop
    play(r.dureme);
    EXPECT_FALSE(on_board(m));
    // The count starts at 3 and drops by one a pass, giving 2, 1 and 0. At 0 the next pass tries
    // to let the monster in.
    EXPECT_EQ(turns_left(gate), 2.0 - pass);
    EXPECT_TRUE(pos_equal_p(get_position_copy(m), at_gate));
  }
  // Something on the cell: the monster keeps waiting, hopping.
  const Entity in_the_way = blocker(cell.x, cell.y);
  // The countdown has already reached 0, so this is the first pass that could admit the monster;
  // the occupied cell keeps it and its gate in full_gates.
  release();
  EXPECT_FALSE(on_board(m));
  EXPECT_EQ(g().spawning.full_gates.size(), 1u);
  ecs::delete_(in_the_way);

  const double old_id = gate_id(gate);
  const GateRelease r = gate_release_dureme(g());
  EXPECT_TRUE(on_board(m));  // at once; only the walk waits for the animation
  EXPECT_TRUE(pos_equal_p(get_board_position_copy(m), cell));
  EXPECT_EQ(get_health(m), 2.0);
  EXPECT_TRUE(g().spawning.full_gates.empty());
  EXPECT_EQ(g().spawning.empty_gates.size, 72u);
  EXPECT_NE(gate_id(gate), old_id);
  EXPECT_EQ(get_meta_data(gate, MetaKey::monster)->index(), 0u);  // false
  // The board position was set by the pass itself; the drawn position reaches the cell once the
  // walk has played.
  play(r.dureme);
  EXPECT_TRUE(pos_equal_p(get_position_copy(m), cell));
  ASSERT_TRUE(ecs::entity_has_component_p(gate, c_sprite));
  EXPECT_EQ(std::get<Picture>(ecs::entity_component(gate, c_sprite)),
            std::get<Picture>(gate_position_to_open_sprite(g(), at_gate.x, at_gate.y)));
  run_for(2100.0);
  EXPECT_FALSE(ecs::entity_has_component_p(gate, c_sprite));  // closed again
}

TEST_F(Gates, RefillingAnOpenGateHidesItsPicture) {
  init_gates_filling_first({20});  // (-1, 2)
  const Entity gate = put_monster_in_gate(g(), blocker(5, 5));
  // Three passes hop and the fourth admits the monster, which leaves the gate with its open
  // picture.
  for (int pass = 0; pass < 4; ++pass) release();
  ASSERT_TRUE(ecs::entity_has_component_p(gate, c_sprite));
  rules.reals = {0.0};  // the emptied gate is the next to fill
  ASSERT_EQ(put_monster_in_gate(g(), blocker(5, 6)), gate);
  EXPECT_FALSE(ecs::entity_has_component_p(gate, c_sprite));
}

TEST_F(Gates, TheSeventyThirdMonsterStaysWhereItWasMade) {
  fill_gates();
  EXPECT_EQ(g().spawning.full_gates.size(), 72u);
  const Entity m = spawn_brute_x(g(), 4, 0);
  // With all 72 gates taken the call returns an empty entity, and it must do so before it removes
  // the board position or health, since the monster goes on living on its cell.
  EXPECT_FALSE(put_monster_in_gate(g(), m));
  EXPECT_TRUE(on_board(m));
  EXPECT_TRUE(pos_equal_p(get_board_position_copy(m), Pos{4, 0}));
  EXPECT_EQ(living_thing_at(g(), 4, 0).entity, m);
}

TEST_F(Gates, AColumnInFrontTakesTheGatesBlowUntilItIsGone) {
  init_gates_filling_first({5});  // (5, -1), in front of (5, 0)
  const Entity m = spawn_skeleton_x(g(), 1, 1);
  put_monster_in_gate(g(), m);
  for (int pass = 0; pass < 3; ++pass) release();
  const Entity column = spawn_column_x(g(), 5, 0, 6);
  release();
  // The column starts at 6 and one blow takes 4, leaving 2; the second blow finishes it. The pass
  // that destroys the column does not also admit the monster, so entry takes one pass more.
  EXPECT_EQ(get_health(column), 2.0);  // bash 4 against the column's slice defence
  EXPECT_FALSE(on_board(m));
  EXPECT_EQ(turns_left(g().spawning.full_gates.front()), 0.0);
  release();
  EXPECT_FALSE(alive_p(column));
  EXPECT_FALSE(on_board(m));
  release();
  EXPECT_TRUE(on_board(m));
  EXPECT_TRUE(pos_equal_p(get_board_position_copy(m), Pos{5, 0}));
}

TEST_F(Gates, NearReportsTheLastReleaseOfThePass) {
  struct Row {
    std::vector<int> order;  // gate creation indices, filled in this order
    bool near;
  } rows[] = {
      // The kept gates come back in reverse after every pass, so after three passes the gate
      // filled first is handled first.
      {{20, 10}, false},  // (10, -1) is handled last: its cell (10, 0) is far
      {{10, 20}, true},   // (-1, 2) is handled last: (0, 2) is 2 from the player
  };
  set_board_position_pair(player(), 2, 2);
  set_position_pair(player(), 2, 2);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.near);
    init_gates_filling_first(r.order);
    put_monster_in_gate(g(), blocker(5, 5));
    put_monster_in_gate(g(), blocker(5, 6));
    // The first three passes are hops for both gates, and a pass without an entry reports no
    // monster near.
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(release().near);
    // Take the order {20, 10}: after filling, full_gates is 10, 20. Three passes turn it into 20,
    // 10, then 10, 20, then 20, 10, so the fourth pass ends with gate 10 and its far cell decides
    // the result.
    EXPECT_EQ(release().near, r.near);
    // Both entered monsters are removed so that the next row finds the two cells free again.
    for (const Entity& e : {living_thing_at(g(), 0, 2).entity, living_thing_at(g(), 10, 0).entity})
      ecs::delete_(e);
  }
}

TEST_F(Gates, TheWalkInIsNotHeldBySlime) {
  init_gates_filling_first({18});  // (-1, 0), in front of (0, 0)
  const Entity m = blocker(5, 5);
  put_monster_in_gate(g(), m);
  spawn_mucus_x(g(), 0, 0);
  for (int pass = 0; pass < 4; ++pass) release();
  EXPECT_TRUE(pos_equal_p(get_position_copy(m), Pos{0, 0}));
  // The mucus is still on the cell after the walk, so the monster reached it in spite of the slime
  // and not because the slime had gone.
  EXPECT_EQ(stickyness_at(g(), 0, 0), 3);
}

TEST_F(Gates, ADeletedWaitingMonsterFreesItsGate) {
  const Entity m = blocker(5, 5);
  put_monster_in_gate(g(), m);
  ecs::delete_(m);
  // The pass is what notices the deletion: it moves the gate back to the empty ones without
  // admitting anybody.
  const GateRelease r = gate_release_dureme(g());
  EXPECT_TRUE(g().spawning.full_gates.empty());
  EXPECT_EQ(g().spawning.empty_gates.size, 72u);
  play(r.dureme);
  // Playing the animation must not give a position back to the deleted monster, which would bring
  // it half back into the game.
  EXPECT_FALSE(ecs::entity_has_component_p(m, c_position));
}

}  // namespace
}  // namespace game_testing

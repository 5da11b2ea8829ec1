/*
 * Checks what a lithoxoos does to columns: it heals one beside it, turns a fully healed one into
 * an evil column, and raises new ones where none exist. Several tests take the monster's act apart
 * from playing it, because the board changes when the act is decided while the pictures follow
 * with the animation. Others set or read the behaviour's state directly, to test planning without
 * walking the monster there first.
 */
#include "game/monsters/lithoxoos.h"

#include <gtest/gtest.h>

#include <cmath>

#include "assets/images.h"
#include "game/board/columns.h"
#include "game/board/occupancy.h"
#include "game/game.h"
#include "game/monsters/monster_board.h"
#include "game/monsters/spawners.h"

namespace game_testing {
namespace {

using namespace game;

class LithoxoosTest : public MonsterBoard {
 protected:
  // Moves the player away from the (9, 9) that the base class gives it; tests that need it
  // elsewhere move it again.
  LithoxoosTest() { put(player(), 15, 15); }
};

TEST_F(LithoxoosTest, HealsAColumnTwiceThenTurnsItIntoAnEvilColumn) {
  Entity lithoxoos = spawn_lithoxoos_x(g(), 5, 5);
  Entity stone = column(6, 5, 1);
  // The column starts at 1, so two acts bring it to 2 and 3; at 3 the next act converts it instead
  // of healing.
  for (double want : {2.0, 3.0}) {
    act(lithoxoos);
    EXPECT_EQ(health(stone), want);
  }
  DuremePtr d = monster_of(lithoxoos)->act();
  // The evil column holds the cell from now on; the old column is no longer a living thing.
  EXPECT_FALSE(ecs::entity_has_component_p(stone, c_health));
  const Occupant now = living_thing_at(g(), 6, 5);
  ASSERT_TRUE(now.is_entity());
  const Entity evil = now.entity;
  EXPECT_NE(evil, stone);
  EXPECT_EQ(monster_of(evil)->kind(), "evil-column");
  EXPECT_EQ(health(evil), 3);
  // The new monster already holds the cell and can be struck, but it has no picture until the
  // conversion has played.
  EXPECT_FALSE(ecs::entity_has_component_p(evil, c_sprite));
  play(std::move(d));
  EXPECT_FALSE(ecs::entity_has_component_p(stone, c_position));
  EXPECT_TRUE(shows(evil, assets::morsin_evilColumnNew_img));
  EXPECT_EQ(health(evil), 3);
  EXPECT_TRUE(pos_eq(cell(lithoxoos), make_pos_x(5, 5)));
}

TEST_F(LithoxoosTest, ConvertedCellIsTakenForMonstersActingLaterInTheTurn) {
  Entity lithoxoos = spawn_lithoxoos_x(g(), 5, 5);
  // Health 3 makes the very first act a conversion.
  column(6, 5, 3);
  // A skeleton one cell past the column, walled in so that its only way leads through it.
  Entity skeleton = spawn_skeleton_x(g(), 7, 5);
  blocker(8, 5);
  blocker(7, 4);
  blocker(7, 6);
  put(player(), 1, 5);
  // Both acts are decided before either is played, as in a turn, so the skeleton must already see
  // the evil column in the cell.
  DuremePtr conversion = monster_of(lithoxoos)->act();
  DuremePtr step = monster_of(skeleton)->act();
  EXPECT_TRUE(pos_eq(cell(skeleton), make_pos_x(7, 5)));
  const Entity evil = living_thing_at(g(), 6, 5).entity;
  EXPECT_EQ(health(evil), 2);  // struck by the desperate skeleton instead
  play(std::move(conversion));
  play(std::move(step));
}

TEST_F(LithoxoosTest, WithoutColumnsItRaisesARunWhereItArrives) {
  struct Row {
    double x, y;    // the lithoxoos's cell
    int direction;  // the rules stream's pick among up, down, left, right
    int extra;      // 3 + extra columns at most
    int columns;    // columns raised
  };
  // With 3 + 2 allowed, the first row fills x 6 to 10; from x 15 the same limit leaves room for 16
  // and 17 alone, and from x 17 for none.
  const Row rows[] = {{5, 1, 3, 2, 5}, {5, 4, 3, 0, 3}, {15, 7, 3, 2, 2}, {17, 10, 3, 1, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "at x " << r.x << ", " << 3 + r.extra << " at most");
    Entity lithoxoos = spawn_lithoxoos_x(g(), r.x, r.y);
    auto l = behaviour<Lithoxoos>(lithoxoos);
    // The goal is the cell it stands on, so this act counts as the arrival.
    l->set_state(GoingToCreate{make_pos_x(r.x, r.y)});
    rules.integers = {r.direction, r.extra};
    play(l->act());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(l->get_state()));
    EXPECT_TRUE(pos_eq(cell(lithoxoos), make_pos_x(r.x, r.y)));
    for (int i = 1; i <= r.columns; ++i) {
      const Occupant o = living_thing_at(g(), r.x + i, r.y);
      ASSERT_TRUE(o.is_entity()) << i;
      EXPECT_TRUE(ecs::entity_has_tag_p(o.entity, t_column));
      EXPECT_EQ(health(o.entity), 1);
    }
    // For the last two rows this asks about x 18, past the board's edge, where no entity may be
    // reported.
    EXPECT_FALSE(living_thing_at(g(), r.x + r.columns + 1, r.y).is_entity());
  }
}

TEST_F(LithoxoosTest, PlansForTheNearestColumnAndChoosesAnewWhenItDies) {
  Entity lithoxoos = spawn_lithoxoos_x(g(), 5, 5);
  Entity far = column(5, 12, 1);
  Entity near = column(8, 5, 1);
  auto l = behaviour<Lithoxoos>(lithoxoos);
  l->update_state();
  ASSERT_TRUE(std::holds_alternative<GoingToAnimate>(l->get_state()));
  EXPECT_EQ(std::get<GoingToAnimate>(l->get_state()).column, near);
  // The state still names the deleted column here, so the next update has to notice that and
  // choose again.
  ecs::delete_(near);
  l->update_state();
  EXPECT_EQ(std::get<GoingToAnimate>(l->get_state()).column, far);
  EXPECT_EQ(get_column_nearest(g(), make_pos_x(5, 5)), far);
}

TEST_F(LithoxoosTest, WithNothingToDoItHeadsForTheCellFurthestFromThePlayer) {
  put(player(), 0, 0);
  EXPECT_TRUE(pos_eq(*get_empty_position_furthest_from_player(g()), make_pos_x(17, 17)));
  blocker(17, 17);
  const Pos next = *get_empty_position_furthest_from_player(g());
  // With the corner taken, (16, 17) and (17, 16) are equally far, so the distance is compared and
  // not the cell.
  EXPECT_DOUBLE_EQ(pos_distance(next, make_pos_x(0, 0)), std::sqrt(17.0 * 17 + 16 * 16));
}

}  // namespace
}  // namespace game_testing

/*
 * Dashes are checked from the search for an obstacle up to the handlers that settle a collision.
 * get_thing_collided_with tells where a dash must stop and why, and dash_x uses a wall or entity
 * handler to deal with what was met. Cells, health and death hooks are settled when dash_x is
 * called, and playing the returned dureme then moves the drawn entity at the given speed. The
 * board's cells run from 0 to 17 both ways, and several cases use separate rows so that their
 * entities do not meet.
 */
#include "game/combat/dash.h"

#include <gtest/gtest.h>

#include "game/board/occupancy.h"
#include "game/combat/combat_fixture.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

class Dash : public CombatTest {};

TEST_F(Dash, CollisionSearch) {
  creature(9, 3, 1);   // two ahead of (7, 3) going right
  creature(8, 5, 1);   // one ahead of (7, 5)
  creature(10, 5, 1);  // two ahead of (7, 5): the nearer one wins
  creature(8, 8, 1);   // diagonal from (7, 7)
  creature(6, 9, 1);   // behind (7, 9) going right
  // Things that hold their cell though they are not alive: nothing may share it with them.
  Entity dead = creature(8, 11, 1);
  damage(dead, 1);
  Entity marked = creature(9, 13, 1);
  mark_as_to_delete(marked);
  // The cell the player's step is going to (while the move: hook runs) stops the way as the
  // board's edge does.
  Entity stepper = creature(2, 15, 1);
  // A named local, so it lives through the whole table; the last row needs it. A dash left from
  // (7, 15) stops at x = 6, beside the claimed cell 5, although the stepper itself still stands at
  // x = 2.
  const Arrival step(g(), Pos{5, 15}, stepper);
  // stop is the last cell the dash may enter, and thing is the cell of the entity met, left empty
  // for a wall. From (7, 3) towards a creature on (9, 3) the stop is (8, 3); with the obstacle
  // right beside it, the stop is the starting cell itself.
  struct Row {
    const char* name;
    Pos from;
    Direction d;
    double length;
    bool found;
    bool wall;
    Pos stop;
    std::optional<Pos> thing;
  } rows[] = {
      {"free dash", {9, 14}, Direction::right, 4, false, false, {}, {}},
      {"wall at 2", {16, 14}, Direction::right, 4, true, true, {17, 14}, {}},
      {"zero length at the edge", {17, 14}, Direction::right, 4, true, true, {17, 14}, {}},
      {"wall up", {4, 2}, Direction::up, 4, true, true, {4, 0}, {}},
      {"wall just out of reach", {4, 4}, Direction::up, 4, false, false, {}, {}},
      {"thing two ahead", {7, 3}, Direction::right, 4, true, false, {8, 3}, Pos{9, 3}},
      {"thing beyond length", {7, 3}, Direction::right, 1, false, false, {}, {}},
      {"nearer obstacle wins", {7, 5}, Direction::right, 19, true, false, {7, 5}, Pos{8, 5}},
      {"nearer from the other side",
       {12, 5},
       Direction::left,
       19,
       true,
       false,
       {11, 5},
       Pos{10, 5}},
      {"diagonal ignored", {7, 7}, Direction::right, 4, false, false, {}, {}},
      {"behind ignored", {7, 9}, Direction::right, 4, false, false, {}, {}},
      {"a thing at health 0 holds its cell",
       {7, 11},
       Direction::right,
       4,
       true,
       false,
       {7, 11},
       Pos{8, 11}},
      {"a thing marked for deletion holds its cell",
       {7, 13},
       Direction::right,
       4,
       true,
       false,
       {8, 13},
       Pos{9, 13}},
      {"the cell a step is going to", {7, 15}, Direction::left, 4, true, true, {6, 15}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto c = get_thing_collided_with(g(), r.from, r.d, r.length);
    // A fatal check, because the lines below read through c. Rows without a collision skip them,
    // and their stop value is not used.
    ASSERT_EQ(c.has_value(), r.found);
    if (!c) continue;
    EXPECT_EQ(c->wall(), r.wall);
    EXPECT_TRUE(pos_equal_p(c->stop, r.stop)) << c->stop.x << "," << c->stop.y;
    if (r.thing) {
      EXPECT_TRUE(pos_equal_p(cell(c->thing), *r.thing));
    }
  }
}

// A wall's position is the first cell outside the board, so it is -1 or 18 and never a cell
// something can stand on.
TEST_F(Dash, WallPositionsAndClearance) {
  EXPECT_TRUE(pos_equal_p(direction_to_wall_position(Direction::up, {3, 7}), {3, -1}));
  EXPECT_TRUE(pos_equal_p(direction_to_wall_position(Direction::down, {3, 7}), {3, 18}));
  EXPECT_TRUE(pos_equal_p(direction_to_wall_position(Direction::left, {3, 7}), {-1, 7}));
  EXPECT_TRUE(pos_equal_p(direction_to_wall_position(Direction::right, {3, 7}), {18, 7}));
  Entity at_edge = creature(17, 2, 1);
  Entity mid = creature(5, 2, 1);
  EXPECT_EQ(get_push_clearance(g(), at_edge, Direction::right), 0);
  // Clearance counts the free cells before the obstacle: from x = 5 these are 6 to 16, eleven in
  // all, since 17 is taken. Going left, 4 to 0 make five.
  EXPECT_EQ(get_push_clearance(g(), mid, Direction::right), 11);  // up to (16, 2)
  EXPECT_EQ(get_push_clearance(g(), mid, Direction::left), 5);
  EXPECT_EQ(get_push_clearance(g(), at_edge, Direction::left), 11);
}

// Four cells at 0.02 cells per ms take 200 ms; the upper bound allows two more frames.
TEST_F(Dash, FreeDashEndsLengthCellsOnAfterLengthOverSpeed) {
  Entity e = creature(9, 9, 3);
  DuremePtr d = dash_x(g(), e, Direction::right, 4, 0.02);
  EXPECT_TRUE(pos_equal_p(cell(e), {13, 9}));  // the cell changes at once
  const double took = play(d);
  EXPECT_GE(took, 200.0);
  EXPECT_LE(took, 220.0);
  EXPECT_TRUE(pos_equal_p(drawn(e), {13, 9}));
}

TEST_F(Dash, WallHandlers) {
  Entity e = creature(16, 5, 3);
  // With no handler named, the wall stops the dash after one cell and costs no health.
  DuremePtr d = dash_x(g(), e, Direction::right, 4, 0.02);
  EXPECT_TRUE(pos_equal_p(cell(e), {17, 5}));
  EXPECT_EQ(get_health(e), 3);
  play(d);

  Entity m = creature(16, 7, 3);
  on_death(m, "monster");
  DuremePtr hurt = dash_x(g(), m, Direction::right, 4, 0.02, dash_wall_collision_handler_damage);
  EXPECT_TRUE(pos_equal_p(cell(m), {17, 7}));
  EXPECT_EQ(get_health(m), 1);  // bash 2 against its own defence
  const double took = play(hurt);
  EXPECT_GE(took, 50.0 + 150.0 - 10.0);  // the move, then the blow (a frame may overlap)

  // A monster dies of the blow at once; the player's death is left to the turn.
  Entity weak = creature(16, 9, 2);
  on_death(weak, "weak");
  // The dureme is dropped unplayed, and the hook has still run by the next line.
  dash_x(g(), weak, Direction::right, 4, 0.02, dash_wall_collision_handler_damage);
  EXPECT_EQ(deaths, std::vector<std::string>{"weak"});
  Entity p = player(16, 11, 2);
  on_death(p, "player");
  dash_x(g(), p, Direction::right, 4, 0.02, dash_wall_collision_handler_damage);
  EXPECT_EQ(get_health(p), 0);
  EXPECT_EQ(deaths, std::vector<std::string>{"weak"});
}

// The distance is 0, so there is no travel time, and a wall without a damage handler adds no blow.
TEST_F(Dash, ZeroLengthAtTheEdgeTakesNoTime) {
  Entity e = creature(17, 5, 3);
  DuremePtr d = dash_x(g(), e, Direction::right, 4, 0.02);
  EXPECT_TRUE(pos_equal_p(cell(e), {17, 5}));
  EXPECT_LE(play(d), 20.0);
}

// The dash could go 4 cells, to x = 7, but meets the monster at 6, so the player runs 3 and takes
// the cell the monster is pushed out of. The blows do not use the entities' own attacks: the
// monster has none, yet the player still loses 1.
TEST_F(Dash, EntrailsPushesWithRoomBehind) {
  Entity p = player(3, 4, 5);
  Entity m = creature(6, 4, 3);
  DuremePtr d = dash_x(g(), p, Direction::right, 4, 0.02, dash_wall_collision_handler_damage,
                       dash_entity_collision_handler_entrails);
  EXPECT_TRUE(pos_equal_p(cell(p), {6, 4}));  // onto the monster's cell
  EXPECT_TRUE(pos_equal_p(cell(m), {7, 4}));  // pushed one on
  EXPECT_EQ(get_health(m), 2);                // both exchanged a bash-1 blow
  EXPECT_EQ(get_health(p), 4);
  const double took = play(d);
  // Three cells at 0.02 take 150 ms and the blows another 150; 10 ms are let off for a frame
  // shared between the two.
  EXPECT_GE(took, 3.0 / 0.02 + 150.0 - 10.0);  // the run, then the blows
  EXPECT_TRUE(pos_equal_p(drawn(p), {6, 4}));
  EXPECT_TRUE(pos_equal_p(drawn(m), {7, 4}));
}

// With no free cell behind the monster, the player stops one short of it, so the two never share a
// cell. The blows are exchanged all the same.
TEST_F(Dash, EntrailsStopsBeforeAThingThatCannotMove) {
  struct Row {
    const char* name;
    double y;
    double mx;
    bool column_behind;
  } rows[] = {
      {"column behind", 4, 6, true},
      {"edge behind", 8, 17, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity p = player(r.mx - 3, r.y, 5);
    Entity m = creature(r.mx, r.y, 3);
    if (r.column_behind) column(r.mx + 1, r.y);
    DuremePtr d = dash_x(g(), p, Direction::right, 4, 0.02, dash_wall_collision_handler_damage,
                         dash_entity_collision_handler_entrails);
    EXPECT_TRUE(pos_equal_p(cell(p), {r.mx - 1, r.y}));
    EXPECT_TRUE(pos_equal_p(cell(m), {r.mx, r.y}));
    EXPECT_EQ(get_health(m), 2);
    EXPECT_EQ(get_health(p), 4);
    play(d);
  }
}

// The player's blow falls first: health 1 - 1 = 0 kills the monster before it can answer. The
// player still ends on its cell, and nothing living turns up on the cell behind.
TEST_F(Dash, EntrailsBlowThatKills) {
  Entity p = player(3, 4, 5);
  Entity m = creature(6, 4, 1);
  on_death(m, "monster");
  dash_x(g(), p, Direction::right, 4, 0.02, dash_wall_collision_handler_damage,
         dash_entity_collision_handler_entrails);
  EXPECT_EQ(deaths, std::vector<std::string>{"monster"});
  EXPECT_EQ(get_health(p), 5);  // the dead monster strikes no blow back
  EXPECT_TRUE(pos_equal_p(cell(p), {6, 4}));
  EXPECT_TRUE(living_thing_at(g(), 7, 4).none());
}

TEST_F(Dash, AThingHeldFastIsNotPushedAndNeverSharesItsCell) {
  Entity p = player(3, 4, 5);
  Entity m = creature(6, 4, 3);
  // The sticky thing has a position but no health and no board position, so it is not an obstacle
  // itself; it only holds the monster. The cell behind is free, yet the result is the same as with
  // a column there.
  ecs::entity({with(c_position, 6.0, 4.0), with(c_sticky, 3)});
  dash_x(g(), p, Direction::right, 4, 0.02, dash_wall_collision_handler_damage,
         dash_entity_collision_handler_entrails);
  EXPECT_TRUE(pos_equal_p(cell(m), {6, 4}));
  EXPECT_TRUE(pos_equal_p(cell(p), {5, 4}));
  EXPECT_EQ(get_health(m), 2);
  EXPECT_EQ(get_health(p), 4);
}

}  // namespace
}  // namespace game_testing

// The monsters' part of a turn: who acts in which order, what waits for the player, and the
// deletion of the dead once the animations have played.
#include "game/monsters/monsters_turn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ecs/system.h"
#include "game/board/board_fixture.h"
#include "game/board/effects.h"
#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/monsters/monster.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

// A test monster: notes when it acts, then steps one cell towards its goal (x first) when that
// cell is free, as the real monsters decide; it may follow the player's action.
class Walker : public Monster {
 public:
  Walker(Game& g, const Entity& e, Pos goal, std::vector<std::string>& acted, std::string name,
         bool after_player)
      : g_(g),
        e_(e),
        goal_(goal),
        acted_(acted),
        name_(std::move(name)),
        after_player_(after_player) {}
  DuremePtr act() override {
    acted_.push_back(name_);
    const Entity e = e_.lock();
    const Pos here = get_board_position_copy(e);
    Pos next = here;
    if (goal_.x != here.x)
      next.x += goal_.x > here.x ? 1 : -1;
    else if (goal_.y != here.y)
      next.y += goal_.y > here.y ? 1 : -1;
    DuremePtr d = trivial_dureme(g_);
    if ((next.x != here.x || next.y != here.y) && living_thing_at_pos(g_, next).none())
      d = move_pos_x(g_, e, 100.0, next);
    if (after_player_) d->user_data.push_back(g_.the_player);
    return d;
  }
  std::string kind() const override { return "walker"; }

 private:
  Game& g_;
  std::weak_ptr<ecs::EntityRecord> e_;
  Pos goal_;
  std::vector<std::string>& acted_;
  std::string name_;
  bool after_player_;
};

class MonstersTurn : public BoardTest {
 protected:
  MonstersTurn() { g().the_player = living(9, 9, 10); }
  Entity walker(double x, double y, Pos goal, const std::string& name, bool first = false,
                bool after_player = false) {
    Entity e = living(x, y);
    if (first) set_meta_data(e, MetaKey::animates_first, true);
    ecs::add_component(
        e, c_monster, std::function<MonsterPtr(const Entity&)>([=, this](const Entity& self) {
          return std::make_shared<Walker>(g(), self, goal, acted, name, after_player);
        }));
    return e;
  }
  std::vector<std::string> acted;
};

TEST_F(MonstersTurn, FirstGroupFirstAndNewestFirstWithinAGroup) {
  walker(1, 1, {1, 1}, "A");
  walker(2, 1, {2, 1}, "B");
  walker(3, 1, {3, 1}, "C", true);
  walker(4, 1, {4, 1}, "D", true);
  Entity dead = walker(5, 1, {5, 1}, "dead");
  damage(dead, 10);
  start_x(update_monsters(g(), trivial_dureme(g())));
  EXPECT_EQ(acted, (std::vector<std::string>{"D", "C", "B", "A"}));
}

TEST_F(MonstersTurn, NoMonstersEndsAtOnce) {
  DuremePtr d = update_monsters(g(), make_dureme_x(g()));
  start_x(d);
  EXPECT_TRUE(d->ended);
}

TEST_F(MonstersTurn, NobodyActsOnceThePlayerIsDead) {
  walker(1, 1, {3, 1}, "A");
  damage(g().the_player, 10);
  start_x(update_monsters(g(), trivial_dureme(g())));
  EXPECT_TRUE(acted.empty());
}

TEST_F(MonstersTurn, ActionAfterThePlayersWaitsForItButTheTurnDoesNot) {
  Entity follower = walker(2, 2, {5, 2}, "F", false, true);
  Entity other = walker(2, 6, {5, 6}, "O");
  DuremePtr player = make_dureme_x(g());
  DuremePtr turn = in_parallel(g(), {player, update_monsters(g(), player)});
  start_x(turn);
  run_for(150);
  EXPECT_EQ(get_position_copy(other).x, 3.0);  // moved with the player
  EXPECT_EQ(get_position_copy(follower).x, 2.0);
  EXPECT_EQ(get_board_position_copy(follower).x, 3.0);  // decided already
  EXPECT_FALSE(turn->ended);
  end_x(player);
  EXPECT_TRUE(turn->ended);
  run_for(150);
  EXPECT_EQ(get_position_copy(follower).x, 3.0);
}

TEST_F(MonstersTurn, DoomedMonstersAreDeletedAfterTheAnimations) {
  Entity doomed = walker(1, 1, {1, 1}, "A");
  mark_as_to_delete(doomed);
  Entity kept = walker(3, 3, {3, 3}, "B");
  DuremePtr d = update_monsters(g(), trivial_dureme(g()));
  EXPECT_TRUE(ecs::entity_has_component_p(doomed, c_monster));
  start_x(d);
  EXPECT_TRUE(d->ended);
  EXPECT_FALSE(ecs::entity_has_component_p(doomed, c_monster));
  EXPECT_TRUE(ecs::entity_has_component_p(kept, c_monster));
}

// A killed thing leaves with its fall; a fall that nobody plays does not keep it on: the turn's
// deletion plays such a fall out at once some seconds after the kill, or deletes the body when
// the fall itself is gone.
TEST_F(MonstersTurn, KilledThingsGoWithTheirFallOrWithTheTurnsDeletion) {
  auto deletion = [&] { start_x(update_monsters(g(), trivial_dureme(g()))); };
  auto gone = [](const Entity& e) { return e->memberships == 0; };
  {
    SCOPED_TRACE("fall played");
    Entity body = living(3, 3);
    DuremePtr fall = die_effect_x(g(), body, 1.0, 35.0, 211.0);
    delete_when_fallen(g(), body, fall);
    start_x(fall);
    run_for(100);
    deletion();  // a fall under way is left to play
    EXPECT_FALSE(gone(body));
    EXPECT_GT(get_position_copy(body).y, 3.0);
    run_for(150);
    EXPECT_TRUE(fall->ended);
    EXPECT_TRUE(gone(body));
  }
  {
    SCOPED_TRACE("fall built and never started");
    Entity body = living(4, 4);
    DuremePtr fall = die_effect_x(g(), body, 1.0, 35.0, 211.0);
    delete_when_fallen(g(), body, fall);
    fall.reset();  // dropped: only its carriers hold it
    deletion();    // too early to tell
    EXPECT_FALSE(gone(body));
    run_for(unplayed_fall_ms);
    deletion();
    EXPECT_TRUE(gone(body));
    run_for(250);  // the fall's own carriers finish and go
    EXPECT_EQ(ecs::system_count_entities(g().sys.hopping), 0);
    EXPECT_EQ(never_started_dureme_count(g()), 0u);
  }
  {
    SCOPED_TRACE("fall freed without ending");
    Entity body = living(5, 5);
    delete_when_fallen(g(), body, make_dureme_x(g()));
    deletion();
    EXPECT_TRUE(gone(body));
  }
  EXPECT_TRUE(g().board.bodies.empty());
}

// Moves decided in one turn see the moves decided before them: however many things want the
// same cell, no two living things end the turn on one cell.
TEST_F(MonstersTurn, NeverTwoLivingThingsOnOneCell) {
  const Pos goal{9, 5};
  walker(9, 3, goal, "n1");
  walker(9, 4, goal, "n2", true);
  walker(8, 5, goal, "w");
  walker(10, 5, goal, "e", false, true);
  walker(9, 6, goal, "s");
  walker(9, 7, goal, "s2");  // steps into the cell s leaves, or waits
  walker(12, 5, goal, "e2");
  walker(11, 5, goal, "e3");
  for (int turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    DuremePtr player = trivial_dureme(g());
    DuremePtr d = in_parallel(g(), {player, update_monsters(g(), player)});
    std::set<std::pair<double, double>> cells;
    int living_things = 0;
    ecs::system_for_each_entity(
        [&](const Entity& e, PosRef& p, double&) {
          if (!alive_p(e)) return;
          ++living_things;
          cells.insert({p->x, p->y});
        },
        g().sys.living_on_board);
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(living_things));
    start_x(d);
    run_for(250);  // the first group's moves, then the others'
    EXPECT_TRUE(d->ended);
  }
  EXPECT_EQ(living_thing_at_pos(g(), goal).entity ? 1 : 0, 1);
  // The pictures arrived where the cells say.
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& p, double&) {
        EXPECT_EQ(get_position_copy(e).x, p->x);
        EXPECT_EQ(get_position_copy(e).y, p->y);
      },
      g().sys.living_on_board);
}

}  // namespace
}  // namespace game_testing

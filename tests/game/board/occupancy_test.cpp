#include "game/board/occupancy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ecs/system.h"
#include "game/board/board_fixture.h"
#include "game/board/effects.h"
#include "game/board/movement.h"
#include "game/monsters/monster.h"
#include "game/world/body.h"
#include "game/world/geometry.h"

namespace game_testing {
namespace {

using namespace game;

class Occupancy : public BoardTest {};

TEST_F(Occupancy, LivingThingAtAnswersOffBoardEmptyOrTheThing) {
  Entity a = living(4, 5);
  struct Row {
    double x, y;
    bool off, none;
  } rows[] = {{-1, 3, true, false}, {18, 0, true, false},  {0, 18, true, false},
              {0, 0, false, true},  {17, 17, false, true}, {4, 5, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    const Occupant o = living_thing_at(g(), r.x, r.y);
    EXPECT_EQ(o.out_of_bounds(), r.off);
    EXPECT_EQ(o.none(), r.none);
    if (!r.off && !r.none) {
      EXPECT_EQ(o.entity, a);
    }
  }
}

TEST_F(Occupancy, DeadOrDoomedThingsStandButAreNotAlive) {
  Entity dead = living(1, 1, 0);
  Entity doomed = living(2, 1, 3);
  mark_as_to_delete(doomed);
  Entity fine = living(3, 1, 0.5);
  EXPECT_EQ(living_thing_at(g(), 1, 1).entity, dead);
  EXPECT_EQ(living_thing_at(g(), 2, 1).entity, doomed);
  EXPECT_FALSE(alive_p(dead));
  EXPECT_FALSE(alive_p(doomed));
  EXPECT_TRUE(alive_p(fine));
  EXPECT_TRUE(dead_p(Entity()));
  EXPECT_FALSE(alive_p(board_sprite(5, 5)));  // no health
}

TEST_F(Occupancy, AdjacencyLeavesColumnsOut) {
  living(5, 4);
  living(6, 5);
  Entity column = living(4, 5);
  ecs::add_component(column, t_column);
  living(6, 6);  // diagonal
  living(5, 5);  // the cell itself
  const std::vector<Entity> next =
      ecs::system_filter_entities(living_adjacent_to_predicate(5, 5), g().sys.living_on_board);
  std::set<std::pair<double, double>> cells;
  for (const Entity& e : next) cells.insert({get_board_position(e)->x, get_board_position(e)->y});
  EXPECT_EQ(cells, (std::set<std::pair<double, double>>{{5, 4}, {6, 5}}));
}

TEST_F(Occupancy, BestLivingThingTakesTheFirstOfEqualScores) {
  Entity a = living(1, 1, 2);
  Entity b = living(2, 1, 5);
  Entity c = living(3, 1, 5);
  EXPECT_EQ(best_living_thing_satisfying(
                g(), [](const Entity&, const PosRef&, double h) { return std::optional(h); }),
            b);
  EXPECT_EQ(best_living_thing_satisfying(g(),
                                         [&](const Entity& e, const PosRef&, double) {
                                           return e == c ? std::optional(-5.0) : std::nullopt;
                                         }),
            c);
  EXPECT_FALSE(best_living_thing_satisfying(
      g(), [](const Entity&, const PosRef&, double) { return std::optional<double>(); }));
}

TEST_F(Occupancy, BoltPassesEmptyCellsAndThingsThatDoNotBlock) {
  living(3, 3);
  Entity wall = living(4, 3);
  ecs::add_component(wall, t_blocking);
  EXPECT_FALSE(position_allows_bolt_p(g(), Pos{18, 3}));
  EXPECT_TRUE(position_allows_bolt_p(g(), Pos{2, 3}));
  EXPECT_TRUE(position_allows_bolt_p(g(), Pos{3, 3}));
  EXPECT_FALSE(position_allows_bolt_p(g(), Pos{4, 3}));
}

TEST_F(Occupancy, FreeCellsLeaveOccupiedCellsOut) {
  living(0, 0);
  living(5, 5);
  living(17, 9);
  Entity away = living(3, 3);
  set_board_position_pair(away, 30.0, 3.0);  // standing off the board blocks nothing
  const std::vector<Pos> all = empty_positions_on_board(g());
  EXPECT_EQ(all.size(), 324u - 3u);
  const std::vector<Pos> edge = empty_edge_positions_on_board(g());
  EXPECT_EQ(edge.size(), 68u - 2u);
  for (const Pos& p : edge) EXPECT_TRUE(p.x == 0 || p.y == 0 || p.x == 17 || p.y == 17);
  auto has = [](const std::vector<Pos>& v, double x, double y) {
    return std::any_of(v.begin(), v.end(), [&](const Pos& p) { return p.x == x && p.y == y; });
  };
  EXPECT_FALSE(has(all, 5, 5));
  EXPECT_TRUE(has(all, 3, 3));
  EXPECT_FALSE(has(edge, 17, 9));
  const std::vector<Pos> near = empty_positions_on_board_sorted_by(
      g(),
      [](const Pos& a, const Pos& b) {
        return pos_distance(a, {9, 9}) < pos_distance(b, {9, 9});
      },
      [](const Pos& p) { return p.x < 3; });
  ASSERT_EQ(near.size(), 3u * 18u - 1u);
  EXPECT_EQ(near.front().x, 2.0);
  EXPECT_EQ(near.front().y, 9.0);
  EXPECT_EQ(near.back().x, 0.0);
}

TEST_F(Occupancy, ShuffledCellsFollowTheRulesStreamAndKeepTiesInGridOrder) {
  // Everything but three cells taken.
  std::vector<Pos> free_cells = {{4, 2}, {9, 9}, {1, 16}};
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x) {
      const bool keep_free = std::any_of(free_cells.begin(), free_cells.end(),
                                         [&](const Pos& p) { return p.x == x && p.y == y; });
      if (!keep_free) living(x, y);
    }
  rules.integers = {500, 100, 500};
  const std::vector<Pos> s = shuffled_empty_positions_on_board(g());
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].x, 9.0);
  EXPECT_EQ(s[1].x, 4.0);
  EXPECT_EQ(s[2].x, 1.0);
  rules.integers = {7, 3, 9};
  EXPECT_EQ(random_empty_position(g())->x, 9.0);
  living(4, 2);
  living(9, 9);
  living(1, 16);
  EXPECT_FALSE(random_empty_position(g()));
  EXPECT_FALSE(random_empty_edge_position(g()));
}

// ---- the monsters' turn -----------------------------------------------------------------------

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

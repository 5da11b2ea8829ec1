#include "game/flow/actions.h"

#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "game/board/dust_mark.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

class Actions : public FlowTest {
 protected:
  void place_mark(double x, double y) {
    g().board.dust_mark = ecs::entity({with(c_position, x, y), with(c_board_position, x, y)});
  }
  // Starts d and runs frames until it has ended; the game time that took.
  double play(const DuremePtr& d) {
    const double from = g().now_ms;
    start_x(d);
    while (!d->ended && g().now_ms - from < 10000.0) frame(10.0);
    return g().now_ms - from;
  }
};

// The bolt gains one health per hit beyond two and loses one per missing hit below two, and
// says so over the player.
TEST_F(Actions, BoltArithmetic) {
  struct Row {
    int hits;
    double health;
    std::vector<std::string> pops;
  };
  // clang-format off
  const Row rows[] = {
      {0, -2, {"pop -2 red"}}, {1, -1, {"pop -1 red"}}, {2, 0, {}},
      {3, 1, {"pop +1 skyblue"}}, {4, 2, {"pop +2 skyblue"}}, {5, 3, {"pop +3 skyblue"}},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hits);
    std::vector<Entity> targets;
    for (int i = 0; i < r.hits; ++i) targets.push_back(thing(10.0 + i, 9.0, 5.0));
    calls.clear();
    const double before = player_health();
    const std::int64_t turns = g().turn_counter;
    DuremePtr d = try_bolt(g(), Direction::right);
    ASSERT_TRUE(d);
    EXPECT_EQ(player_health() - before, r.health);
    EXPECT_EQ(calls_of("pop"), r.pops);
    EXPECT_EQ(calls_of("absorb").size(), static_cast<std::size_t>(r.hits));
    EXPECT_EQ(calls_of("attack_list"),
              std::vector<std::string>{"attack_list " + std::to_string(r.hits)});
    EXPECT_EQ(calls_of("bolt"), std::vector<std::string>{"bolt right: 6"});
    EXPECT_EQ(g().turn_counter, turns + 1);
    play(d);
    for (const Entity& t : targets) ecs::delete_(t);
    heal(g().the_player, 10 - player_health());
  }
}

TEST_F(Actions, BoltFromTheMarkReachesNineAndUsesTheMark) {
  place_mark(9, 9);
  for (int i = 0; i < 9; ++i) thing(8.0 - i, 9.0, 5.0);  // every cell up to the left edge
  DuremePtr d = try_bolt(g(), Direction::left);
  EXPECT_EQ(calls_of("bolt"), std::vector<std::string>{"bolt left: 9"});
  EXPECT_EQ(calls_of("hop").size(), 1u);  // the player hops
  EXPECT_EQ(player_health(), 10 + 9 - 2);
  EXPECT_TRUE(g().board.dust_mark);  // until the animation starts
  start_x(d);
  EXPECT_FALSE(g().board.dust_mark);
}

TEST_F(Actions, BoltStopsAtABlockingThing) {
  thing(10, 9);
  column(12, 9);
  thing(13, 9);
  try_bolt(g(), Direction::right);
  EXPECT_EQ(calls_of("attack_list"), std::vector<std::string>{"attack_list 1"});
  EXPECT_EQ(player_health(), 9);
}

TEST_F(Actions, ColumnRunFromTheMark) {
  struct Row {
    Direction d;
    double x, y;  // the player and the mark
    std::size_t columns;
    bool parallel;
  };
  // clang-format off
  const Row rows[] = {
      {Direction::left, 9, 9, 6, true},    // the run stops at six
      {Direction::right, 14, 9, 3, false},  // the edge stops it
      {Direction::down, 9, 16, 1, false},
      {Direction::up, 9, 0, 0, false},     // none: the turn still counts, the mark goes
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(to_string(r.d));
    set_board_position_pair(g().the_player, r.x, r.y);
    place_mark(r.x, r.y);
    calls.clear();
    const std::int64_t turns = g().turn_counter;
    DuremePtr d = try_place_column(g(), r.d);
    ASSERT_TRUE(d);
    EXPECT_EQ(calls_of("column").size(), r.columns);
    EXPECT_EQ(player_health(), 10.0);  // no cost from the mark
    EXPECT_EQ(g().turn_counter, turns + 1);
    const double ms = play(d);
    EXPECT_FALSE(g().board.dust_mark);
    // Together a run lasts one column's shake; one after another, one per column.
    const double expected = r.parallel ? 200.0 : 200.0 * static_cast<double>(r.columns);
    EXPECT_GE(ms, expected);
    EXPECT_LT(ms, expected + 60.0);
    reset_all_systems_x(g());
    g().the_player = ecs::entity({with(c_position, 9.0, 9.0), with(c_board_position, 9.0, 9.0),
                                  with(c_health, 10.0), with(t_player)});
  }
}

TEST_F(Actions, ColumnBesideThePlayerCostsOneHealth) {
  DuremePtr d = try_place_column(g(), Direction::down);
  ASSERT_TRUE(d);
  EXPECT_EQ(calls_of("column"), std::vector<std::string>{"column 9,10"});
  EXPECT_EQ(calls_of("pop"), std::vector<std::string>{"pop -1 red"});
  EXPECT_EQ(calls_of("shake "), std::vector<std::string>{"shake 200 0.500000"});
  EXPECT_EQ(player_health(), 9.0);
  calls.clear();
  EXPECT_FALSE(try_place_column(g(), Direction::down));  // now occupied
  set_board_position_pair(g().the_player, 0, 9);
  EXPECT_FALSE(try_place_column(g(), Direction::left));  // off the board
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(player_health(), 9.0);
}

TEST_F(Actions, DustMarkIsReplacedAndNeedsAFreeCell) {
  ASSERT_TRUE(try_place_dust(g(), Direction::up));
  Entity first = g().board.dust_mark;
  ASSERT_TRUE(try_place_dust(g(), Direction::down));
  EXPECT_EQ(get_board_position_copy(g().board.dust_mark).y, 10.0);
  EXPECT_FALSE(ecs::entity_has_component_p(first, c_board_position));  // the old one went
  thing(8, 9);
  EXPECT_FALSE(try_place_dust(g(), Direction::left));
  EXPECT_EQ(g().turn_counter, 2);
}

// The mark's holder takes a magic blow of 100 first; the player takes the cell only when the
// blow has removed the holder (a thing it kills leaves its cell at once), else it stays.
TEST_F(Actions, TeleportOntoAHeldMarkStrikesItsHolderFirst) {
  struct Row {
    const char* name;
    double health;
    bool marked;
    bool moves;
  };
  const Row rows[] = {
      {"a holder the blow kills", 1.0, false, true},
      {"a holder that outlives the blow", 500.0, false, false},
      {"a holder at health 0", 0.0, false, false},
      {"a holder marked for deletion", 1.0, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    // As the game's attack does: a living thing the blow brings to 0 dies and holds no cell.
    FlowServices& s = g().flow.services;
    s.attack_x = [hit = s.attack_x](Game& gg, const Entity& a, const Entity& t,
                                    const AttackOptions& o) {
      const bool living = get_health(t) > 0 && !to_delete_p(t);
      DuremePtr d = hit(gg, a, t, o);
      if (living && get_health(t) <= 0) ecs::remove_component(t, c_health);
      return d;
    };
    place_mark(4, 4);
    Entity m = thing(4, 4, r.health);
    if (r.marked) mark_as_to_delete(m);
    DuremePtr d = teleport_player_to_dust_mark(g());
    EXPECT_EQ(calls_of("attack"), std::vector<std::string>{"attack 4,4 magic 100"});
    EXPECT_EQ(calls_of("move"),
              r.moves ? std::vector<std::string>{"move_pos_regardless_of_stickyness_x 4,4"}
                      : std::vector<std::string>{});
    EXPECT_EQ(player_cell().x, r.moves ? 4.0 : 9.0);
    EXPECT_EQ(g().turn_counter, 1);
    play(d);
    EXPECT_FALSE(g().board.dust_mark) << "the mark is used up all the same";
  }
}

TEST_F(Actions, MoveAgainstTheEdgeTurnsTheSpriteOnly) {
  const Sprite right = Picture{16, 16, 1, 0, 0, 1, 1, 0.0, {}};
  ecs::add_component(g().the_player, c_facing, right, std::optional<Sprite>());
  ecs::add_component(g().the_player, c_sprite, right);
  set_board_position_pair(g().the_player, 0, 9);
  EXPECT_FALSE(try_move(g(), pos_left));
  EXPECT_LT(std::get<Picture>(ecs::entity_component(g().the_player, c_sprite)).w, 0);  // left
  EXPECT_EQ(g().turn_counter, 0);
  EXPECT_TRUE(calls.empty());
  const auto r = try_move(g(), pos_right);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, MoveKind::move);
  EXPECT_GT(std::get<Picture>(ecs::entity_component(g().the_player, c_sprite)).w, 0);
  EXPECT_EQ(g().turn_counter, 1);
}

TEST_F(Actions, DashChipAndCloudyEyeFromTheMark) {
  place_mark(9, 9);
  try_dash(g(), Direction::left);
  try_cloudy_eye(g(), Direction::up);
  try_chip(g(), std::vector<Direction>(std::begin(all_directions), std::end(all_directions)));
  EXPECT_EQ(calls_of("dash"), std::vector<std::string>{"dash left: 22 0.11"});
  EXPECT_EQ(calls_of("cloudy_eye"), std::vector<std::string>{"cloudy_eye up: explode"});
  EXPECT_EQ(calls_of("chip").size(), 4u);
  EXPECT_EQ(g().turn_counter, 3);
  clear_dust_mark(g());
  calls.clear();
  try_dash(g(), Direction::left);
  try_cloudy_eye(g(), Direction::up);
  EXPECT_EQ(calls, (std::vector<std::string>{"dash left: 4 0.02", "cloudy_eye up:"}));
}

TEST_F(Actions, HealAndEffectShowsTheAmount) {
  damage(g().the_player, 6);
  DuremePtr d = heal_and_effect(g(), 5);
  EXPECT_EQ(player_health(), 9.0);
  EXPECT_EQ(calls, (std::vector<std::string>{"pop 5 skyblue", "absorb 5"}));
  EXPECT_EQ(g().turn_counter, 0);
  play(d);
  EXPECT_TRUE(d->ended);
}

}  // namespace
}  // namespace game_testing

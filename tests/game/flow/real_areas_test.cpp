// The flow on the real board, combat and monsters: keys through the queue, the chord table,
// the actions and the world's answer, with only the spawn schedule, the gates, the columns'
// look and the HUD stood in for.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/events.h"
#include "game/board/health_markers.h"
#include "game/board/occupancy.h"
#include "game/combat/projectiles.h"
#include "game/flow/end_game.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/monsters/spawners.h"
#include "game/support/fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

// Fixture that plays keys through the real turn code: the constructor replaces the services named
// below with small lambdas, and the tests read the results from the board, the health and the
// recorded texts.
class RealAreas : public GameTest {
 protected:
  RealAreas() {
    Game& gm = g();
    FlowServices& s = gm.flow.services;
    s.execute_spawn_scheme = [](Game&, std::int64_t) {};
    // False reports no gate near the player, so the turn need not play its parts one after
    // another.
    s.gate_release_dureme = [](Game& gg) { return GateRelease{false, trivial_dureme(gg)}; };
    s.cue_cardinal_hints = [](Game& gg, double, double) { gg.screens.waiting_cancel = true; };
    s.kill_cardinal_hints = [](Game& gg) { gg.screens.waiting_cancel = false; };
    s.cancel_button_to_wait_button = [](Game&) {};
    s.spawn_text = [this](Game&, double, double, const std::string& text, const TextOptions&) {
      texts.push_back(text);
      return ecs::entity({with(c_position, 0.0, 0.0)});
    };
    // The t_column tag must stay: MoveColumnAndBolt recognises the placed column by it.
    s.spawn_column_x = [](Game&, double x, double y, double health) {
      return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                          with(c_health, health), with(c_defense, CombatData{}),
                          with(t_column), with(t_blocking)});
    };
    s.spawn_kill_screen_button = [](Game&) { return ecs::entity({with(c_position, 0.0, 0.0)}); };
    init_pool(gm);
    init_health_markers(gm);
    gm.the_player = spawn_player_x(gm, 9, 9);
  }
  // One frame takes the key, then frames run until the turn stops holding input back. A key that
  // only starts a chord, such as 'c', returns after that first frame. The limit of 500 keeps a
  // turn that never ends from hanging the test.
  void key(int k) {
    queue_input_event(g(), core::EVENT_KEYPRESS, k, 0);
    frame();
    for (int i = 0; i < 500 && g().flow.buffering_input; ++i) frame();
  }
  bool shown(const std::string& text) const {
    const auto& t = game->shown_texts;
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  double health() { return get_health(g().the_player); }
  std::vector<std::string> texts;  // the kill screen's
};

TEST_F(RealAreas, MoveColumnAndBolt) {
  key(core::EVENT_KEYRIGHT);
  EXPECT_EQ(get_board_position_copy(g().the_player).x, 10.0);
  EXPECT_EQ(get_position_copy(g().the_player).x, 10.0);  // the step has been shown
  key('c');
  key(core::EVENT_KEYUP);
  // The column cost one health, 10 to 9, and stands at (10, 8) because up lowers y.
  EXPECT_EQ(health(), 9.0);
  EXPECT_TRUE(shown("-1"));
  EXPECT_TRUE(ecs::entity_has_tag_p(living_thing_at(g(), 10, 8).entity, t_column));

  // Three in line to the right: the bolt gains one.
  std::vector<Entity> line;
  for (double x : {12.0, 13.0, 14.0}) line.push_back(spawn_skeleton_x(g(), x, 9));
  key('z');
  key(core::EVENT_KEYRIGHT);
  // A bolt that hits nothing loses two health; with three skeletons hit the balance is +1, so 9
  // becomes 10.
  EXPECT_EQ(health(), 10.0);
  EXPECT_TRUE(shown("+1"));
  // The step, the column and the bolt count; the 'c' and 'z' presses alone do not.
  EXPECT_EQ(g().turn_counter, 3);
  EXPECT_FALSE(g().flow.buffering_input);
}

TEST_F(RealAreas, ColumnAtTheLastHealthEndsTheGame) {
  // Leaves 1 of 10 health, exactly what the column costs, so placing it kills the player.
  damage(g().the_player, 9);
  key('c');
  key(core::EVENT_KEYDOWN);
  // The kill screen opens some time after the turn's animation, so more frames may be needed once
  // key() returns.
  for (int i = 0; i < 100 && g().top_level_state != TopLevelState::kill_screen; ++i) frame();
  ASSERT_EQ(g().top_level_state, TopLevelState::kill_screen);
  // The fatal turn itself is counted, hence 1 and not 0.
  EXPECT_EQ(stored_last(g()), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "YOU DIED AFTER 1 TURNS."), 10);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "(BEST: 1)"), 10);
}

}  // namespace
}  // namespace game_testing

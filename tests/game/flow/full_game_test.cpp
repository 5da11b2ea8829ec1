// The play loop in a whole headless game (the real board, combat, monsters, spawning, HUD and
// effects, nothing stood in for): every action of the chord table through the input queue,
// the debug commands, a tap on a HUD control, and a death through the kill screen to the next
// game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/events.h"
#include "ecs/registry.h"
#include "ecs/system.h"
#include "game/board/buttons.h"
#include "game/board/dust_mark.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/flow/end_game.h"
#include "game/headless.h"
#include "game/monsters/monster.h"
#include "game/monsters/spawners.h"
#include "game/support/fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/store.h"
#include "support/temp_dir.h"

namespace game_testing {
namespace {

using namespace game;

constexpr int up = core::EVENT_KEYUP, down = core::EVENT_KEYDOWN, left = core::EVENT_KEYLEFT,
              right = core::EVENT_KEYRIGHT, escape = core::EVENT_KEYESCAPE;

class FullGame : public ::testing::Test {
 public:  // the rows' checks take the fixture as an argument
  FullGame() { restart(); }

  // A new game past the tutorial, its starting columns taken away: the player alone at (9, 9)
  // with health 10 and the starting items.
  void restart() {
    target.reset();
    h.reset();
    db_set((dir.path() / "db-tutorial").string(), core::Value::symbol("stage"),
           core::Value::keyword("done"));
    h = std::make_unique<HeadlessGame>(20261217, dir.path().string());
    clear_board_but_the_player(g());
    g().shown_texts.clear();
  }
  Game& g() { return h->game(); }
  void keys(const std::vector<int>& ks) {
    for (int k : ks) {
      h->key(k);
      h->settle();
    }
  }
  Pos cell() { return get_board_position_copy(g().the_player); }
  bool at(double x, double y) { return cell().x == x && cell().y == y; }
  double health() { return get_health(g().the_player); }
  bool shown(const std::string& text) {
    const auto& t = g().shown_texts;
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  bool column_at(double x, double y) {
    const Occupant o = living_thing_at(g(), x, y);
    return o.entity && ecs::entity_has_tag_p(o.entity, t_column);
  }
  std::vector<std::string> monster_kinds() {
    // Waiting in a gate, a monster has no board position: the monsters' system does not hold it.
    std::vector<std::string> kinds;
    for (const Entity& e : ecs::live_entities())
      if (ecs::entity_has_component_p(e, c_monster))
        kinds.push_back(ecs::entity_component(e, c_monster)->kind());
    std::sort(kinds.begin(), kinds.end());
    return kinds;
  }

  testing_support::TempDir dir;
  std::unique_ptr<HeadlessGame> h;
  Entity target;  // a monster a row aims at, and its health before the keys
  double target_health = 0.0;
};

TEST_F(FullGame, EveryActionThroughTheQueue) {
  struct Row {
    const char* name;
    std::function<void(FullGame&)> setup;
    std::vector<int> keys;
    std::function<void(FullGame&)> check;
  };
  // Hit means hurt or killed.
  const auto hit = [](const Entity& e, double before) {
    return !alive_p(e) || get_health(e) < before;
  };
  const Row rows[] = {
      {"pass",
       {},
       {' '},
       [](FullGame& f) {
         EXPECT_EQ(f.g().turn_counter, 1);
         EXPECT_TRUE(f.at(9, 9));
       }},
      {"move",
       {},
       {right},
       [](FullGame& f) {
         EXPECT_EQ(f.g().turn_counter, 1);
         EXPECT_TRUE(f.at(10, 9));
         EXPECT_EQ(get_position_copy(f.g().the_player).x, 10.0);  // the step was shown
       }},
      {"bump",
       [](FullGame& f) { f.target = spawn_skeleton_x(f.g(), 10, 9); },
       {right},
       [&](FullGame& f) {
         EXPECT_EQ(f.g().turn_counter, 1);
         EXPECT_TRUE(f.at(9, 9));
         EXPECT_TRUE(hit(f.target, f.target_health));
       }},
      {"column",
       {},
       {'c', up},
       [](FullGame& f) {
         EXPECT_TRUE(f.column_at(9, 8));
         EXPECT_EQ(f.health(), 9.0);
         EXPECT_TRUE(f.shown("-1"));
       }},
      {"bolt that hits nothing",
       {},
       {'z', left},
       [](FullGame& f) {
         EXPECT_EQ(f.health(), 8.0);
         EXPECT_TRUE(f.shown("-2"));
         EXPECT_EQ(f.g().turn_counter, 1);
       }},
      {"bolt through three",
       [](FullGame& f) {
         damage(f.g().the_player, 3);
         for (double x : {3.0, 4.0, 5.0}) spawn_skeleton_x(f.g(), x, 9);
       },
       {'z', left},
       [](FullGame& f) {
         EXPECT_EQ(f.health(), 8.0);
         EXPECT_TRUE(f.shown("+1"));
       }},
      {"skull",
       [](FullGame& f) {
         incr_skulls(f.g().the_player);
         damage(f.g().the_player, 7);
       },
       {'1'},
       [](FullGame& f) {
         EXPECT_EQ(f.health(), 8.0);
         EXPECT_EQ(get_skulls(f.g().the_player), 0);
         EXPECT_TRUE(f.shown("5"));
       }},
      {"dust mark, then a teleport onto it",
       {},
       {'2', right, left, '2'},
       [](FullGame& f) {
         EXPECT_TRUE(f.at(10, 9));
         EXPECT_EQ(get_dust(f.g().the_player), 9);
         EXPECT_FALSE(f.g().board.dust_mark);
         EXPECT_EQ(f.g().turn_counter, 3);
       }},
      {"dust mark, then a heal on it",
       [](FullGame& f) { damage(f.g().the_player, 5); },
       {'2', right, right, '2'},
       [](FullGame& f) {
         EXPECT_EQ(f.health(), 7.0);
         EXPECT_EQ(get_dust(f.g().the_player), 9);
         EXPECT_EQ(f.g().turn_counter, 2);  // the heal takes no count
         EXPECT_TRUE(f.shown("2"));
       }},
      {"chip",
       {},
       {'3', left},
       [](FullGame& f) {
         EXPECT_EQ(get_chips(f.g().the_player), 4);
         EXPECT_EQ(f.g().turn_counter, 1);
       }},
      {"cloudy eye",
       {},
       {'5', down},
       [](FullGame& f) {
         EXPECT_EQ(get_eyeballs(f.g().the_player), 1);
         EXPECT_EQ(f.g().turn_counter, 1);
       }},
      {"dash",
       {},
       {'4', up},
       [](FullGame& f) {
         EXPECT_EQ(get_entrails(f.g().the_player), 0);
         EXPECT_EQ(f.cell().x, 9.0);
         EXPECT_LT(f.cell().y, 9.0);
         EXPECT_EQ(f.g().turn_counter, 1);
       }},
      {"column run from the mark",
       {},
       {'2', right, right, 'c', up},
       [](FullGame& f) {
         for (double y = 3; y <= 8; ++y) EXPECT_TRUE(f.column_at(10, y)) << y;
         EXPECT_FALSE(f.column_at(10, 2));
         EXPECT_EQ(f.health(), 10.0);
         EXPECT_FALSE(f.g().board.dust_mark);
       }},
      {"bolt from the mark reaches nine",
       {},
       {'2', right, right},
       [&](FullGame& f) {
         const Entity far = spawn_skeleton_x(f.g(), 10, 1);  // eight cells up
         const double before = get_health(far);
         f.keys({'z', up});
         EXPECT_TRUE(hit(far, before));
         EXPECT_FALSE(f.g().board.dust_mark);
       }},
      {"cancel",
       {},
       {'z', escape},
       [](FullGame& f) {
         EXPECT_EQ(f.g().turn_counter, 0);
         EXPECT_TRUE(f.g().chord.empty());
         EXPECT_FALSE(f.g().screens.waiting_cancel);
         EXPECT_FALSE(f.g().screens.cardinal_hints);
       }},
      {"help",
       {},
       {'?'},
       [](FullGame& f) {
         EXPECT_TRUE(f.shown("ARROW KEYS TO MOVE/POINT"));
         EXPECT_EQ(f.g().turn_counter, 0);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    if (r.setup) r.setup(*this);
    if (target) target_health = get_health(target);
    keys(r.keys);
    EXPECT_TRUE(h->idle());
    EXPECT_TRUE(player_alive_p(g()));
    r.check(*this);
  }
}

// However a thing is killed, its body jumps and falls off the board, and once the turn has
// played out it has left the game: the entity deleted, and nothing of the animation left behind
// (no hop or shake still waiting, no animation built and never started).
TEST_F(FullGame, KilledThingsFallAndLeaveTheGame) {
  struct Row {
    const char* name;
    std::function<void(FullGame&)> setup;  // sets target, the thing to be killed
    std::vector<int> keys;
  };
  const SkeletonOptions weak{.health = 1};
  const Row rows[] = {
      {"bolt", [&](FullGame& f) { f.target = spawn_skeleton_x(f.g(), 12, 9, weak); }, {'z', right}},
      {"two struck by one bolt",
       [&](FullGame& f) {
         spawn_skeleton_x(f.g(), 13, 9, weak);
         f.target = spawn_skeleton_x(f.g(), 11, 9, weak);
       },
       {'z', right}},
      {"step", [&](FullGame& f) { f.target = spawn_skeleton_x(f.g(), 10, 9, weak); }, {right}},
      {"dash", [&](FullGame& f) { f.target = spawn_skeleton_x(f.g(), 11, 9, weak); }, {'4', right}},
      {"chip against the wall",
       [&](FullGame& f) { f.target = spawn_skeleton_x(f.g(), 17, 9, weak); },
       {'3', right}},
      {"a bloat's burst",
       [&](FullGame& f) {
         heal(f.g().the_player, 40);  // the burst strikes the player too
         f.target = spawn_skeleton_x(f.g(), 11, 9, weak);
         spawn_bloat_x(f.g(), 10, 9);  // the newer acts first: it bursts beside the player
       },
       {' '}},
      {"another monster's blow",
       [&](FullGame& f) {
         f.target = spawn_skeleton_x(f.g(), 9, 7, weak);
         spawn_brute_x(f.g(), 9, 6);  // acts first, and the skeleton stands in its way
       },
       {' '}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    r.setup(*this);
    const double start_y = get_position_copy(target).y;
    keys(std::vector<int>(r.keys.begin(), r.keys.end() - 1));
    h->key(r.keys.back());
    double lowest = start_y;  // the lowest point (greatest y) the body was drawn at
    for (int i = 0; i < 600 && (i == 0 || !h->idle()); ++i) {
      h->frame();
      if (ecs::entity_has_component_p(target, c_position))
        lowest = std::max(lowest, get_position_copy(target).y);
    }
    ASSERT_TRUE(h->idle());
    EXPECT_TRUE(player_alive_p(g()));
    EXPECT_GT(lowest, start_y + 10.0);  // it fell off the board (35 cells down)
    EXPECT_FALSE(ecs::entity_has_component_p(target, c_position));
    EXPECT_EQ(target->memberships, 0);  // deleted: in no system, not drawn
    // The pop-up numbers fly on for a while after the turn; then nothing may be left running.
    for (int i = 0; i < 150; ++i) h->frame();
    EXPECT_EQ(ecs::system_count_entities(g().sys.hopping), 0);
    EXPECT_EQ(ecs::system_count_entities(g().sys.shaking), 0);
    EXPECT_EQ(never_started_dureme_count(g()), 0u);
  }
}

// The player's own body stays where it fell until the kill screen clears the board.
TEST_F(FullGame, KilledByAMonsterThePlayerGetsTheKillScreen) {
  damage(g().the_player, 9);
  spawn_skeleton_x(g(), 10, 9);
  h->key(' ');
  const Entity player = g().the_player;
  bool kept = true;
  for (int i = 0; i < 200 && g().top_level_state != TopLevelState::kill_screen; ++i) {
    h->frame();
    if (g().top_level_state != TopLevelState::kill_screen)
      kept = kept && ecs::entity_has_component_p(player, c_position);
  }
  ASSERT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(shown("YOU DIED AFTER 1 TURNS."));
  EXPECT_TRUE(shown("(BEST: 1)"));
}

TEST_F(FullGame, DebugCommandsSpawnAndSwitch) {
  struct Row {
    int key;
    const char* text;                // "" for none
    std::vector<std::string> kinds;  // any one of them
  };
  const Row rows[] = {
      {'1', "Gonna spawn a skeleton", {"skeleton"}},
      {'2', "Gonna spawn a brute", {"brute"}},
      {'3', "Gonna spawn an archer", {"skeleton-archer"}},
      {'4', "Gonna spawn an knight/valkyrie", {"skeleton-valkyrie", "undead-knight"}},
      {'5', "Gonna spawn an knight alone", {"undead-knight"}},
      {'6', "Gonna spawn a valkyrie alone", {"skeleton-valkyrie"}},
      {'7', "Gonna spawn a tongue amalgam", {"tongue-amalgam"}},
      {'8', "Gonna spawn a lithoxoos", {"lithoxoos"}},
      {'9', "Gonna spawn an evil column", {"evil-column"}},
      {'0', "", {"spectral-mage"}},
      {'b', "Gonna spawn a bloat", {"bloat"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(1, static_cast<char>(r.key)));
    restart();
    const std::vector<std::string> before = monster_kinds();
    keys({'t', r.key});
    EXPECT_TRUE(shown("Spawn/Toggle what?"));
    if (*r.text) {
      EXPECT_TRUE(shown(r.text));
    }
    EXPECT_EQ(g().shown_texts.size(), *r.text ? 2u : 1u);
    const std::vector<std::string> after = monster_kinds();
    std::vector<std::string> kinds;  // the new ones
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(kinds));
    ASSERT_FALSE(kinds.empty());
    for (const std::string& k : kinds)
      EXPECT_NE(std::find(r.kinds.begin(), r.kinds.end(), k), r.kinds.end()) << k;
    EXPECT_EQ(g().turn_counter, 0);
    EXPECT_TRUE(g().chord.empty());
  }

  restart();
  keys({'t', '-', 't', '-', 't', '+'});
  EXPECT_EQ(g().turn_counter, -10);
  keys({'t', 'i'});
  EXPECT_TRUE(g().invincible_mode);
  EXPECT_TRUE(shown("Enabling invincible mode."));
  keys({'t', 'i'});
  EXPECT_FALSE(g().invincible_mode);
  keys({'t', 'l', 't', 'l', 't', 'd'});
  EXPECT_FALSE(g().lore_writing_mode);
  EXPECT_TRUE(shown("Enabling lore-writing mode."));
  EXPECT_TRUE(shown("Disabling lore-writing mode."));
  EXPECT_TRUE(shown("Dropping lore database."));
}

TEST_F(FullGame, ATapOnAHudControlCuesItsAction) {
  const Entity button = g().screens.bolt_button;
  ASSERT_TRUE(button);
  Pos at;
  ecs::entity_component(button, c_transform)(*ecs::entity_component(button, c_position), at);
  const auto [x, y, w, hgt] = get_c_sprite_rectangle(at, ecs::entity_component(button, c_sprite));
  h->tap(static_cast<int>(x + w / 2), static_cast<int>(y + hgt / 2));
  h->settle();
  EXPECT_EQ(g().chord, std::vector<ChordSymbol>{ChordSymbol::bolt});
  EXPECT_TRUE(g().screens.waiting_cancel);
  // A swipe to the left completes it.
  h->swipe(400, 300, 300, 300);
  h->settle();
  EXPECT_TRUE(g().chord.empty());
  EXPECT_EQ(g().turn_counter, 1);
  EXPECT_EQ(health(), 8.0);
}

TEST_F(FullGame, DeathKillScreenAndTheNextGame) {
  damage(g().the_player, 9);
  keys({'c'});
  h->key(up);  // the column's cost is the last health; no settling: it would wait out the
               // kill screen's first 300 ms
  for (int i = 0; i < 100 && g().top_level_state != TopLevelState::kill_screen; ++i) h->frame();
  ASSERT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_EQ(stored_last(g()), 1);
  EXPECT_EQ(stored_best(g()), 1);
  EXPECT_TRUE(shown("YOU DIED AFTER 1 TURNS."));
  EXPECT_TRUE(shown("(BEST: 1)"));

  // The first 300 ms of the kill screen refuse input; a later key starts a new game 300 ms on.
  h->key(' ');
  for (int i = 0; i < 25; ++i) h->frame();  // 400 ms
  EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
  h->key(' ');
  for (int i = 0; i < 25; ++i) h->frame();
  EXPECT_EQ(g().top_level_state, TopLevelState::gameplay);
  EXPECT_TRUE(g().flow.accepting_input);
  EXPECT_EQ(g().turn_counter, 0);
  EXPECT_TRUE(player_alive_p(g()));
  EXPECT_EQ(health(), 10.0);
  keys({right});
  EXPECT_EQ(g().turn_counter, 1);
}

}  // namespace
}  // namespace game_testing

// The aiming prompt does what it shows.  Every action that waits for a direction (column, bolt,
// dust, chip, entrails, cloudy eye, and the column run and the long dash from the dust mark),
// against everything that can come between its key and the direction: the lore viewer, the
// control hints, the sound button, the tutorial's cards, debug commands, keys that mean
// nothing, other buttons, swipes, a window that loses its focus for a while.  After each pair
// the prompt (hint arrows, marks, CANCEL, the space bar meaning cancel) shows whole or not at
// all, no arrow or mark lives that no state holds, and the next arrow aims the action exactly
// when the prompt shows (and steps otherwise).  Headless games on the real areas.
#include "game/support/prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/events.h"
#include "game/board/dust_mark.h"
#include "game/board/occupancy.h"
#include "game/combat/highlights.h"
#include "game/headless.h"
#include "game/screens/tutorial.h"
#include "game/support/fixture.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"
#include "support/temp_dir.h"

namespace game_testing {
namespace {

using namespace game;
using C = ChordSymbol;

constexpr int up = core::EVENT_KEYUP, right = core::EVENT_KEYRIGHT, escape = core::EVENT_KEYESCAPE;

// Taps in screen units (y upward): the middles of the HUD's controls.
struct At {
  int x, y;
};
constexpr At cancel_button{160, 95}, bolt_button{256, 95}, skull_button{32, 31},
    dust_button{96, 31}, lore_button{12, 468}, lore_button_open{308, 12}, sound_button{308, 468};
// A point on the tutorial's card (over the top rows of the board) where no control lies.
constexpr At on_the_card{60, 420};

// A headless game whose board holds nothing living but the player (at (9, 9)).
class Aiming {
 public:
  explicit Aiming(std::uint64_t seed) : h(seed, dir.path().string(), 32.0) {
    h.settle();
    clear_board_but_the_player(g());
  }
  Game& g() { return h.game(); }
  // One input, then frames until the game takes input again and its movements have ended
  // (the hint arrows' flight, the viewer's slide, a card's slide).
  void key(int k) {
    h.key(k);
    rest();
  }
  void tap(At p) {
    h.tap(p.x, p.y);
    rest();
  }
  void swipe(At a, At b) {
    h.swipe(a.x, a.y, b.x, b.y);
    rest();
  }
  void rest(double ms = 500.0) {
    h.settle();
    const double until = g().now_ms + ms;
    while (g().now_ms < until) h.frame();
  }
  Pos player_cell() { return get_board_position_copy(g().the_player); }

  testing_support::TempDir dir;
  HeadlessGame h;
};

// What the game holds before the next arrow, to tell afterwards what the arrow did; to is the
// cell the arrow points at.
struct Before {
  Pos cell, to;
  Inventory items;
  double health;
  std::optional<C> awaited;
};

bool column_at(Game& g, double x, double y) {
  bool found = false;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& at, double& health) {
        found = found || (column_p(e) && health > 0 && at->x == x && at->y == y);
      },
      g.sys.living_on_board);
  return found;
}

// The arrow aimed the action that waited: its own mark on the game.
bool aimed(Aiming& a, const Before& b) {
  Game& g = a.g();
  const Inventory now = *get_inventory(g.the_player);
  const Pos cell = a.player_cell();
  const bool stayed = cell.x == b.cell.x && cell.y == b.cell.y;
  if (!b.awaited) return false;
  switch (*b.awaited) {
    case C::column:
      return stayed && column_at(g, b.to.x, b.to.y);
    case C::bolt:  // nothing to hit: two health lost
      return stayed && get_health(g.the_player) == b.health - 2.0;
    case C::dust: {
      const Entity& m = g.board.dust_mark;
      if (!stayed || !m) return false;
      const Pos at = get_board_position_copy(m);
      return at.x == b.to.x && at.y == b.to.y;
    }
    case C::chip:
      return now.chips == b.items.chips - 1;
    case C::entrails:
      return now.entrails == b.items.entrails - 1;
    case C::cloudy_eye:
      return now.eyeballs == b.items.eyeballs - 1;
    default:
      return false;
  }
}

// The arrow was a step: the player one cell on, nothing spent, nothing built.
bool stepped(Aiming& a, const Before& b) {
  Game& g = a.g();
  const Inventory now = *get_inventory(g.the_player);
  const Pos cell = a.player_cell();
  return cell.x == b.to.x && cell.y == b.to.y && now.chips == b.items.chips &&
         now.entrails == b.items.entrails && now.eyeballs == b.items.eyeballs &&
         now.dust == b.items.dust && !column_at(g, b.to.x, b.to.y);
}

// The first of up, down, left and right whose cell is on the board and free: its arrow key and
// the cell (no key when none is).
std::pair<int, Pos> free_neighbour(Game& g, const Pos& p) {
  const std::pair<int, Pos> around[] = {{up, {p.x, p.y - 1}},
                                        {core::EVENT_KEYDOWN, {p.x, p.y + 1}},
                                        {core::EVENT_KEYLEFT, {p.x - 1, p.y}},
                                        {right, {p.x + 1, p.y}}};
  for (const auto& [k, q] : around)
    if (position_on_board_p(q) && living_thing_at(g, q.x, q.y).none()) return {k, q};
  return {0, p};
}

struct Action {
  const char* name;
  std::vector<int> before;  // keys before the cue (onto the dust mark)
  int cue;
};

struct Between {
  const char* name;
  std::function<void(Aiming&)> setup;  // before the cue
  std::function<void(Aiming&)> act;    // between the cue and the next arrow
  bool prompt_after;                   // the prompt still shows, and the next arrow aims
};

// Puts the dust mark under the player, or at (x, y).
void mark_at(Game& g, double x, double y) {
  clear_dust_mark(g);
  g.board.dust_mark = spawn_dust_circle_x(g, x, y);
}

TEST(AimingPrompt, EveryActionAgainstEverythingThatComesBetweenItsKeyAndTheDirection) {
  const std::vector<Action> actions = {
      {"column", {}, 'c'},
      {"bolt", {}, 'z'},
      {"dust", {}, '2'},
      {"chip", {}, '3'},
      {"entrails", {}, '4'},
      {"cloudy eye", {}, '5'},
      // A dust mark placed above the player, then a step onto it.
      {"column run from the dust mark", {'2', up, up}, 'c'},
      {"long dash from the dust mark", {'2', up, up}, '4'},
  };
  const auto open_and_close_viewer = [](Aiming& a, const std::vector<int>& keys) {
    a.tap(lore_button);
    ASSERT_EQ(a.g().top_level_state, TopLevelState::lore_reading);
    for (int k : keys) a.key(k);
    a.tap(lore_button_open);
    ASSERT_EQ(a.g().top_level_state, TopLevelState::gameplay);
  };
  const std::vector<Between> rows = {
      {"nothing", {}, {}, true},
      {"the lore viewer opened and closed",
       {},
       [&](Aiming& a) { open_and_close_viewer(a, {}); },
       true},
      {"the lore viewer opened, a page turned with an arrow, closed",
       {},
       [&](Aiming& a) {
         open_and_close_viewer(a, {right});
         EXPECT_EQ(a.g().screens.lore_data.fragments[0].page_index, 1) << "the page turned";
       },
       true},
      {"escape, space and c in the lore viewer",
       {},
       [&](Aiming& a) {
         open_and_close_viewer(a, {escape, ' ', 'c'});
       },
       true},
      {"the control hints (?)", {}, [](Aiming& a) { a.key('?'); }, true},
      {"the sound button",
       {},
       [](Aiming& a) {
         const SoundState before = a.g().sound.sound_state;
         a.tap(sound_button);
         EXPECT_NE(a.g().sound.sound_state, before) << "the sound setting changed";
       },
       true},
      {"a tap on the tutorial card",
       {},
       [](Aiming& a) {
         ASSERT_TRUE(a.g().screens.tutorial.card) << "a card shows";
         a.tap(on_the_card);
       },
       true},
      {"a tutorial card due meanwhile",
       // The bolt's card (the fourth) is followed by the fifth after 5 s in sight; the prompt
       // has taken the fourth away, so the fifth waits.
       [](Aiming& a) {
         for (int k : {up, int{'c'}, core::EVENT_KEYLEFT, int{'z'}, right}) a.key(k);
         ASSERT_EQ(get_tutorial_stage(a.g()), TutorialStage::bolt_notes);
       },
       [](Aiming& a) {
         a.rest(5500.0);
         EXPECT_EQ(get_tutorial_stage(a.g()), TutorialStage::bolt_notes) << "the fifth card waits";
       },
       true},
      {"the window losing its focus for 10 s and regaining it",
       {},
       [](Aiming& a) {
         // No frame while the window is away; the clock runs on.
         dynamic_cast<FrameClock&>(a.g().clock).ms += 10000.0;
         a.rest();
       },
       true},
      {"a debug command (t, +)",
       {},
       [](Aiming& a) {
         const std::int64_t turn = a.g().turn_counter;
         a.key('t');
         a.key('+');
         EXPECT_EQ(a.g().turn_counter, turn + 10) << "the command ran";
       },
       true},
      {"the debug prefix (t), then the arrow", {}, [](Aiming& a) { a.key('t'); }, true},
      {"a key that means nothing here (6)", {}, [](Aiming& a) { a.key('6'); }, true},
      {"p", {}, [](Aiming& a) { a.key('p'); }, true},
      {"the skull button (5 health, a turn)", [](Aiming& a) { incr_skulls(a.g().the_player); },
       [](Aiming& a) {
         const std::int64_t turn = a.g().turn_counter;
         a.tap(skull_button);
         EXPECT_EQ(a.g().turn_counter, turn + 1) << "a turn passed";
       },
       true},
      {"the dust button with a mark elsewhere (a teleport, a turn)",
       {},
       [](Aiming& a) {
         mark_at(a.g(), 4.0, 13.0);
         a.tap(dust_button);
         EXPECT_EQ(a.player_cell().x, 4.0) << "teleported";
         EXPECT_EQ(a.player_cell().y, 13.0);
       },
       true},
      {"2 on the dust mark (2 health, a turn)",
       {},
       [](Aiming& a) {
         const Pos p = a.player_cell();
         if (!player_on_dust_mark_p(a.g())) mark_at(a.g(), p.x, p.y);
         a.key('2');
       },
       true},
      {"the bolt's button (the bolt waits instead)",
       {},
       [](Aiming& a) {
         a.tap(bolt_button);
         EXPECT_EQ(awaited_action(a.g().chord), C::bolt);
       },
       true},
      {"a diagonal swipe (a tap where it ends, on no control)",
       {},
       [](Aiming& a) {
         a.swipe({100, 300}, {140, 340});
       },
       true},
      {"a swipe up (it aims)",
       {},
       [](Aiming& a) {
         a.swipe({160, 160}, {160, 240});
       },
       false},
      {"escape", {}, [](Aiming& a) { a.key(escape); }, false},
      {"space", {}, [](Aiming& a) { a.key(' '); }, false},
      {"the cancel button", {}, [](Aiming& a) { a.tap(cancel_button); }, false},
  };
  for (const Action& action : actions)
    for (const Between& row : rows) {
      SCOPED_TRACE(std::string(action.name) + ", then " + row.name);
      Aiming a(7);
      if (row.setup) row.setup(a);
      for (int k : action.before) a.key(k);
      a.key(action.cue);
      ASSERT_TRUE(prompt_shown(a.g())) << "the cue shows its prompt";
      ASSERT_TRUE(awaited_action(a.g().chord)) << "and awaits a direction";
      if (row.act) row.act(a);
      if (testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(prompt_disagreement(a.g()), "");
      EXPECT_EQ(prompt_shown(a.g()), row.prompt_after) << "the prompt afterwards";

      // The next arrow, towards a free cell: it aims when the prompt shows, and steps when it
      // does not.
      const Pos cell = a.player_cell();
      const auto [arrow, to] = free_neighbour(a.g(), cell);
      ASSERT_NE(arrow, 0) << "a free cell beside the player";
      const Before before{cell, to, *get_inventory(a.g().the_player), get_health(a.g().the_player),
                          awaited_action(a.g().chord)};
      const bool shown = prompt_shown(a.g());
      a.key(arrow);
      EXPECT_EQ(aimed(a, before), shown) << "the arrow aims as the prompt said";
      EXPECT_EQ(stepped(a, before), !shown) << "the arrow steps as the prompt said";
      EXPECT_FALSE(prompt_shown(a.g())) << "the prompt has gone";
      EXPECT_EQ(prompt_disagreement(a.g()), "");
    }
}

// A turn that passes while an action waits for its direction (the dust mark's teleport here)
// moves the player: once it has been shown, the action's marks lie around the player's new cell.
TEST(AimingPrompt, TheMarksFollowTheBoardAfterATurnTakenWhileAnActionWaits) {
  Aiming a(7);
  a.key('c');
  mark_at(a.g(), 4.0, 13.0);
  a.tap(dust_button);
  ASSERT_EQ(a.player_cell().x, 4.0);
  ASSERT_EQ(a.player_cell().y, 13.0);
  ASSERT_TRUE(prompt_shown(a.g()));
  std::vector<std::pair<double, double>> marked;
  for (const Entity& tile : *a.g().combat.highlights) {
    const Pos p = get_position_copy(tile);
    marked.emplace_back(p.x, p.y);
  }
  std::sort(marked.begin(), marked.end());
  // A column's cells: the four beside the player (the board holds nothing else).
  EXPECT_EQ(marked, (std::vector<std::pair<double, double>>{{3, 13}, {4, 12}, {4, 14}, {5, 13}}));
}

// A game that ends while an action waits for its direction (a skull used meanwhile, and the
// player already without health): the next game shows no prompt, and the space bar waits a turn.
TEST(AimingPrompt, TheNextGameAwaitsNoDirection) {
  Aiming a(7);
  incr_skulls(a.g().the_player);
  a.key('z');
  ASSERT_TRUE(prompt_shown(a.g()));
  damage(a.g().the_player, get_health(a.g().the_player));
  a.key('1');  // the turn of a player without health ends the game
  ASSERT_EQ(a.g().top_level_state, TopLevelState::kill_screen);
  EXPECT_EQ(prompt_disagreement(a.g()), "");
  a.key(escape);  // leaves the kill screen
  a.rest(1000.0);
  ASSERT_EQ(a.g().top_level_state, TopLevelState::gameplay);
  EXPECT_FALSE(prompt_shown(a.g()));
  EXPECT_EQ(prompt_disagreement(a.g()), "");
  EXPECT_FALSE(a.g().screens.waiting_cancel) << "space waits a turn";
  const std::int64_t turn = a.g().turn_counter;
  a.key(' ');
  EXPECT_EQ(a.g().turn_counter, turn + 1);
}

}  // namespace
}  // namespace game_testing

/*
 * Checks how keys become actions. handle_key puts a key's symbol at the front of g().chord,
 * handle_current_chord runs what the chord now means, and its ChordResult says whether a turn was
 * taken, whether there is an animation and whether the monsters wait for it. The chord is newest
 * first and outlives a single key, so an item or action can wait there for its direction. Effects
 * on the screen are recorded as texts in calls, which the tests compare. Chord, calls and turn
 * counter carry over from key to key, so the table tests reset what they depend on between rows.
 */
#include "game/flow/chords.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/events.h"
#include "flow_fixture.h"
#include "game/board/dust_mark.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game_testing {
namespace {

using namespace game;
using C = ChordSymbol;

// Short names for the core's arrow and escape codes, so that they can stand beside plain
// characters in the key lists below.
constexpr int up = core::EVENT_KEYUP, down = core::EVENT_KEYDOWN, left = core::EVENT_KEYLEFT,
              right = core::EVENT_KEYRIGHT, escape = core::EVENT_KEYESCAPE;

class Chords : public FlowTest {
 protected:
  // Feeds keys one by one through the key table and the chord table, as the turn driver
  // does, and returns the last result.
  ChordResult keys(const std::vector<int>& ks) {
    // An empty key list returns this default result, which equals "none" in the tables. With
    // several keys only the last result survives, while turns, health and items add up over all of
    // them.
    ChordResult r;
    for (int k : ks) {
      handle_key(g(), core::EVENT_KEYPRESS, k);
      r = handle_current_chord(g());
    }
    return r;
  }
  // Puts the mark straight into the game, without the turn that placing it by keys takes. It does
  // not remove an earlier mark's entity, so it suits a board that has none.
  void place_mark(double x, double y) {
    g().board.dust_mark = ecs::entity({with(c_position, x, y), with(c_board_position, x, y)});
  }
};

// The part of a ChordResult that a table can state: the animation is reduced to being there or
// not, since its pointer cannot be known beforehand.
struct Expect {
  bool took_turn = false, animation = false, sequential = false;
  bool operator==(const Expect&) const = default;
};
// gtest uses this to print the three flags when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Expect& e) {
  return o << "(" << e.took_turn << " " << e.animation << " " << e.sequential << ")";
}
Expect flags(const ChordResult& r) {
  return {r.took_turn, r.animation != nullptr, r.sequential};
}

// Key sequences from a fresh game (player at 9,9 with health 10, dust 10, chips 5, entrails
// 1, eyeballs 2, no skull): the chord after them, the last result, and what changed.
TEST_F(Chords, SequencesResultsAndCounts) {
  // The defaults describe a row in which nothing happens, so a row names only what differs. Health
  // is the change since the setup ran and spent is positive for items used, but turns and cell are
  // final values.
  struct Row {
    const char* name;
    std::function<void()> setup;
    std::vector<int> keys;
    std::vector<C> chord_after;
    Expect result;
    int turns = 0;
    double health = 0;
    Inventory spent{};  // how much of each item went
    Pos cell{9, 9};     // the player's cell afterwards
  };
  // The fresh player has no skull, so the skull rows add one.
  auto skull = [this] { incr_skulls(g().the_player); };
  // Leaves 3 of 10 health, so that a skull's 5 ends at 8, below the cap, and shows in full.
  auto weak = [this] { damage(g().the_player, 7); };
  // The third flag tells the two kinds of turn apart: with turn_wait the monsters wait for the
  // animation, as after a thrown item or a step that ends next to one of them.
  const Expect none, turn{true, true, false}, turn_wait{true, true, true};
  // clang-format off
  const Row rows[] = {
      {"nothing", {}, {}, {}, none},
      {"pass", {}, {' '}, {}, turn, 1},
      {"skull heals 5", [&] { skull(), weak(); }, {'1'}, {}, turn, 1, 5,
       {.skulls = 1}},
      {"no skull: nothing", {}, {'1'}, {}, none},
      {"skull keeps a waiting bolt", [&] { skull(), weak(); }, {'z', '1'},
       {C::bolt}, turn, 1, 5, {.skulls = 1}},
      {"escape cancels without a turn", {}, {'z', escape}, {}, {false, true, false}},
      {"dust mark heals 2, no turn counted", [&] { place_mark(9, 9), weak(); },
       {'2'}, {}, turn_wait, 0, 2, {.dust = 1}},
      {"dust mark elsewhere teleports", [this] { place_mark(12, 9); }, {'2'}, {},
       turn_wait, 1, 0, {.dust = 1}, {12, 9}},
      {"dust placed for free", {}, {'2', right}, {}, turn_wait, 1},
      {"dust beside a monster fails", [this] { thing(10, 9); }, {'2', right}, {}, none},
      {"no chips: chord as before the cue",
       [this] { decr_chips(g().the_player, 5); }, {'z', '3'}, {C::bolt}, none},
      {"chip", {}, {'3', left}, {}, turn_wait, 1, 0, {.chips = 1}},
      {"dash", {}, {'4', up}, {}, turn_wait, 1, 0, {.entrails = 1}},
      {"cloudy eye", {}, {'5', down}, {}, turn_wait, 1, 0, {.eyeballs = 1}},
      {"column costs 1", {}, {'c', up}, {}, turn, 1, -1},
      {"column on an occupied cell", [this] { thing(9, 8); }, {'c', up}, {}, none},
      {"bolt with no hit costs 2", {}, {'z', right}, {}, turn, 1, -2},
      {"a newer cue replaces the waiting one", {}, {'z', 'c'}, {C::column, C::bolt}, none},
      {"... and the direction completes it", {}, {'z', 'c', up}, {}, turn, 1, -1},
      {"capitals do nothing", {}, {'Z', 'C', 'T', 'X'}, {}, none},
      {"the debug prefix waits", {}, {'t'}, {C::spawn}, none},
      {"t then an arrow is a move", {}, {'t', right}, {}, turn, 1, 0, {}, {10, 9}},
      {"an arrow after a lone cue-6 is a move", {}, {'6', right}, {}, turn, 1, 0, {}, {10, 9}},
      {"a lone cue-6 stays", {}, {'6'}, {C::cue_6}, none},
      {"p clears the chord", {}, {'6', 'p'}, {}, none},
      {"help", {}, {'?'}, {}, none},
      // An input that runs no action leaves an action waiting for its direction waiting.
      {"p leaves a waiting bolt waiting", {}, {'z', 'p'}, {C::bolt}, none},
      {"help leaves a waiting column waiting", {}, {'c', '?'}, {C::column}, none},
      {"a key that means nothing goes from before a waiting bolt", {}, {'z', '6'},
       {C::bolt}, none},
      {"... and the direction aims the bolt", {}, {'z', '6', right}, {}, turn, 1, -2},
      {"a debug command leaves a waiting column waiting", {}, {'c', 't', '+'},
       {C::column}, none, 10},
      {"the debug prefix on a waiting column waits for its command", {}, {'c', 't'},
       {C::spawn, C::column}, none},
      {"... and an arrow after it aims the column", {}, {'c', 't', up}, {}, turn, 1, -1},
      {"t, t waits for one command", {}, {'t', 't'}, {C::spawn}, none},
      {"a move next to a monster: the monsters wait", [this] { thing(11, 9); },
       {right}, {}, turn_wait, 1, 0, {}, {10, 9}},
      {"a column next to the new cell does not count", [this] { column(11, 9); },
       {right}, {}, turn, 1, 0, {}, {10, 9}},
      {"a bump", [this] { thing(10, 9); }, {right}, {}, turn_wait, 1},
      {"a move off the board", [this] { set_board_position_pair(g().the_player, 17, 9); },
       {right}, {}, none, 0, 0, {}, {17, 9}},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh player, board and chord for each row.
    reset_all_systems_x(g());
    // The chord belongs to the game and not to a system, so it needs its own reset. Otherwise a
    // bolt left waiting by one row would be aimed by the next row's arrow.
    reset_chord(g());
    calls.clear();
    g().turn_counter = 0;
    // A row that ends with an action still waiting would otherwise hand its cancel state to the
    // next one.
    g().screens.waiting_cancel = false;
    // The handle is kept outside the systems and would still be set after their reset, and the '2'
    // key acts differently when there is a mark.
    g().board.dust_mark.reset();
    g().the_player = ecs::entity(
        {with(c_position, 9.0, 9.0), with(c_board_position, 9.0, 9.0), with(c_health, 10.0),
         with(c_health_cap, 10.0),
         with(c_inventory,
              Inventory{.dust = 10, .chips = 5, .entrails = 1, .skulls = 0, .eyeballs = 2}),
         with(t_player)});
    // Runs before the starting values are read, so its own changes are not counted: after weak,
    // health starts at 3 and the skull's 5 is the whole difference. The test for an empty function
    // matters, since calling one throws.
    if (r.setup) r.setup();
    const double health = player_health();
    const Inventory before = inventory();
    const ChordResult res = keys(r.keys);
    // The order counts: 'z' then 'c' leaves column in front of bolt, because the newest symbol
    // comes first.
    EXPECT_EQ(g().chord, r.chord_after);
    EXPECT_EQ(flags(res), r.result);
    EXPECT_EQ(g().turn_counter, r.turns);
    // For example, a bolt that hits nothing takes the player from 10 to 8, so the row says -2.
    EXPECT_EQ(player_health() - health, r.health);
    const Inventory after = inventory();
    // Each of the five items is compared in every row, so a row that uses one also shows that the
    // other four were left alone.
    EXPECT_EQ(before.dust - after.dust, r.spent.dust);
    EXPECT_EQ(before.chips - after.chips, r.spent.chips);
    EXPECT_EQ(before.entrails - after.entrails, r.spent.entrails);
    EXPECT_EQ(before.skulls - after.skulls, r.spent.skulls);
    EXPECT_EQ(before.eyeballs - after.eyeballs, r.spent.eyeballs);
    // The cell is checked even where no move is meant: an arrow that aims a bolt or a column must
    // not also make the player step.
    EXPECT_EQ(player_cell().x, r.cell.x);
    EXPECT_EQ(player_cell().y, r.cell.y);
  }
}

// The whole call list is compared, so the order is fixed too: old highlights are broken down
// before the new ones are set up. Cancelling restores the wait button, removes hints and
// highlights and makes the player hop, but takes no turn.
TEST_F(Chords, AWaitingItemShowsItsHintsUntilADirectionOrCancel) {
  keys({'4'});
  EXPECT_EQ(calls, (std::vector<std::string>{"shake_now 200 0.500000", "cue_cardinal_hints 11,28",
                                             "breakdown_highlights", "setup_dash_highlights"}));
  EXPECT_TRUE(g().screens.waiting_cancel);
  calls.clear();
  keys({' '});  // space now cancels
  EXPECT_EQ(calls, (std::vector<std::string>{"cancel_button_to_wait_button", "kill_cardinal_hints",
                                             "breakdown_highlights", "hop"}));
  EXPECT_FALSE(g().screens.waiting_cancel);
  EXPECT_EQ(g().turn_counter, 0);
  EXPECT_TRUE(g().chord.empty());
}

// The numbers after cue_cardinal_hints differ from key to key, while some highlights are shared:
// '2' shows those of the column, and '5' those of the chip with the eyeball option added.
TEST_F(Chords, EachCueShowsItsHintsFromItsButton) {
  struct Row {
    int key;
    const char* hints;
    const char* highlights;
  };
  // clang-format off
  const Row rows[] = {
      {'c', "cue_cardinal_hints 1,24", "setup_column_highlights"},
      {'z', "cue_cardinal_hints 13,24", "setup_bolt_highlights"},
      {'2', "cue_cardinal_hints 3,28", "setup_column_highlights"},
      {'3', "cue_cardinal_hints 7,28", "setup_eyeball_shard_highlights"},
      {'4', "cue_cardinal_hints 11,28", "setup_dash_highlights"},
      {'5', "cue_cardinal_hints 15,28", "setup_eyeball_shard_highlights eyeball"},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    // The cue of the row before is still waiting for its direction, so the chord has to be emptied
    // for each key to be the first one.
    reset_chord(g());
    calls.clear();
    keys({r.key});
    EXPECT_EQ(calls_of("cue_cardinal_hints"), std::vector<std::string>{r.hints});
    // calls_of is given just the beginning of the text here, so this also shows that no second
    // kind of highlight was set up.
    EXPECT_EQ(calls_of("setup_"), std::vector<std::string>{r.highlights});
  }
}

// After 't' the digits stand for debug commands and no longer for items. The lore row has to stay
// last, because the checks after the loop rely on the mode it switches on.
TEST_F(Chords, DebugCommandsAfterThePrefix) {
  struct Row {
    int key;
    const char* text;  // "" for none
    const char* action;
  };
  // clang-format off
  const Row rows[] = {
      {'1', "Gonna spawn a skeleton", "spawn_at_empty_spot"},
      {'2', "Gonna spawn a brute", "spawn_at_empty_spot"},
      {'3', "Gonna spawn an archer", "spawn_at_empty_spot"},
      {'4', "Gonna spawn an knight/valkyrie", "knight_valkyrie 7"},
      {'5', "Gonna spawn an knight alone", "spawn_at_empty_spot"},
      {'6', "Gonna spawn a valkyrie alone", "spawn_at_empty_spot"},
      {'7', "Gonna spawn a tongue amalgam", "spawn_at_empty_spot"},
      {'8', "Gonna spawn a lithoxoos", "spawn_at_empty_spot"},
      {'9', "Gonna spawn an evil column", "spawn_at_empty_spot"},
      {'0', "", "spawn_at_empty_spot"},
      {'b', "Gonna spawn a bloat", "spawn_at_empty_spot"},
      {'l', "Enabling lore-writing mode.", "periodically_refresh_text lore.txt 500"},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    // The count is handed on to the spawn calls, which is why the expected texts end in 7. It is
    // set again for each row so that no earlier command can have shifted it.
    g().turn_counter = 7;
    calls.clear();
    keys({'t', r.key});
    EXPECT_TRUE(g().chord.empty());
    std::vector<std::string> texts = calls_of("splash");
    // The prefix splashes its prompt before the command says anything, so dropping the first text
    // leaves only the command's own.
    texts.erase(texts.begin());  // "Spawn/Toggle what?"
    EXPECT_EQ(texts, std::string(r.text).empty()
                         ? std::vector<std::string>{}
                         : std::vector<std::string>{"splash " + std::string(r.text)});
    EXPECT_EQ(calls_of(r.action).size(), 1u);
    // The knight with valkyrie and the lore refresh have a different call, already given in full
    // in their rows, so the text with the turn is checked only for plain spawns.
    if (std::string(r.action) == "spawn_at_empty_spot") {
      EXPECT_EQ(calls_of("spawn_at_empty_spot"), std::vector<std::string>{"spawn_at_empty_spot 7"});
    }
  }
  // The last row left the mode on; the same keys now switch it off.
  EXPECT_TRUE(g().lore_writing_mode);
  keys({'t', 'l'});
  EXPECT_FALSE(g().lore_writing_mode);
  EXPECT_EQ(calls_of("splash").back(), "splash Disabling lore-writing mode.");
  // The calls were not cleared since the row that enabled the mode, so a count of one covers both
  // switches.
  EXPECT_EQ(calls_of("periodically").size(), 1u);  // only when enabling
}

// Each step of the counter is ten: 5 goes to -5 with '-', and two '+' bring it to 15. The
// invincible mode is a switch, on with the first 'i' and off with the second.
TEST_F(Chords, DebugSwitchesAndTheTurnCounter) {
  g().turn_counter = 5;
  keys({'t', '-'});
  EXPECT_EQ(g().turn_counter, -5);
  keys({'t', '+', 't', '+'});
  EXPECT_EQ(g().turn_counter, 15);
  keys({'t', 'i'});
  EXPECT_TRUE(g().invincible_mode);
  keys({'t', 'i'});
  EXPECT_FALSE(g().invincible_mode);
  // Three counter commands have run by now, one '-' and two '+', and three texts are expected.
  EXPECT_EQ(calls_of("splash J").size(), 3u);
  const auto texts = calls_of("splash E");
  EXPECT_EQ(texts, std::vector<std::string>{"splash Enabling invincible mode."});
  EXPECT_EQ(calls_of("splash Disabling").size(), 1u);

  // The lore store is emptied (a store file holding the empty list).
  db_set(g().lore_db, core::Value::symbol("page"), core::Value::integer(3));
  // The page stored just above gives the command something to drop, so finding nothing afterwards
  // means something.
  keys({'t', 'd'});
  EXPECT_FALSE(stored_in_file(g().lore_db, core::Value::symbol("page")));
  EXPECT_EQ(calls_of("splash Dropping").size(), 1u);

  // t, 9 twice spawns twice; a prefixed item cue with more behind it is the item again.
  calls.clear();
  keys({'t', '9', 't', '9'});
  EXPECT_EQ(calls_of("spawn_at_empty_spot").size(), 2u);
  // Set by hand, newest first. The third symbol keeps this from being exactly a command on the
  // spawn prefix, so the cue counts as the skull item again. The player has no skull, so nothing
  // is healed and no turn is taken.
  g().chord = {C::cue_skull, C::spawn, C::pass};  // not exactly (command spawn:)
  EXPECT_TRUE(flags(handle_current_chord(g())) == Expect{});
  EXPECT_EQ(g().chord, (std::vector<C>{C::spawn, C::pass}));  // the skull cue popped, none used
}

TEST_F(Chords, HooksOfTheItemsAndActions) {
  // Filled by all the recorders below, so the order in which hooks run would show as well. It is
  // emptied before each input.
  std::vector<std::string> heard;
  // Each of the five hooks gets its own recorder. The name is captured by value because the loop
  // variable is gone when the hook runs, while the list is captured by reference so that the test
  // sees what is added.
  for (HookName h :
       {HookName::move, HookName::bump, HookName::any_item, HookName::column, HookName::bolt})
    add_to_hook(g().hooks, h, make_hook_procedure([&heard, h] { heard.push_back(to_string(h)); }));
  // The player, items and board carry over from row to row, so every row works on what the earlier
  // ones left. The dash row expects no hook at all, although the other thrown or placed items run
  // any-item.
  struct Row {
    std::vector<int> keys;
    std::vector<std::string> hooks;
  };
  // clang-format off
  const Row rows[] = {
      {{right}, {"move:"}},      {{'3', up}, {"any-item:"}}, {{'5', up}, {"any-item:"}},
      {{'2', up}, {"any-item:"}}, {{'4', up}, {}},           {{'c', down}, {"column:"}},
      {{'z', down}, {"bolt:"}},
  };
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys[0]);
    heard.clear();
    keys(r.keys);
    EXPECT_EQ(heard, r.hooks);
  }
  // Placed relative to the player, who has moved since the first row. An arrow into an occupied
  // cell runs the bump hook and not the move hook.
  thing(player_cell().x + 1, player_cell().y);
  heard.clear();
  keys({right});
  EXPECT_EQ(heard, std::vector<std::string>{"bump:"});
}

// Of these inputs only the lone left arrow slides the page. The column key, a capital and a
// direction with an older symbol behind it do not, yet the chord ends up empty, and the result is
// marked as not from gameplay.
TEST_F(Chords, LoreReadingSlidesOnALoneDirection) {
  g().top_level_state = TopLevelState::lore_reading;
  keys({left});
  keys({'c'});
  keys({'Q'});
  g().chord = {C::right, C::bolt};
  const ChordResult r = handle_current_chord(g());
  EXPECT_FALSE(r.from_gameplay);
  EXPECT_EQ(calls, (std::vector<std::string>{"lore_slide left:", "store_lore_indexes"}));
  EXPECT_TRUE(g().chord.empty());
}

// The lore viewer reads from an empty chord; the chord of the game (a column waiting for its
// direction) waits aside and comes back when the viewer closes.
TEST_F(Chords, TheViewerSetsTheGamesChordAsideUntilItCloses) {
  keys({'c'});
  ASSERT_EQ(g().chord, std::vector<C>{C::column});
  // The change goes through set_top_level_state and not through the field, because that call is
  // what puts the waiting chord aside and later brings it back.
  set_top_level_state(g(), TopLevelState::lore_reading);
  EXPECT_TRUE(g().chord.empty());
  // Escape between the arrows neither slides nor stops the second arrow from doing so, and none of
  // the three keys reaches the column that waits aside.
  keys({left, escape, up});
  EXPECT_EQ(calls_of("lore_slide"),
            (std::vector<std::string>{"lore_slide left:", "lore_slide up:"}));
  set_top_level_state(g(), TopLevelState::gameplay);
  EXPECT_EQ(g().chord, std::vector<C>{C::column});
  calls.clear();
  keys({up});  // the column, not a step
  EXPECT_TRUE(g().chord.empty());
  EXPECT_TRUE(called("kill_cardinal_hints"));
  // A step up would have brought y to 8; it stays at 9 because the arrow was used to aim the
  // column.
  EXPECT_EQ(player_cell().y, 9.0);
}

// The flag accepting_input goes false once the screen starts to leave. A key without a meaning and
// a tap that hits nothing both leave the chord empty, so they must not close it.
TEST_F(Chords, KillScreenLeavesOnAnyChordButTheEmptyOne) {
  g().top_level_state = TopLevelState::kill_screen;
  keys({'Q'});
  EXPECT_TRUE(g().flow.accepting_input);  // still showing
  press(10, 10);
  // The release is two units from the press in each direction and still counts as a tap.
  release(12, 12);  // a tap on empty ground
  EXPECT_TRUE(g().flow.accepting_input);
  keys({'x', 'z'});
  EXPECT_FALSE(g().flow.accepting_input);  // leaving
  // The keys that close the screen are used up, so no bolt is left waiting for a direction
  // afterwards.
  EXPECT_TRUE(g().chord.empty());
}

}  // namespace
}  // namespace game_testing

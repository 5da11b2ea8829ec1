// Start-up scripts written to break the game, run in a whole headless game: each either fails
// as a script error naming its file and entry ("scripts/post-init.lua (a timeout): "), then the
// line and what was wrong, or the game takes it and plays on.  (The same scripts' crashes and hangs
// on the real program: program_scripts_test.cpp.)
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/events.h"
#include "core/string.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/support/fixture.h"
#include "game/support/program_folder.h"
#include "game/world/body.h"
#include "game/world/script/script.h"
#include "support/leak_check.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace {

using namespace game;
namespace fs = std::filesystem;
using game_testing::write_script;

// Frames until the game takes input again; no two things share a cell after any of them.
void settle_checked(HeadlessGame& h, const std::string& after) {
  int frames = 0;
  do {
    h.frame();
    const std::string shared = game_testing::shared_cell(h.game());
    if (!shared.empty()) {
      ADD_FAILURE() << "two things on cell " << shared << " " << after;
      return;
    }
  } while (!h.idle() && ++frames < 3000);
}

// The default turns of play: moves, a bolt, a pass, a column.
const std::vector<int> default_keys = {core::EVENT_KEYUP,
                                       int{'z'},
                                       core::EVENT_KEYRIGHT,
                                       int{' '},
                                       int{'c'},
                                       core::EVENT_KEYLEFT,
                                       core::EVENT_KEYDOWN,
                                       core::EVENT_KEYUP};

// A few turns of play (the given keys, else the default ones).  No two things ever share a
// cell (alive, marked for deletion or at health 0), from the start on, after any frame.
void play(HeadlessGame& h, const std::vector<int>& keys = {}) {
  settle_checked(h, "after the start");
  for (int k : keys.empty() ? default_keys : keys) {
    h.key(k);
    settle_checked(h, "after key " + std::to_string(k));
  }
}

struct Hostile {
  const char* name;
  const char* script;  // scripts/<file>.lua
  // Empty: the game plays on (or, given the other message, ends with it).  Otherwise the
  // ScriptError begins with "scripts/<file>.lua:<line>: " and holds the message (or the other
  // message, where two limits may be reached first, whichever the machine's speed decides).
  int line;
  const char* message;
  const char* file = "post-init";
  const char* other_message = nullptr;
  // Threads that spin on the game thread's processor the whole time (a busy machine): the
  // waits the frame budget counts are time the thread was really blocked, not time it waited
  // for the processor.
  int busy_threads = 0;
  std::vector<int> keys = {};  // the keys played; empty: the default turns
};

// Threads that spin on the calling thread's processor while it lives, the calling thread kept
// on that processor too: each takes its share of it, as a loop on every core of a busy machine
// does.
class BusyBeside {
 public:
  explicit BusyBeside(int threads) {
    if (threads == 0) return;
    pinned_ = pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_) == 0;
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu < 0 ? 0 : cpu, &one);
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    for (int i = 0; i < threads; ++i)
      spinners_.emplace_back([this, one] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyBeside() {
    stop_ = true;
    for (std::thread& t : spinners_) t.join();
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_);
  }
  BusyBeside(const BusyBeside&) = delete;
  BusyBeside& operator=(const BusyBeside&) = delete;

 private:
  cpu_set_t saved_{};
  bool pinned_ = false;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

// What happens to each; the game is played for a few turns after the script ran.
void run_table(const Hostile* begin, const Hostile* end) {
  for (const Hostile* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    testing_support::TempDir dir;
    write_script(dir.path(), c->file, c->script);
    std::string error;
    try {
      const BusyBeside busy(c->busy_threads);
      const std::optional<testing_support::ThreadClock> from = testing_support::this_thread_clock();
      HeadlessGame h(7, dir.path().string());
      try {
        play(h, c->keys);
      } catch (const ScriptError& e) {
        error = e.what();
      }
      const std::optional<testing_support::ThreadClock> to = testing_support::this_thread_clock();
      if (c->busy_threads > 0 && from && to) {
        // The budget's own account of the waits, against the kernel's account of the time this
        // thread slept (neither on a processor nor waiting for one): what the busy threads took
        // of the processor is not a wait, however slow the disk.
        const double waits = static_cast<double>(h.game().scripts->time_spent().waits_ns) / 1e9;
        EXPECT_LE(waits, testing_support::slept_seconds(*from, *to) + 0.05);
      }
    } catch (const ScriptError& e) {
      error = e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a failure that names no script: " << e.what();
      continue;
    }
    if (!*c->message) {
      // A row that plays on may also end with its other message, where that is sound too.
      if (!c->other_message || error.find(c->other_message) == std::string::npos)
        EXPECT_EQ(error, "");
      continue;
    }
    // The host names the script and its entry; the place Lua gave follows as the message's.
    const std::string script = "scripts/" + std::string(c->file) + ".lua";
    const std::string place = script + ":" + std::to_string(c->line) + ": ";
    EXPECT_EQ(error.rfind(script + " (", 0), 0u) << error;
    EXPECT_NE(error.find("): " + place), std::string::npos) << error;
    const bool other = c->other_message && error.find(c->other_message) != std::string::npos;
    EXPECT_TRUE(error.find(c->message) != std::string::npos || other) << error;
  }
}

TEST(HostileScripts, TheHandlesAndTheirMetatablesCannotBeTurnedAgainstTheGame) {
  const Hostile cases[] = {
      {"metatables are names only",
       "assert(getmetatable(game.the_player) == 'entity')\n"
       "assert(getmetatable(game) == 'game')\n"
       "assert(tostring(game.the_player):find('^entity %d+$'))\n"
       "assert(game.the_player == game.the_player and game.the_player ~= game.floor)\n",
       0, ""},
      {"__tostring of a number", "getmetatable(game.the_player).__tostring(1)\n", 1,
       "attempt to call a nil value"},
      {"__gc dropped", "local mt = getmetatable(game.the_player)\nmt.__gc = nil\n", 2,
       "attempt to index a string value"},
      {"game replaced", "setmetatable(game, nil)\n", 1, "table expected"},
      {"a protected metatable replaced",
       "local t = setmetatable({}, {__metatable = 'mine'})\nsetmetatable(t, {})\n", 2,
       "cannot change a protected metatable"},
      {"game written raw", "rawset(game, 'turn_counter', 5)\n", 1, "table expected"},
      {"a finalizer", "\nsetmetatable({}, {__gc = function() end})\n", 2,
       "finalizers (__gc) are not available to scripts"},
      {"handles of gone entities",
       "local m = game.spawn_brute_x(4, 4)\ngame.delete_(m)\ngame.mark_as_to_delete(m)\n", 3,
       "argument 1 is an entity that no longer exists"},
      {"two gone entities are still two",
       "local a, b = game.spawn_brute_x(4, 4), game.spawn_lamb_x(5, 5)\n"
       "game.delete_(a)\ngame.delete_(b)\n"
       "assert(a ~= b and a == a and a ~= game.the_player)\n",
       0, ""},
      {"a name with a zero byte written", "game['turn_counter\\0x'] = 77\n", 1,
       "game has no variable named turn_counter x"},
      {"a name with a zero byte read", "\nlocal n = game['turn_counter\\0']\n", 2,
       "game has no procedure or variable named turn_counter "},
      // Lua drops a finalizer that fails, and one run by the collector at the deepest C level
      // fails ("C stack overflow"): a handle must hold nothing that only its finalizer lets go.
      // (Before, each such handle kept its entity's last bytes for good: LeakSanitizer saw it.)
      {"handles collected where their finalizers cannot run",
       "local m = game.spawn_brute_x(3, 3)\n"
       "local function things()\n"
       "  for x = 0, 17 do game.spawn_mucus_x(x, 0) game.spawn_dust_circle_x(x, 1) end\n"
       "end\n"
       "local function deepest()\n"
       "  if not pcall(deepest) then things() pcall(collectgarbage) end\n"
       "end\n"
       "deepest()\n"
       "assert(game.get_health(m) > 0 and m == m and tostring(m):find('^entity %d+$'))\n",
       0, ""},
      {"load without an environment sees the script's own",
       "assert(load('return print')() == print)\n"
       "assert(load('return game.turn_counter')() == game.turn_counter)\n"
       "assert(load('return y', 'c', 't', {y = 3})() == 3)\n",
       0, ""},
  };
  run_table(std::begin(cases), std::end(cases));
}

TEST(HostileScripts, ErrorObjectsOfAnyKindNameTheirPlace) {
  const Hostile cases[] = {
      {"a table", "\nerror({})\n", 2, "table: 0x"},
      {"a table with __tostring",
       "error(setmetatable({}, {__tostring = function() return 'custom' end}))\n", 1, "custom"},
      {"nil", "error(nil)\n", 1, "nil"},
      {"a number", "error(42)\n", 1, "42"},
      {"a message without its place", "error('plain', 0)\n", 1, "plain"},
      {"a message with line ends", "error('one\\ntwo')\n", 1, "one two"},
      {"a huge message", "error(string.rep('x', 100000))\n", 1, "more bytes)"},
  };
  run_table(std::begin(cases), std::end(cases));
}

TEST(HostileScripts, NumbersAreCheckedAgainstWhatTheyBecome) {
  const Hostile cases[] = {
      {"dust beyond an int", "game.incr_dust(game.the_player, 1e10)\n", 1,
       "game.incr_dust: argument 2 must be a whole number from -2147483648 to 2147483647"},
      {"half a dust", "game.decr_chips(game.the_player, 0.5)\n", 1, "must be a whole number"},
      {"dust saturates",
       "game.incr_dust(game.the_player, 2147483647)\n"
       "game.incr_dust(game.the_player, 2147483647)\n"
       "assert(game.get_dust(game.the_player) == 2147483647)\n"
       "game.decr_chips(game.the_player, -2147483648)\n"
       "assert(game.get_chips(game.the_player) == 2147483647)\n"
       "game.decr_skulls(game.the_player, 2147483647)\n"
       "game.decr_skulls(game.the_player, 2147483647)\n"
       "assert(game.get_skulls(game.the_player) == -2147483648)\n",
       0, ""},
      {"turn counter beyond 2^53", "game.turn_counter = 2^53 + 2\n", 1,
       "game.turn_counter: the value must be a whole number from -9007199254740992"},
      {"turn counter 2^63", "game.turn_counter = math.maxinteger\n", 1, "must be a whole number"},
      {"turn counter NaN", "game.turn_counter = 0/0\n", 1, "must be a whole number"},
      {"a NaN delay", "game.timeout_x(0/0, print)\n", 1,
       "game.timeout_x: argument 1 must be a finite number"},
      {"an endless heal", "game.heal(game.the_player, math.huge)\n", 1, "must be a finite number"},
      {"a huge heal", "game.heal(game.the_player, 1e9)\n", 1,
       "game.heal: health would be 1000000010; scripts keep it from 0 to 1000"},
      {"a negative cap", "game.enfeeble(game.the_player, 100)\n", 1, "the health cap would be"},
      {"a NaN health", "game.modify_health(game.the_player, function(h) return 0/0 end)\n", 1,
       "game.modify_health: a script callback returned something other than a finite number"},
      {"a health function deleting its entity",
       "local m = game.spawn_brute_x(4, 4)\n"
       "game.modify_health(m, function(h) game.delete_(m) return 1 end)\n",
       2, "game.modify_health: argument 1 is an entity that no longer exists"},
      {"a generous heal plays on",
       "game.heal(game.the_player, 990)\ngame.invigorate(game.the_player, 5)\n", 0, ""},
      {"a speed of nothing", "game.dash_x(game.the_player, 'up', 4, 0)\n", 1,
       "argument 4 must be a number from 0.001 to 100"},
      {"an endless dash", "game.dash_x(game.the_player, 'up', 1e9, 0.02)\n", 1,
       "argument 3 must be a whole number from 0 to 100"},
      {"a million particles", "game.absorb_effect(game.the_player, game.the_player, 1e6)\n", 1,
       "argument 3 must be a whole number from 0 to 100"},
      {"a screenful of splash", "game.splash_now(string.rep('x', 2000))\n", 1,
       "argument 1 is longer than 1000 bytes"},
  };
  run_table(std::begin(cases), std::end(cases));
}

TEST(HostileScripts, TheBoardAndTheGatesTakeOnlyWhatFits) {
  // The mark put down above the player (9, 8), a step down, the teleport back.
  const std::vector<int> teleport_keys = {int{'2'}, core::EVENT_KEYUP, core::EVENT_KEYDOWN,
                                          int{'2'}, int{' '}};
  const std::vector<int> passes(8, int{' '});
  const Hostile cases[] = {
      {"a NaN cell", "game.spawn_brute_x(0/0, 1)\n", 1, "game.spawn_brute_x: cell ("},
      {"an endless cell", "game.spawn_lamb_x(1, math.huge)\n", 1,
       "game.spawn_lamb_x: cell (1, inf) is not on the board"},
      {"off the board", "game.spawn_skeleton_x(18, 3)\n", 1,
       "game.spawn_skeleton_x: cell (18, 3) is not on the board"},
      {"between cells", "game.spawn_bloat_x(2.5, 3)\n", 1, "cell (2.5, 3) is not on the board"},
      {"on the player", "game.spawn_dummy_x(9, 9)\n", 1,
       "game.spawn_dummy_x: cell (9, 9) is taken"},
      {"on another creature", "game.spawn_egg_x(4, 4)\ngame.spawn_evil_column_x(4, 4)\n", 2,
       "game.spawn_evil_column_x: cell (4, 4) is taken"},
      {"a teleport onto the player",
       "local m = game.spawn_brute_x(4, 4)\ngame.teleport_x(m, m, 9, 9)\n", 2,
       "game.teleport_x: cell (9, 9) is taken"},
      {"an effect off the board", "game.explode_effect(-1, 3)\n", 1, "is not on the board"},
      {"the player in a gate", "game.put_monster_in_gate(game.the_player)\n", 1,
       "game.put_monster_in_gate: the player cannot wait in a gate"},
      {"the floor in a gate", "game.put_monster_in_gate(game.floor)\n", 1,
       "only a monster can wait in a gate"},
      {"the player deleted", "game.delete_(game.the_player)\n", 1,
       "game.delete_: the player cannot be deleted"},
      {"the player dying on command", "game.die_and_delete_x(game.the_player)\n", 1,
       "game.die_and_delete_x: the player cannot"},
      {"a monster spawned and sent to a gate, which a script cannot get hold of",
       "local m = game.spawn_brute_x(3, 3)\n"
       "assert(game.put_monster_in_gate(m) == true)\n"
       "game.spawn_mucus_x(9, 9)\n"
       "game.teleport_x(game.the_player, game.spawn_lamb_x(5, 5), 6, 5)\n"
       "game.delete_(game.spawn_dust_circle_x(4, 4))\n"
       "game.delete_(game.floor)\n",
       0, ""},
      {"a waiting monster dies, is hit and goes",
       "local m = game.spawn_brute_x(3, 3)\n"
       "game.put_monster_in_gate(m)\n"
       "game.die_x(m)\n"
       "game.attack_x(game.the_player, m, 0, 5, 0)\n"
       "local gone = false\n"
       "game.add_to_hook('move:', function()\n"
       "  if not gone and game.to_delete_p(m) then game.delete_(m) gone = true end\n"
       "end)\n",
       0, ""},
      {"the player hurt to death by a hook",
       "game.add_to_hook('move:', function()\n"
       "  game.attack_x(game.the_player, game.the_player, 0, 100, 0)\n"
       "end)\n",
       0, ""},
      // Before the first game is built (pre-init) there is no board and no player.
      {"a creature before there is a game", "game.spawn_brute_x(9, 9)\n", 1,
       "game.spawn_brute_x: there is no game yet (pre-init runs before the first is built)",
       "pre-init"},
      {"the bolt's marks before there is a game", "game.setup_bolt_highlights()\n", 1,
       "game.setup_bolt_highlights: there is no game yet", "pre-init"},
      {"the eye's marks before there is a game", "\ngame.setup_eyeball_shard_highlights(true)\n", 2,
       "game.setup_eyeball_shard_highlights: there is no game yet", "pre-init"},
      {"the bolt's range before there is a game", "return game.get_bolt_range()\n", 1,
       "game.get_bolt_range: there is no game yet", "pre-init"},
      {"hints before there is a game", "game.cue_cardinal_hints(4, 4)\n", 1,
       "game.cue_cardinal_hints: there is no game yet", "pre-init"},
      {"pools before there is a game", "game.init_pool()\n", 1,
       "game.init_pool: there is no game yet", "pre-init"},
      {"what pre-init may do",
       "assert(game.the_player == nil and not game.player_alive_p())\n"
       "game.add_to_hook('start:', function() game.spawn_brute_x(2, 2) end)\n"
       "game.timeout_x(10, function() game.spawn_lamb_x(3, 3) end)\n"
       "game.invincible_mode = true\n"
       "game.splash_now('READY')\n"
       "game.add_lore_book('./lore/notes-01.txt')\n",
       0, "", "pre-init"},
      // The player's step takes its cell before the move: hook runs.
      {"a brute spawned where the player steps",
       "game.add_to_hook('move:', function()\n  game.spawn_brute_x(9, 8)\nend)\n", 2,
       "game.spawn_brute_x: cell (9, 8) is taken"},
      {"a brute spawned where the player steps, the refusal caught",
       "game.add_to_hook('move:', function() pcall(game.spawn_brute_x, 9, 8) end)\n", 0, ""},
      {"a teleport to where the player steps",
       "local m = game.spawn_brute_x(3, 3)\n"
       "game.add_to_hook('move:', function()\n  game.teleport_x(m, m, 9, 8)\nend)\n",
       3, "game.teleport_x: cell (9, 8) is taken"},
      {"a hook that spawns beside the step",
       "game.add_to_hook('move:', function() pcall(game.spawn_brute_x, 2, 2) end)\n", 0, ""},
      // Every mover asks what the spawners ask: the cell a step is going to, things marked for
      // deletion and things at health 0 hold their cells.
      {"a dummy dashed onto the cell the player steps to",
       "local d = game.spawn_dummy_x(9, 6)\n"
       "game.add_to_hook('move:', function() game.dash_x(d, 'down', 2, 0.02) end)\n",
       0, ""},
      {"a dummy knocked by a chip onto the cell the player steps to",
       "local d = game.spawn_dummy_x(9, 6)\n"
       "local thrower = game.spawn_dummy_x(9, 2)\n"
       "game.add_to_hook('move:', function() game.bone_chip_single_x(thrower, 'down', 0.02) end)\n",
       0, ""},
      {"the player dashed onto a brute marked for deletion, the mark taken back",
       "local b = game.spawn_brute_x(9, 7)\n"
       "game.mark_as_to_delete(b)\n"
       "game.dash_x(game.the_player, 'up', 2, 0.02)\n"
       "game.mark_as_not_to_delete(b)\n",
       0, ""},
      {"the player's entrails dash onto a brute at health 0",
       "local b = game.spawn_brute_x(9, 7)\n"
       "game.damage(b, 2)\n"
       "game.dash_x(game.the_player, 'up', 2, 0.02, 'null', 'entrails')\n",
       0, ""},

      // The dust mark's teleport: the mark put down above the player, a step down, a dummy
      // made on the mark (sturdy, at health 0, marked for deletion), then the teleport.
      {"the teleport onto a sturdy dummy",
       "game.add_to_hook('move:', function()\n"
       "  game.heal(game.spawn_dummy_x(9, 8), 990)\n"
       "end)\n",
       0, "", "post-init", nullptr, 0, teleport_keys},
      {"the teleport onto a dummy at health 0",
       "game.add_to_hook('move:', function()\n"
       "  game.damage(game.spawn_dummy_x(9, 8), 10)\n"
       "end)\n",
       0, "", "post-init", nullptr, 0, teleport_keys},
      {"the teleport onto a dummy marked for deletion",
       "game.add_to_hook('move:', function()\n"
       "  game.mark_as_to_delete(game.spawn_dummy_x(9, 8))\n"
       "end)\n",
       0, "", "post-init", nullptr, 0, teleport_keys},
      // The eye's swap with its burst, thrown by a killed dummy (no longer holding its cell,
      // which another has taken) at a sturdy dummy, one at health 0 and one marked for deletion.
      {"the eye's burst thrown by a killed thing whose cell another holds",
       "local function thrown_by_a_body(x)\n"
       "  local body = game.spawn_dummy_x(x, 2)\n"
       "  game.die_x(body)\n"
       "  game.spawn_dummy_x(x, 2)\n"
       "  game.cloudy_eye_simple_x(body, 'down', true)\n"
       "end\n"
       "game.heal(game.spawn_dummy_x(3, 6), 990)\n"
       "thrown_by_a_body(3)\n"
       "game.damage(game.spawn_dummy_x(5, 6), 10)\n"
       "thrown_by_a_body(5)\n"
       "game.mark_as_to_delete(game.spawn_dummy_x(7, 6))\n"
       "thrown_by_a_body(7)\n",
       0, ""},

      // In ordinary play the newcomer comes when the old thing has left its cell: a lamb lays
      // its egg on the eye a dummy dropped; an egg hatches its mari-lwyd on its seventh turn.
      {"a lamb lays its egg",
       "game.die_x(game.spawn_dummy_x(3, 2))\n"
       "game.spawn_lamb_x(3, 3)\n",
       0, "", "post-init", nullptr, 0, passes},
      {"an egg hatches", "game.spawn_egg_x(3, 2)\n", 0, "", "post-init", nullptr, 0, passes},

      // An egg holds an item, which its death drops.
      {"an egg bumped to death", "game.spawn_egg_x(9, 8)\n", 0, ""},
      {"an egg's skull picked up",
       "local skulls = game.get_skulls(game.the_player)\n"
       "game.attack_x(game.the_player, game.spawn_egg_x(9, 8, 'skull'), 0, 5, 0)\n"
       "local moves = 0\n"
       "game.add_to_hook('move:', function()\n"
       "  moves = moves + 1\n"
       "  if moves > 1 then assert(game.get_skulls(game.the_player) == skulls + 1) end\n"
       "end)\n"
       "game.timeout_x(5000, function() assert(moves > 1) end)\n",
       0, ""},
      {"an egg of nothing", "game.spawn_egg_x(4, 4, 'unknown')\n", 1,
       "game.spawn_egg_x: argument 3: no such item: unknown:"},
      {"an egg of gold", "game.spawn_egg_x(4, 4, 'gold')\n", 1, "no such item: gold:"},
      // A player a script kills between turns acts no more: its game ends.
      {"the player killed between turns",
       "game.add_to_hook('move:', function()\n"
       "  game.timeout_x(0, function() game.attack_x(game.the_player, game.the_player, 0, 100, 0) "
       "end)\n"
       "end)\n",
       0, ""},
  };
  run_table(std::begin(cases), std::end(cases));
}

TEST(HostileScripts, EndlessWorkAndMemoryEndAsScriptErrors) {
  const Hostile cases[] = {
      {"an endless loop", "local n = 0\nwhile true do n = n + 1 end\n", 2, "script ran too long"},
      {"an endless loop that catches its error",
       "while true do\n  pcall(function() while true do end end)\nend\n", 2, "script ran too long"},
      {"an endless __tostring of an error",
       "error(setmetatable({}, {__tostring = function() while true do end end}))\n", 1,
       "script ran too long"},
      {"an endless __close",
       "do\n  local x <close> = setmetatable({}, {__close = function() while true do end end})\n"
       "end\n",
       2, "script ran too long"},
      {"an endless timeout", "game.timeout_x(50, function()\n  while true do end\nend)\n", 2,
       "script ran too long"},
      {"an endless hook", "game.add_to_hook('move:', function() while true do end end)\n", 1,
       "script ran too long"},
      {"a hook calling itself",
       "game.add_to_hook('move:', function() game.call_hook('move:') end)\n", 1, "stack overflow"},
      {"a Lua recursion", "local function f() return 1 + f() end\nf()\n", 1, "not enough memory",
       "post-init", "script ran too long"},
      {"too many calls", "for i = 1, 20000 do game.get_dust(game.the_player) end\n", 1,
       "game.the_player: too many calls into the game (a script may make 10000 in one run)"},
      {"a flood of log lines", "for i = 1, 20000 do print(i) end\n", 1,
       "print: too many calls into the game"},
      {"a memory bomb", "\nlocal s = string.rep('x', 1e9)\n", 2,
       "not enough memory (a script may hold 64 MB)"},
      {"a string too long for Lua", "local s = string.rep('x', 1e10)\n", 1,
       "resulting string too large"},
      {"a doubling string", "local s = 'x'\nwhile true do s = s .. s end\n", 2,
       "not enough memory"},
      // Filling 64 MB of table is also close to a second of the sanitizer build's processor
      // time: on a loaded machine the time limit can come first (a FLAKY line before).
      {"a growing table", "local t = {}\nfor i = 1, 1e9 do t[i] = i end\n", 2, "not enough memory",
       "post-init", "script ran too long"},
      {"an endless loop under a handler that never finishes",
       "xpcall(function() while true do end end, function() while true do end end)\n", 1,
       "script ran too long"},
      {"an error whose handler never finishes",
       "xpcall(error, function()\n  while true do end\nend)\n", 2, "script ran too long"},
      // The entries of one frame share its budget: each spin below stays within an entry's
      // second (on a machine slow enough to pass it, that entry's limit ends it first).
      {"timeouts of one frame that each spin",
       "local function spin() local n = 0 for i = 1, 2e7 do n = n + i end return n end\n"
       "for i = 1, 200 do game.timeout_x(10, spin) end\n",
       1, "script ran too long in one frame (the scripts may take 2 s of a frame"},
      {"procedures on the move: hook that each spin",
       "local function spin() local n = 0 for i = 1, 2e7 do n = n + i end return n end\n"
       "for i = 1, 200 do game.add_to_hook('move:', spin) end\n",
       1, "script ran too long in one frame"},
      {"an honest heavy script in every frame",
       "local function work()\n"
       "  local t = {}\n"
       "  for i = 1, 50000 do t[i] = {i} end\n"
       "  for i = 1, 500 do game.get_health(game.the_player) end\n"
       "  game.timeout_x(0, work)\n"
       "end\n"
       "work()\n",
       0, ""},
      // Three heavy procedures on a hook, called at once from a timeout, each writing a store,
      // beside threads that take most of the processor: the machine's load is not the script's.
      // Where the disk itself keeps the writes waiting past the frame's 2 s, the frame's error
      // is sound too; the budget's account of the waits tells the two apart.
      {"an honest script heavy for one frame on a busy machine",
       "local function heavy()\n"
       "  local n = 0\n"
       "  for i = 1, 5e6 do n = n + i % 7 end\n"
       "  game.tutorial_stage = 'column:'\n"
       "end\n"
       "for i = 1, 3 do game.add_to_hook('column:', heavy) end\n"
       "game.timeout_x(10, function() game.call_hook('column:') end)\n",
       0, "", "post-init", "script ran too long in one frame", 4},
      {"a timeout that arms itself before it is due",
       "local function again()\n  game.timeout_x(-1, again)\nend\nagain()\n", 0, ""},
      // What a script makes the game hold is counted, each kind against its own bound.
      {"timeouts without end",
       "local function more()\n"
       "  for i = 1, 1000 do game.timeout_x(1e9, print) end\n"
       "  game.timeout_x(0, more)\n"
       "end\n"
       "more()\n",
       2, "game.timeout_x: too many timeouts waiting: scripts may not go past 10000"},
      // Each run adds a thousand hooks, and counting them takes longer the more are there: on a
      // loaded machine the time limit of a run can come before the bound (a FLAKY line before).
      {"hooks without end",
       "local function more()\n"
       "  for i = 1, 1000 do game.add_to_hook('move:', function() end) end\n"
       "  game.timeout_x(0, more)\n"
       "end\n"
       "more()\n",
       2, "game.add_to_hook: too many procedures on the hooks: scripts may not go past 10000",
       "post-init", "script ran too long"},
      // A hundred MB of closures over forty entries: each entry stays far inside its second on a
      // loaded machine, while the whole would pass the script memory limit if a removed
      // procedure stayed behind.
      {"hooks added and removed again and again",
       "local n = 0\n"
       "local function more()\n"
       "  for i = 1, 250 do\n"
       "    local big = string.rep('x', 10000) .. i\n"
       "    local f = function() return big end\n"
       "    game.add_to_hook('bolt:', f)\n"
       "    game.remove_from_hook('bolt:', f)\n"
       "  end\n"
       "  n = n + 1\n"
       "  if n < 40 then game.timeout_x(0, more) end\n"
       "end\n"
       "more()\n",
       0, ""},
      {"splash lines without end",
       "local function more()\n"
       "  for i = 1, 1000 do game.splash_now('x') end\n"
       "  game.timeout_x(0, more)\n"
       "end\n"
       "more()\n",
       2, "game.splash_now: too many lines waiting to be shown: scripts may not go past 10000"},
      {"splash animations without end",
       "local function more()\n"
       "  for i = 1, 1000 do game.splash('x') end\n"
       "  game.timeout_x(0, more)\n"
       "end\n"
       "more()\n",
       2, "game.splash: too many lines waiting to be shown"},
      {"lore books without end",
       "local names = {}\n"
       "for i = 1, 5 do names[#names + 1] = './lore/notes-0' .. i .. '.txt' end\n"
       "for i = 1, 10 do names[#names + 1] = string.format('./lore/wall-%02d.txt', i) end\n"
       "for i = 1, 15 do\n"
       "  for j = 1, 15 do game.add_lore_book(names[i] .. ' ' .. names[j]) end\n"
       "end\n",
       5, "game.add_lore_book: too many lore books added: scripts may not go past 100"},
      {"pools without end",
       "local function more()\n"
       "  for i = 1, 100 do game.add_tween_pool() end\n"
       "  game.timeout_x(0, more)\n"
       "end\n"
       "more()\n",
       2, "game.add_tween_pool: too many things in the game: scripts may not go past 10000"},
      {"dust marks and mucus without end",
       "local function more()\n"
       "  for i = 1, 500 do game.spawn_dust_circle_x(1, 1) game.spawn_mucus_x(2, 2) end\n"
       "  game.timeout_x(0, more)\n"
       "end\n"
       "more()\n",
       2, "too many things in the game: scripts may not go past 10000"},
      {"pop-up texts without end",
       "local function more()\n"
       "  for i = 1, 1000 do game.pop_text(game.the_player, 'x') end\n"
       "  game.timeout_x(0, more)\n"
       "end\n"
       "more()\n",
       2, "game.pop_text: too many things in the game"},
      {"an honest script's share",
       "local t = {}\n"
       "for i = 1, 50000 do t[i] = {i} end\n"
       "for i = 1, 100 do game.timeout_x(i * 10, function() t[i] = nil end) end\n"
       "for i = 1, 20 do game.add_to_hook('move:', function() end) end\n"
       "for i = 1, 20 do game.splash_now('LINE ' .. i) end\n"
       "for i = 1, 50 do game.add_lore_book('./lore/notes-01.txt ./lore/wall-02.txt') end\n"
       "for y = 0, 3 do\n"
       "  for x = 0, 17 do game.spawn_mucus_x(x, y) game.explode_effect(x, y) end\n"
       "end\n",
       0, ""},
  };
  run_table(std::begin(cases), std::end(cases));
}

// The errors a script meets where the game makes their text, met with the script's memory full:
// the text cannot be made, and Lua raises "not enough memory" with longjmp from where it was
// being made; and Lua's own buffers made at the deepest C level, where neither their closing
// nor their finalizer can run.  Nothing is lost on the way (LeakSanitizer, in the sanitizer
// build, sees no leak).
TEST(HostileScripts, ScriptsAtTheirLimitsLoseNothing) {
  // at_the_cap(times, code): code (a chunk named with 58 characters, so that each place it names
  // is a long string of its own) run that many times with the script's memory full to its last
  // few bytes, each protected; then the memory is let go.  The memory is filled over a few
  // frames (it takes a while), and no garbage is left whose collection would make room.  The
  // code is run once before, with room (the global at_cap false, true at the cap).  The tries
  // are made from a function with a large frame, after calls deep enough to leave call records
  // behind, so that the Lua stack and the call records a try needs are there (each error a
  // pcall catches gives some of them back, and what it gives back is taken up again before the
  // next try).  The runs follow one another; after the last an error says so (line 35).
  const std::string at_the_cap =
      "local keep, n = nil, 0\n"
      "local function piece_of(size) local p = 'x' while #p < size do p = p .. p end return p end\n"
      "local pieces = {piece_of(1048576), piece_of(8192), piece_of(128), 'x'}\n"
      "local crumbs, c = {}, 0\n"
      "for i = 1, 10000 do crumbs[i] = false end\n"
      "local function more(piece, goal)\n"
      "  while collectgarbage('count') < goal do n = n + 1 keep = {keep, piece .. n} end\n"
      "end\n"
      "local function crumble() while true do c = c + 1 crumbs[c] = 'x' .. c end end\n"
      "local function deep(k) if k > 0 then pcall(deep, k - 1) end end\n"
      "local runs = {}\n"
      "local function fill_and_try()\n"
      "  if pcall(more, pieces[1], collectgarbage('count') + 16384) then return false end\n"
      "  pcall(runs[1].f)\n"
      "  collectgarbage()\n"
      "  pcall(more, pieces[1], math.huge)\n"
      "  deep(20)\n"
      "  for k = 2, #pieces do pcall(more, pieces[k], math.huge) end\n"
      "  at_cap = true\n"
      "  for i = 1, runs[1].times do pcall(crumble) pcall(runs[1].f) end\n"
      "  at_cap = false\n"
      "  return true\n"
      "end\n"
      "local names = {}\n"
      "for i = 1, 180 do names[i] = 'v' .. i end\n"
      "local roomy = load('local f = ... local ' .. table.concat(names, ', ') ..\n"
      "                  ' local done = f() return done')\n"
      "at_cap = false\n"
      "local function step()\n"
      "  if not roomy(fill_and_try) then return game.timeout_x(0, step) end\n"
      "  keep, n = nil, 0\n"
      "  for i = 1, c do crumbs[i] = false end\n"
      "  c = 0\n"
      "  collectgarbage()\n"
      "  if table.remove(runs, 1) and #runs == 0 then error('every run at the cap is done') end\n"
      "  game.timeout_x(0, step)\n"
      "end\n"
      "local long_name = '=' .. string.rep('n', 58)\n"
      "local function at_the_cap(times, code)\n"
      "  runs[#runs + 1] = {times = times, f = assert(load(code, long_name))}\n"
      "  if #runs == 1 then game.timeout_x(0, step) end\n"
      "end\n";  // 42 lines
  const std::string scripts[] = {
      at_the_cap + "at_the_cap(300, 'return game.no_such_name')\n",
      at_the_cap + "at_the_cap(300, 'game.now_ms = 1')\n",
      at_the_cap + "at_the_cap(300, 'game.display(1)')\n",
      at_the_cap +
          "at_the_cap(300, 'if at_cap then game.player_alive_p()\\n'\n"
          "  .. 'else for i = 1, 1e4 do game.player_alive_p() end end')\n",
      at_the_cap +
          "function spin() while true do end end\n"
          "at_the_cap(1, 'if at_cap then spin() end')\n",
      // The deepest C level a script reaches (a pcall there fails), and a library function that
      // builds its result in a buffer of Lua's (a block with a finalizer), called there again and
      // again: the buffer can be neither closed nor finalized.
      "local deepest = 0\n"
      "local function probe(level) deepest = level pcall(probe, level + 1) end\n"
      "probe(1)\n"
      "local parts = {string.rep('x', 70000)}\n"
      "local function join() return table.concat(parts) end\n"
      "local function at(level)\n"
      "  if level < deepest - 1 then return pcall(at, level + 1) end\n"
      "  for i = 1, 100 do pcall(join) end\n"
      "end\n"
      "at(1)\n"
      "collectgarbage()\n",
  };
  const char* const done = "every run at the cap is done";
  const Hostile cases[] = {
      {"an unknown name read at the memory cap", scripts[0].c_str(), 35, done},
      {"a read-only variable written at the memory cap", scripts[1].c_str(), 35, done},
      {"a procedure's failure at the memory cap", scripts[2].c_str(), 35, done},
      {"calls past the limit at the memory cap", scripts[3].c_str(), 35, done},
      {"a script out of time at the memory cap", scripts[4].c_str(), 43, "script ran too long"},
      {"Lua's buffers at the deepest C level", scripts[5].c_str(), 0, ""},
  };
  run_table(std::begin(cases), std::end(cases));
  EXPECT_TRUE(testing_support::no_leaks_so_far()) << "LeakSanitizer's report is on standard error";
}

// Deaths without a turn between them (a script's, every frame): the killed leave nothing behind
// once their fall has played.
TEST(HostileScripts, DeathsLeaveNothingBehind) {
  struct Case {
    const char* name;
    const char* kill;  // Lua: kills the thing made on cell (x, y)
  };
  const Case cases[] = {
      {"die_x", "game.die_x(game.spawn_mucus_x(x, y))"},
      {"die_and_delete_x", "game.die_and_delete_x(game.spawn_mucus_x(x, y))"},
      {"the game's attack", "game.attack_x(game.the_player, game.spawn_lamb_x(x, y), 0, 100, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    // 6 deaths a frame on the top row, away from the player.
    write_script(dir.path(), "post-init",
                 std::string("local function kill()\n"
                             "  local y = 0\n"
                             "  for x = 0, 5 do ") +
                     c.kill +
                     " end\n"
                     "  game.timeout_x(0, kill)\n"
                     "end\n"
                     "game.timeout_x(0, kill)\n");
    HeadlessGame h(7, dir.path().string());
    // 900 deaths; about 80 bodies fall at any time (a fall lasts 14 frames).
    for (int frame = 0; frame < 150; ++frame) h.frame();
    EXPECT_LT(h.game().board.bodies.size(), 500u) << "records of the killed kept";
  }
}

// Every entry's error reaches the log as ERROR lines: the message with its place, then the
// Lua traceback, before the failure travels on.
TEST(HostileScripts, ScriptErrorsReachTheLogWithTheirTraceback) {
  struct Case {
    const char* name;
    const char* script;
    const char* message;
    const char* frame;  // a line of the traceback; none for a file refused before it ran
    const char* file = "post-init";
  };
  const Case cases[] = {
      {"the body", "local function f()\n  error({})\nend\nf()\n",
       "script error: scripts/post-init.lua (the body): scripts/post-init.lua:2: table: 0x",
       "scripts/post-init.lua:4: in main chunk"},
      {"a timeout", "game.timeout_x(10, function()\n  error('late')\nend)\n",
       "script error: scripts/post-init.lua (a timeout): scripts/post-init.lua:2: late",
       "scripts/post-init.lua:2: in function"},
      {"a hook", "game.add_to_hook('move:', function()\n  local x = nil + 1\nend)\n",
       "script error: scripts/post-init.lua (a hook): scripts/post-init.lua:2: attempt to perform "
       "arithmetic on a nil value",
       "scripts/post-init.lua:2: in function"},
      {"a compiled file",
       "\x1b"
       "LuaT\x19\x93\r\n\x1a\n",
       "script error: scripts/post-init.lua (the body): attempt to load a binary chunk", nullptr},
      // The place in a message is the message's: the host names the script from what it knows.
      {"a chunk named '='", "\nload('while true do end', '=')()\n",
       "script error: scripts/post-init.lua (the body): :1: script ran too long",
       "scripts/post-init.lua:2: in main chunk"},
      {"another script's place written into a message",
       "error('scripts/pre-init.lua:1: attempt to index a nil value', 0)\n",
       "script error: scripts/post-init.lua (the body): scripts/pre-init.lua:1: attempt to index",
       "scripts/post-init.lua:1: in main chunk"},
      {"a timeout loaded under the name of the game",
       "game.timeout_x(10, load('error(\"boom\")', '=game'))\n",
       "script error: scripts/post-init.lua (a timeout): game:1: boom", "game:1: in "},
      {"a pre-init hook that fails in the game",
       "game.add_to_hook('move:', function() error('from pre-init') end)\n",
       "script error: scripts/pre-init.lua (a hook): scripts/pre-init.lua:1: from pre-init",
       "scripts/pre-init.lua:1: in function", "pre-init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    write_script(dir.path(), c.file, c.script);
    testing_support::LogCapture log;
    EXPECT_THROW(
        {
          HeadlessGame h(7, dir.path().string());
          play(h);
        },
        ScriptError);
    EXPECT_TRUE(log.contains("ERROR", c.message));
    EXPECT_EQ(log.contains("ERROR", "stack traceback:"), c.frame != nullptr);
    if (c.frame) EXPECT_TRUE(log.contains("ERROR", c.frame));
  }
}

// What scripts make the program log is one line for each line asked for, with control
// characters as spaces (a text cannot be split into several lines), and at most 8 MB a run:
// past that their lines are dropped, with one WARNING naming where.  The game plays on.
TEST(HostileScripts, WhatScriptsMakeTheGameLogIsPlainAndBounded) {
  struct Case {
    const char* name;
    const char* script;
    const char* logged;  // the message of a SYSTEM line, or nothing to look for
    bool flood;          // the scripts' share of the log is used up
  };
  const Case cases[] = {
      {"a forged ERROR line printed", "print('x\\n[ERROR] 2026-01-01 00:00:00: main: HALT\\r')\n",
       "script: x [ERROR] 2026-01-01 00:00:00: main: HALT ", false},
      {"a forged line displayed", "game.display('y\\n[ERROR] z: HALT\\0\\27[2J\\127')\n",
       "y [ERROR] z: HALT  [2J ", false},
      {"a long display", "game.display(string.rep('d', 4500))\n", "dddd... (500 more bytes)",
       false},
      // display writes the text alone: it may read exactly like a line of the program's own.
      {"a displayed line like the program's own", "game.display('System shutdown')\n",
       "System shutdown", false},
      {"a flood of printed lines",
       "local line = string.rep('p', 3990)\n"
       "local function flood()\n"
       "  for i = 1, 200 do print(line) end\n"
       "  game.timeout_x(10, flood)\n"
       "end\n"
       "flood()\n",
       nullptr, true},
      {"a flood displayed",
       "local line = string.rep('d', 3990)\n"
       "local function flood()\n"
       "  for i = 1, 200 do game.display(line) end\n"
       "  game.timeout_x(10, flood)\n"
       "end\n"
       "flood()\n",
       nullptr, true},
      {"a flood of the game's own lines",
       "local f = function() end\n"
       "local function flood()\n"
       "  for i = 1, 2500 do game.remove_from_hook('move:', f) end\n"
       "  game.timeout_x(10, flood)\n"
       "end\n"
       "flood()\n",
       nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    write_script(dir.path(), "post-init", c.script);
    testing_support::LogCapture log;
    {
      HeadlessGame h(7, dir.path().string());
      // Each frame runs one timeout of a flood, which writes at most 800 KB: a small part of
      // what an entry could do in its second, so that the flood never meets the time limit.
      for (int frame = 0; frame < 60; ++frame) h.frame();
    }
    std::size_t bytes = 0;  // as written: "[TYPE] YYYY-MM-DD HH:MM:SS: message\n"
    int warnings = 0;
    bool found = c.logged == nullptr;
    for (const auto& line : log.lines()) {
      EXPECT_EQ(std::count_if(line.message.begin(), line.message.end(),
                              [](char ch) { return static_cast<unsigned char>(ch) < 32; }),
                0)
          << line.message.substr(0, 100);
      if (line.type == "WARNING") {
        ++warnings;
        EXPECT_NE(line.message.find("Start-up scripts have made the program log 8 MB this run; "
                                    "their further log lines are dropped (the first from "
                                    "scripts/post-init.lua:"),
                  std::string::npos)
            << line.message;
        continue;
      }
      bytes += 1 + line.type.size() + 2 + 19 + 2 + line.message.size() + 1;
      if (c.logged && line.type == "SYSTEM" && core::string_suffix_p(c.logged, line.message))
        found = true;
    }
    EXPECT_TRUE(found) << c.logged;
    EXPECT_EQ(warnings, c.flood ? 1 : 0);
    const std::size_t limit = std::size_t{8} << 20;
    EXPECT_LE(bytes, limit + 65536) << "the game's own lines besides the scripts' 8 MB";
    if (c.flood) EXPECT_GE(bytes, limit - 4096 - 64) << "dropped only when the next did not fit";
  }
}

TEST(HostileScripts, APrintedLineIsCutAfter4000Bytes) {
  testing_support::TempDir dir;
  write_script(dir.path(), "post-init", "print(string.rep('y', 5000))\n");
  testing_support::LogCapture log;
  HeadlessGame h(7, dir.path().string());
  EXPECT_TRUE(
      log.contains("SYSTEM", "script: " + std::string(4000, 'y') + "... (1000 more bytes)"));
}

}  // namespace

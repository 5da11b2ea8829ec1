// Start-up scripts as a player writes them, run through a headless game: the bytes choose a
// script (a few steps, each a call of one of the game's procedures, a read or write of one of
// its variables, a timeout or a hook whose function takes further steps later), written as
// pre-init.lua, post-init.lua or both; then a game is built and played for a few key presses and
// taps. Arguments come from a small pool per kind (cells, entities, directions, texts, ...) with
// edge values mixed in (0, -1, 18, 1e308, 0/0, huge strings, nil, the wrong kind, a gone
// entity, functions).  Calls are wrapped in pcall, so that a refused one lets the script go on;
// a few are not, so that a script error also leaves from inside timeouts, hooks and turns.
//
// Among the steps: hooks (the move: hook mostly, which runs before the player's step is made)
// whose functions move things, dashes that push, a chip's knock, the eye's swap, a teleport,
// some after things were marked for deletion or brought to health 0.
//
// A script error is what a script may cause; anything else (another exception, a sanitizer
// report, a crash, a hang, memory past the fuzzer's limit, two things on one cell of the board
// after any frame) is a fault of the game.  The work
// per input is small: a handful of steps, at most work_limit entries into generated functions
// and a few hundred frames per key press or tap.  With FUZZ_SHOW_SCRIPTS set in the environment
// each input's scripts and inputs are written to standard error first.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/events.h"
#include "game/board/occupancy.h"
#include "game/headless.h"
#include "game/world/entity_model.h"
#include "game/world/positions.h"
#include "game/world/script/script.h"
#include "game/world/store.h"
#include "game_folder.h"

namespace {

// ---- what a script can reach ------------------------------------------------------------------

// The game's procedures and the kinds of their arguments, one letter each:
//   e an entity        c a cell (two numbers)   n a number         w a small whole number
//   m a delay in ms    v a speed                 d a direction      D directions ("up left")
//   h a hook name      f a function              s a text           i an item name
//   b a boolean        L lore book names         W a wall handler   K a collision handler
// A procedure bound in the game but missing here is still called, with arguments of any kind;
// a name here that the game does not bind stops the target at once (the table is stale).
struct Procedure {
  const char* name;
  const char* args;
};
constexpr Procedure procedures[] = {
    // Time and hooks.
    {"timeout_x", "mf"},
    {"reset_simple_timeouts", ""},
    {"declare_hook", "h"},
    {"add_to_hook", "hf"},
    {"remove_from_hook", "hf"},
    {"call_hook", "h"},
    // Output.
    {"display", "s"},
    {"splash_now", "s"},
    {"splash", "s"},
    {"pop_text", "es"},
    {"number_text", "n"},
    {"turn_plus", ""},
    // Bodies.
    {"damage", "en"},
    {"heal", "en"},
    {"invigorate", "en"},
    {"enfeeble", "en"},
    {"modify_health", "ef"},
    {"modify_health_cap", "ef"},
    {"get_health", "e"},
    {"get_health_cap", "e"},
    {"get_valence", "e"},
    {"health_zero_p", "e"},
    {"displace", "enn"},
    {"maybe_displace", "enn"},
    {"undisplace", "e"},
    {"displaced_p", "e"},
    {"get_turn_created", "e"},
    {"get_age", "e"},
    {"delete_", "e"},
    {"get_dust", "e"},
    {"get_chips", "e"},
    {"get_entrails", "e"},
    {"get_skulls", "e"},
    {"get_eyeballs", "e"},
    {"incr_dust", "ew"},
    {"incr_chips", "ew"},
    {"incr_entrails", "ew"},
    {"incr_skulls", "ew"},
    {"incr_eyeballs", "ew"},
    {"decr_dust", "ew"},
    {"decr_chips", "ew"},
    {"decr_entrails", "ew"},
    {"decr_skulls", "ew"},
    {"decr_eyeballs", "ew"},
    {"sticky_p", "e"},
    // Tags.
    {"player_p", "e"},
    {"column_p", "e"},
    {"not_column_p", "e"},
    {"impassable_p", "e"},
    {"make_impassable", "e"},
    {"make_passable", "e"},
    {"blocking_p", "e"},
    {"make_blocking", "e"},
    {"make_non_blocking", "e"},
    {"health_absorbing_p", "e"},
    {"slick_p", "e"},
    {"not_slick_p", "e"},
    {"part_of_lore_viewer_p", "e"},
    {"make_part_of_lore_viewer", "e"},
    {"make_not_part_of_lore_viewer", "e"},
    {"to_delete_p", "e"},
    {"mark_as_to_delete", "e"},
    {"mark_as_not_to_delete", "e"},
    // Geometry.
    {"point_on_board_p", "c"},
    {"random_direction", ""},
    // Spawners.
    {"spawn_skeleton_x", "cnw"},
    {"spawn_brute_x", "c"},
    {"spawn_bloat_x", "c"},
    {"spawn_lamb_x", "c"},
    {"spawn_egg_x", "ci"},
    {"spawn_mari_lwyd_x", "c"},
    {"spawn_skeleton_archer_x", "c"},
    {"spawn_lithoxoos_x", "c"},
    {"spawn_spectral_mage_x", "c"},
    {"spawn_tongue_amalgam_x", "c"},
    {"spawn_evil_column_x", "cn"},
    {"spawn_skeleton_valkyrie", "c"},
    {"spawn_undead_knight", "c"},
    {"spawn_mucus_x", "c"},
    {"spawn_lightning_x", "cd"},
    {"spawn_dummy_x", "c"},
    {"put_monster_in_gate", "e"},
    // Combat and effects.
    {"calculate_damage", "nnnnnn"},
    {"attack_x", "eennn"},
    {"die_x", "e"},
    {"die_and_delete_x", "e"},
    {"delete_dureme_x", "e"},
    {"explode_x", "e"},
    {"spit_x", "ec"},
    {"player_alive_p", ""},
    {"get_bolt_range", ""},
    {"dash_x", "edwvWK"},
    {"get_push_clearance", "ed"},
    {"bone_chip_x", "eDv"},
    {"bone_chip_single_x", "edv"},
    {"cloudy_eye_x", "ed"},
    {"cloudy_eye_simple_x", "edb"},
    {"bolt", "ed"},
    {"teleport_x", "eec"},
    {"init_pool", ""},
    {"add_absorb_pool", ""},
    {"add_empty_health_pool", ""},
    {"add_full_health_pool", ""},
    {"add_pop_pool", ""},
    {"add_tween_pool", ""},
    {"breakdown_highlights", ""},
    {"setup_bolt_highlights", ""},
    {"setup_dash_highlights", ""},
    {"setup_column_highlights", ""},
    {"setup_eyeball_shard_highlights", "b"},
    {"spawn_dust_circle_x", "c"},
    {"arrow_angle", "nnnn"},
    {"explode_effect", "c"},
    {"tiny_explode_effect", "c"},
    {"absorb_effect", "eew"},
    // Screens.
    {"lore_book", "L"},
    {"add_lore_book", "L"},
    {"lore_data_fragment_count", ""},
    {"mark_next_unfound_page_found", "w"},
    {"cue_cardinal_hints", "c"},
    {"kill_cardinal_hints", ""},
};

// The game's variables and the kind of value they take (0: read-only); besides the letters
// above, o a sound state and t a tutorial stage.
struct Variable {
  const char* name;
  char value;
};
constexpr Variable variables[] = {
    {"turn_counter", 'w'}, {"invincible_mode", 'b'},
    {"sound_state", 'o'},  {"tutorial_stage", 't'},
    {"now_ms", 0},         {"dt", 0},
    {"the_player", 0},     {"floor", 0},
};

// Values of each kind that the game takes (mostly), as Lua expressions.
using Pool = std::vector<const char*>;
const Pool& pool_of(char kind) {
  static const Pool entities{"game.the_player", "v[1]", "v[2]", "v[3]", "v[4]", "gone",
                             "game.floor"};
  static const Pool numbers{"0", "1", "2", "3", "5", "10", "100", "0.5", "-1", "1000"};
  static const Pool wholes{"0", "1", "2", "3", "5", "100", "-1"};
  static const Pool delays{"0", "-1", "1", "10", "16", "50", "200", "1000", "3000"};
  static const Pool speeds{"0.01", "0.02", "0.1", "1", "0.001", "100"};
  static const Pool directions{"'up'",    "'down'", "'left'",
                               "'right'", "'up:'",  "game.random_direction()"};
  static const Pool direction_lists{"'up'", "'up left'", "'down right up left'", "''", "'left:'"};
  static const Pool hooks{"'start:'",  "'move:'", "'bump:'", "'any-item:'",
                          "'column:'", "'bolt:'", "'move'"};
  static const Pool texts{"'HELLO'", "''", "'A\\nB'", "string.rep('W', 999)", "'%d %s'"};
  static const Pool items{"'skull'", "'dust-and-chips'",  "'entrails'", "'cloudy-eye'",
                          "'tome'",  "'heart-container'", "nil"};
  static const Pool booleans{"true", "false"};
  static const Pool lore{"'./lore/notes-01.txt'", "'./lore/wall-03.txt'",
                         "'./lore/notes-02.txt ./lore/wall-10.txt'", "'./lore/notes-05.txt'"};
  static const Pool walls{"'null'", "'damage'", "nil"};
  static const Pool collisions{"'null'", "'entrails'", "'undead-knight'", "nil"};
  static const Pool sounds{"'sound-and-music:'", "'sound-only:'", "'muted:'", "'muted'"};
  static const Pool stages{"'begin:'",        "'move:'", "'column:'", "'bolt:'", "'bolt-notes:'",
                           "'bolt-notes-2:'", "'bump:'", "'items:'",  "'done:'"};
  static const Pool none{"nil"};
  switch (kind) {
    case 'e':
      return entities;
    case 'n':
      return numbers;
    case 'w':
      return wholes;
    case 'm':
      return delays;
    case 'v':
      return speeds;
    case 'd':
      return directions;
    case 'D':
      return direction_lists;
    case 'h':
      return hooks;
    case 's':
      return texts;
    case 'i':
      return items;
    case 'b':
      return booleans;
    case 'L':
      return lore;
    case 'W':
      return walls;
    case 'K':
      return collisions;
    case 'o':
      return sounds;
    case 't':
      return stages;
    default:
      return none;
  }
}

// Values of no kind in particular: the edges of every kind, and the wrong kinds.
const Pool hostile{"0",
                   "-1",
                   "17",
                   "18",
                   "9",
                   "-0.0",
                   "0.5",
                   "1e308",
                   "-1e308",
                   "1e-300",
                   "0/0",
                   "math.huge",
                   "-math.huge",
                   "math.maxinteger",
                   "math.mininteger",
                   "2^53",
                   "nil",
                   "true",
                   "''",
                   "'a\\0b'",
                   "string.rep('x', 70000)",
                   "{}",
                   "game",
                   "print",
                   "game.the_player",
                   "game.floor",
                   "gone",
                   "v[1]",
                   "v[2]",
                   "setmetatable({}, {__index = error, __tostring = error})",
                   "f[1]",
                   "f[2]"};

// What a player does: a key (the arrows, a pass, the items' and the bolt's and the column's
// cues, the debug prefix, escape, enter) or a tap on one of the buttons (tap + its index in
// ScreenState, from the column's to the sound's).
constexpr int tap = 1000;
constexpr int inputs[] = {tap + 0,
                          tap + 1,
                          tap + 2,
                          tap + 3,
                          tap + 4,
                          tap + 5,
                          tap + 6,
                          tap + 7,
                          tap + 8,
                          tap + 9,
                          core::EVENT_KEYUP,
                          core::EVENT_KEYDOWN,
                          core::EVENT_KEYLEFT,
                          core::EVENT_KEYRIGHT,
                          ' ',
                          'z',
                          'c',
                          '1',
                          '2',
                          '3',
                          '4',
                          '5',
                          '0',
                          'b',
                          'd',
                          'i',
                          'l',
                          't',
                          '?',
                          '+',
                          '-',
                          core::EVENT_KEYESCAPE,
                          core::EVENT_KEYENTER,
                          core::EVENT_KEYUP};

// Bounds of the work one input makes.
constexpr int steps_limit = 12;       // steps of a script's body
constexpr int inner_steps_limit = 4;  // steps of a generated function
constexpr int depth_limit = 2;        // functions inside functions
constexpr int named_functions = 2;    // f[1], f[2], which may call each other
constexpr int work_limit = 300;       // entries into generated functions, per script
constexpr int inputs_limit = 8;
constexpr int frames_per_input = 240;  // ~4 s of game time

// ---- the bytes as a script --------------------------------------------------------------------

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // A choice among n (0 once the bytes are used up).
  std::size_t pick(std::size_t n) { return at_ < size_ ? data_[at_++] % n : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class ScriptWriter {
 public:
  ScriptWriter(Bytes& bytes, const std::vector<std::string>& unlisted)
      : in_(bytes), unlisted_(unlisted) {}

  // A whole script: what every step may use, the named functions, then the body.
  std::string script() {
    std::string s =
        "local v, f = {}, {}\n"
        "local work = " +
        std::to_string(work_limit) +
        "\n"
        "local function spent() work = work - 1 return work < 0 end\n"
        "local gone\n"
        "do\n"
        "  local ok, e = pcall(game.spawn_dummy_x, 0, 0)\n"
        "  if ok then game.delete_(e) gone = e end\n"
        "end\n";
    for (int i = 1; i <= named_functions; ++i)
      s += "f[" + std::to_string(i) + "] = " + literal(1) + "\n";
    s += steps(steps_limit, 0);
    return s;
  }

 private:
  std::string steps(int most, int depth) {
    std::string s;
    const auto n = in_.pick(static_cast<std::size_t>(most) + 1);
    for (std::size_t i = 0; i < n; ++i) s += step(depth) + "\n";
    return s;
  }

  std::string slot() { return "v[" + std::to_string(1 + in_.pick(4)) + "]"; }

  std::string step(int depth) {
    const std::size_t kind = in_.pick(36);
    if (kind >= 32) return mover_hook(depth);
    if (kind < 16) {
      const Call c = call(depth);
      return slot() + " = select(2, pcall(" + c.callee + c.arguments + "))";
    }
    if (kind < 19) {
      const Call c = call(depth);
      return "pcall(" + c.callee + c.arguments + ")";
    }
    if (kind == 19) {  // unprotected: a refusal ends the script (or the timeout, hook, turn)
      const Call c = call(depth);
      return c.callee + "(" + c.arguments.substr(c.arguments.empty() ? 0 : 2) + ")";
    }
    if (kind < 22) {
      const Variable& var = variables[in_.pick(std::size(variables))];
      return slot() + " = select(2, pcall(function() return game." + std::string(var.name) +
             " end))";
    }
    if (kind < 24) {
      const Variable& var = variables[in_.pick(std::size(variables))];
      return "pcall(function() game." + std::string(var.name) + " = " + value(var.value) + " end)";
    }
    if (kind < 26) return "pcall(game.timeout_x, " + value('m') + ", " + function(depth + 1) + ")";
    if (kind < 28)
      return "pcall(game.add_to_hook, " + value('h') + ", " + function(depth + 1) + ")";
    if (kind == 28)
      return "pcall(f[" + std::to_string(1 + in_.pick(named_functions)) + "], " + value('n') + ")";
    if (kind == 29) return slot() + " = nil collectgarbage()";
    return slot() + " = " + value('e') + " == " + value('e') + " and tostring(" + value('e') + ")";
  }

  // A hook whose function moves things: one to three of a preparation (a mark, a blow to
  // health 0) or a move, each protected.
  std::string mover_hook(int depth) {
    static const Procedure movers[] = {
        {"dash_x", "edwvWK"},           {"dash_x", "edwv"},
        {"bone_chip_single_x", "edv"},  {"cloudy_eye_simple_x", "edb"},
        {"teleport_x", "eec"},          {"mark_as_to_delete", "e"},
        {"mark_as_not_to_delete", "e"}, {"damage", "en"},
        {"get_push_clearance", "ed"},   {"die_x", "e"},
    };
    const std::string hook = in_.pick(4) == 0 ? value('h') : "'move:'";
    std::string body = "function()\nif spent() then return 0 end\n";
    const std::size_t n = 1 + in_.pick(3);
    for (std::size_t i = 0; i < n; ++i) {
      const Call c = call_of(movers[in_.pick(std::size(movers))], depth + 1);
      body += "pcall(" + c.callee + c.arguments + ")\n";
    }
    return "pcall(game.add_to_hook, " + hook + ", " + body + "return 1\nend)";
  }

  // A procedure and its arguments (", a1, a2"): most of the time as many as it takes,
  // sometimes one fewer or one more.
  struct Call {
    std::string callee, arguments;
  };
  Call call(int depth) {
    const std::size_t listed = std::size(procedures);
    const std::size_t i = in_.pick(listed + unlisted_.size());
    if (i < listed) return call_of(procedures[i], depth);
    return call_of(Procedure{unlisted_[i - listed].c_str(), "???"}, depth);
  }
  Call call_of(const Procedure& p, int depth) {
    std::string kinds = p.args;
    Call c{"game." + std::string(p.name), ""};
    switch (in_.pick(8)) {
      case 6:
        if (!kinds.empty()) kinds.pop_back();
        break;
      case 7:
        kinds += '?';
        break;
      default:
        break;
    }
    for (char k : kinds)
      c.arguments +=
          k == 'c' ? ", " + coordinate() + ", " + coordinate() : ", " + argument(k, depth);
    return c;
  }

  std::string coordinate() {
    if (in_.pick(8) == 0) return hostile[in_.pick(std::size(hostile))];
    return std::to_string(in_.pick(18));
  }

  // An argument of kind k, or one of the hostile values.
  std::string argument(char k, int depth) {
    if (k == '?' || in_.pick(6) == 0) return hostile[in_.pick(std::size(hostile))];
    if (k == 'f') return function(depth + 1);
    return value(k);
  }

  std::string value(char k) {
    if (k == 0) return hostile[in_.pick(std::size(hostile))];
    const Pool& p = pool_of(k);
    return p[in_.pick(p.size())];
  }

  // A function for a timeout, a hook or a health change: a few steps, then a number; deeper
  // than depth_limit, one of the named ones.
  std::string function(int depth) {
    if (depth > depth_limit || in_.pick(4) == 0)
      return "f[" + std::to_string(1 + in_.pick(named_functions)) + "]";
    return literal(depth);
  }
  std::string literal(int depth) {
    return "function(h)\nif spent() then return 0 end\n" + steps(inner_steps_limit, depth) +
           "return " + (in_.pick(4) == 0 ? hostile[in_.pick(std::size(hostile))] : "h or 1") +
           "\nend";
  }

  Bytes& in_;
  const std::vector<std::string>& unlisted_;
};

// ---- the game ---------------------------------------------------------------------------------

// The procedures and variables the game binds that the tables above do not list; stops the
// target when a listed name is not bound.
const std::vector<std::string>& unlisted_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> bound;
    {
      std::filesystem::remove_all(std::filesystem::path(fuzz::game_directory()) / "scripts");
      game::HeadlessGame h(1, fuzz::game_directory());
      bound = h.game().scripts->bound_names();
    }
    std::set<std::string> listed;
    for (const Procedure& p : procedures) listed.insert(p.name);
    for (const Variable& v : variables) listed.insert(v.name);
    for (const std::string& name : listed)
      if (!std::binary_search(bound.begin(), bound.end(), name)) {
        std::fprintf(stderr, "game_scripts: the game binds no %s (fuzz/game_scripts.cpp)\n",
                     name.c_str());
        std::abort();
      }
    std::vector<std::string> rest;
    for (const std::string& name : bound)
      if (!listed.count(name)) rest.push_back(name);
    return rest;
  }();
  return names;
}

struct Plan {
  std::string pre_init, post_init;  // empty: no such file
  std::vector<int> inputs;
};

Plan plan_of(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  Plan plan;
  const std::size_t n = in.pick(inputs_limit + 1);
  for (std::size_t i = 0; i < n; ++i) plan.inputs.push_back(inputs[in.pick(std::size(inputs))]);
  const std::size_t files = in.pick(3);  // post-init, pre-init, both
  ScriptWriter writer(in, unlisted_names());
  if (files != 0) plan.pre_init = writer.script();
  if (files != 1) plan.post_init = writer.script();
  return plan;
}

// Empties the game's folder.
void clear_folder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fuzz::game_directory(), ec))
    fs::remove_all(e.path(), ec);
}

// The folder as a new player's: no stores, no log, only the scripts of this input.
void prepare_folder(const Plan& plan) {
  namespace fs = std::filesystem;
  const fs::path folder(fuzz::game_directory());
  clear_folder();
  fs::create_directories(folder / "scripts");
  if (!plan.pre_init.empty()) std::ofstream(folder / "scripts" / "pre-init.lua") << plan.pre_init;
  if (!plan.post_init.empty())
    std::ofstream(folder / "scripts" / "post-init.lua") << plan.post_init;
}

// Lets go of what the input made outside the game, so that an input ends with as many blocks
// freed as it allocated and the fuzzer keeps its leak check after every input.  The game is gone
// by then, and its stores with it (what still waited had its last try).
void release_input() {
  clear_folder();
}

// A key press, or a tap in the middle of a button (none when the button has no place).
void give(game::HeadlessGame& h, int input) {
  if (input < tap) {
    h.key(input);
    return;
  }
  const game::ScreenState& s = h.game().screens;
  const game::Entity buttons[] = {
      s.column_button, s.wait_button,     s.bolt_button,    s.skull_button, s.dust_button,
      s.chip_button,   s.entrails_button, s.eyeball_button, s.lore_button,  s.mute_button};
  const game::Entity& b = buttons[input - tap];
  if (!b || !ecs::entity_has_component_p(b, game::c_position)) return;
  const game::Pos p = game::get_position_copy(b);
  h.tap(static_cast<int>(p.x) + 12, static_cast<int>(p.y) + 12);
}

}  // namespace

// Frames until the game takes input again (at most limit), two things on one cell after any of
// them stopping the target.
void settle_checked(game::HeadlessGame& h, int limit) {
  for (int n = 0; n == 0 || (!h.idle() && n < limit); ++n) {
    h.frame();
    if (const std::optional<game::Pos> p = game::doubly_held_cell(h.game())) {
      std::fprintf(stderr, "game_scripts: two things on cell (%g, %g)\n", p->x, p->y);
      std::abort();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Plan plan = plan_of(data, size);
  static const bool show = std::getenv("FUZZ_SHOW_SCRIPTS") != nullptr;
  if (show) {
    std::fprintf(stderr, "-- pre-init.lua\n%s-- post-init.lua\n%s-- inputs", plan.pre_init.c_str(),
                 plan.post_init.c_str());
    for (int k : plan.inputs) std::fprintf(stderr, " %d", k);
    std::fprintf(stderr, "\n");
  }
  prepare_folder(plan);
  try {
    game::HeadlessGame h(1, fuzz::game_directory());
    settle_checked(h, frames_per_input);
    for (int k : plan.inputs) {
      give(h, k);
      settle_checked(h, frames_per_input);
    }
  } catch (const game::ScriptError& e) {
    // What a script may cause.
    if (show) std::fprintf(stderr, "-- script error: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game_scripts: a failure that is not a script error: %s\n", e.what());
    std::abort();
  }
  release_input();
  return 0;
}

// Input storms: seeded random keys (every key the game knows, the debug commands behind t
// included, and some it does not), taps and swipes over many games on the headless driver,
// with the game's invariants checked after every turn: no failure, at most one living thing
// per cell, health from 0 to not far above its (soft) cap, a bounded number of entities, no
// animation built and left unstarted, stores that still parse, the aiming prompt shown exactly
// while a direction is awaited, and a game that takes input again after every turn; and after
// every frame, no two things holding one cell.  A start-up script breeds lambs, eggs and items
// far more often than a short game would, so that layings and hatchings come under the storm.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/events.h"
#include "core/value.h"
#include "ecs/alist.h"
#include "ecs/registry.h"
#include "ecs/system.h"
#include "game/board/occupancy.h"
#include "game/headless.h"
#include "game/support/program_folder.h"
#include "game/support/prompt.h"
#include "game/world/body.h"
#include "support/temp_dir.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

// Every key of the key table, the arrows and the space bar, plus keys that mean nothing.
// The debug prefix t is weighted up so that its commands (spawns, turn jumps, invincibility,
// lore-writing mode, dropping the lore store) come up often.
const std::vector<int>& storm_keys() {
  static const std::vector<int> keys = {core::EVENT_KEYUP,
                                        core::EVENT_KEYDOWN,
                                        core::EVENT_KEYLEFT,
                                        core::EVENT_KEYRIGHT,
                                        core::EVENT_KEYUP,
                                        core::EVENT_KEYDOWN,
                                        core::EVENT_KEYLEFT,
                                        core::EVENT_KEYRIGHT,
                                        core::EVENT_KEYESCAPE,
                                        core::EVENT_KEYENTER,
                                        ' ',
                                        '+',
                                        '-',
                                        '0',
                                        '1',
                                        '2',
                                        '3',
                                        '4',
                                        '5',
                                        '6',
                                        '7',
                                        '8',
                                        '9',
                                        '?',
                                        'b',
                                        'c',
                                        'd',
                                        'i',
                                        'l',
                                        'p',
                                        't',
                                        't',
                                        't',
                                        'z',
                                        'z',
                                        'c',
                                        'q',
                                        'x',
                                        0,
                                        -5,
                                        255,
                                        0x1b};
  return keys;
}

constexpr double cap_excess_limit = 100.0;
// Killed things still on their way out once a turn has played out (the fall of a kill made
// after the player's action may still be under way).
constexpr std::size_t killed_limit = 20;

// The game's invariants after a turn; the first broken one is returned as text.
std::string broken_invariant(Game& g, const fs::path& dir, std::size_t entity_limit) {
  std::map<std::pair<long long, long long>, int> per_cell;
  std::string why;
  ecs::system_for_each_entity(
      [&](const Entity& e, PosRef& cell, double& health) {
        if ((health < 0.0 || !std::isfinite(health)) && why.empty())
          why = "health " + std::to_string(health) + " below 0";
        if (to_delete_p(e) || health <= 0.0) return;
        if (!std::isfinite(cell->x) || !std::isfinite(cell->y)) {
          why = "a living thing at a non-finite cell";
          return;
        }
        const auto key = std::make_pair(std::llround(cell->x), std::llround(cell->y));
        if (++per_cell[key] == 2 && why.empty())
          why = "two living things on cell (" + std::to_string(key.first) + ", " +
                std::to_string(key.second) + ")";
        // The cap is soft: health above it (absorbed by the bolt) is pulled back a little each
        // turn.  So the bound is the cap plus what a few turns of absorbing can add.
        if (ecs::entity_has_component_p(e, c_health_cap) &&
            health > get_health_cap(e) + cap_excess_limit && why.empty())
          why = std::string(player_p(e) ? "the player's" : "a thing's") + " health " +
                std::to_string(health) + " far above its cap " + std::to_string(get_health_cap(e));
      },
      g.sys.living_on_board);
  if (!why.empty()) return why;
  const Entity& p = g.the_player;
  if (p && ecs::entity_has_component_p(p, c_health)) {
    const double h = get_health(p);
    if (!std::isfinite(h)) return "the player's health is not a number";
    if (ecs::entity_has_component_p(p, c_health_cap) && get_health_cap(p) < 0.0)
      return "the player's health cap is negative";
  }
  // Nothing of a turn stays behind: the killed leave, every animation built was played.
  const LiveCounts live = live_counts(g);
  if (live.entities > entity_limit) return std::to_string(live.entities) + " entities alive";
  if (live.marked_for_deletion > killed_limit)
    return std::to_string(live.marked_for_deletion) + " killed things not gone";
  if (live.never_started_duremes > 0)
    return std::to_string(live.never_started_duremes) + " animations built and never started";
  // The aiming prompt shows exactly while a direction is awaited, whole, and nothing of it is
  // left that no state holds.
  if (const std::string prompt = game_testing::prompt_disagreement(g); !prompt.empty())
    return prompt;
  // A store is parsed again only when its size or time changed since it last parsed well.
  static std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> parsed;
  for (const char* store : {"dbal2", "db-lore", "db-tutorial"}) {
    const fs::path path = dir / store;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) continue;
    const auto stamp = std::make_pair(size, fs::last_write_time(path, ec));
    const std::string key = path.string();
    if (parsed.contains(key) && parsed[key] == stamp) continue;
    try {
      const core::Value v = ecs::read_alist_from_file(key);
      if (!v.is_list()) return std::string(store) + " holds no list";
    } catch (const std::exception& e) {
      return std::string(store) + " does not parse: " + e.what();
    }
    parsed[key] = stamp;
  }
  return {};
}

struct StormEvent {
  std::string text;
  int kind = 0;  // 0 key, 1 tap, 2 swipe
  int a = 0, b = 0, c = 0, d = 0;
};

StormEvent random_event(std::mt19937_64& random) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  StormEvent e;
  const int roll = pick(0, 99);
  if (roll < 70) {
    const std::vector<int>& keys = storm_keys();
    e.a = keys[static_cast<std::size_t>(pick(0, static_cast<int>(keys.size()) - 1))];
    e.text = "key " + std::to_string(e.a);
    return e;
  }
  // Taps mostly on the button rows under the board and the corners' buttons, some anywhere;
  // swipes anywhere, some short enough to count as taps, some off the window.
  auto point = [&](int& x, int& y) {
    const int where = pick(0, 9);
    if (where < 5) {
      x = pick(0, 319);
      y = pick(0, 175);
    } else if (where < 7) {
      x = pick(0, 1) ? pick(280, 319) : pick(0, 40);
      y = pick(440, 479);
    } else if (where < 9) {
      x = pick(0, 319);
      y = pick(0, 479);
    } else {
      x = pick(-50, 370);
      y = pick(-50, 530);
    }
  };
  if (roll < 85) {
    e.kind = 1;
    point(e.a, e.b);
    e.text = "tap " + std::to_string(e.a) + " " + std::to_string(e.b);
  } else {
    e.kind = 2;
    point(e.a, e.b);
    const int length = pick(0, 3) == 0 ? pick(0, 20) : pick(15, 200);
    const double angle = std::uniform_real_distribution<double>(0.0, 6.283185307179586)(random);
    e.c = e.a + static_cast<int>(std::lround(length * std::cos(angle)));
    e.d = e.b + static_cast<int>(std::lround(length * std::sin(angle)));
    e.text = "swipe " + std::to_string(e.a) + " " + std::to_string(e.b) + " " +
             std::to_string(e.c) + " " + std::to_string(e.d);
  }
  return e;
}

void feed(HeadlessGame& h, const StormEvent& e) {
  switch (e.kind) {
    case 0:
      h.key(e.a);
      break;
    case 1:
      h.tap(e.a, e.b);
      break;
    default:
      h.swipe(e.a, e.b, e.c, e.d);
      break;
  }
}

// Lore-writing mode reads lore.txt beside the game: a file with broken UTF-8 in it, so the
// storm also draws that whenever the viewer is open in that mode.
void write_broken_lore_text(const fs::path& dir) {
  std::ofstream(dir / "lore.txt", std::ios::binary)
      << "<c>A TITLE\n"
      << "bad \xff\xfe bytes\n"
      << "cut \xe2\x82\n"
      << "overlong \xc0\xaf and surrogate \xed\xa0\x80\n"
      << std::string(300, 'W') << "\xf0\x9f\n";
}

// Lambs, eggs and items come far more often than in a game of a few dozen turns: before three
// steps of the player in four, a start-up script makes a lamb or an egg, or drops an eye (where
// a lamb goes to lay), at a random cell.
void write_brood_script(const fs::path& dir, std::uint64_t seed) {
  game_testing::write_script(dir, "post-init",
                             "local seed = " + std::to_string(seed) +
                                 "\n"
                                 "local function roll(k)\n"
                                 "  seed = (seed * 1103515245 + 12345) % 2147483648\n"
                                 "  return (seed // 65536) % k\n"
                                 "end\n"
                                 "if not brood then\n"
                                 "  brood = true\n"
                                 "  game.add_to_hook('move:', function()\n"
                                 "    local what, x, y = roll(4), roll(18), roll(18)\n"
                                 "    if what == 0 then pcall(game.spawn_lamb_x, x, y)\n"
                                 "    elseif what == 1 then pcall(game.spawn_egg_x, x, y)\n"
                                 "    elseif what == 2 then\n"
                                 "      local ok, dummy = pcall(game.spawn_dummy_x, x, y)\n"
                                 "      if ok then game.die_x(dummy) end\n"
                                 "    end\n"
                                 "  end)\n"
                                 "end\n");
}

TEST(InputStorm, TwentyThousandRandomEventsKeepTheGameSound) {
  constexpr int games = 20;
  constexpr int events_per_game = 1000;  // 20,000 in all
  // More than a full board with its items, the pools, the controls and a turn's effects: the
  // storm's games stay under 500.
  constexpr std::size_t entity_limit = 1000;
  // A turn's animation lasts seconds at most; 400 frames of 60 ms is 24 s of game time.
  constexpr int settle_limit = 400;
  int turns_taken = 0;
  int new_games = 0;
  long frames = 0;
  double check_s = 0;
  std::size_t most_entities = 0, most_marked = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int game_index = 0; game_index < games; ++game_index) {
    const std::uint64_t seed = 1000 + static_cast<std::uint64_t>(game_index);
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing_support::TempDir dir;
    write_broken_lore_text(dir.path());
    write_brood_script(dir.path(), seed);
    // Long frames: the same turns in fewer frames, so the storm stays quick under sanitizers.
    HeadlessGame h(seed, dir.path().string(), 60.0);
    h.settle();
    std::mt19937_64 random(seed);
    std::vector<std::string> recent;  // the last inputs, for the failure message
    for (int i = 0; i < events_per_game;) {
      // Events come one to four at a time before the game settles (the queue keeps two; the
      // rest are dropped, as when a player mashes keys during a turn).
      const int burst = std::uniform_int_distribution<int>(1, 4)(random);
      const std::int64_t turn_before = h.game().turn_counter;
      const Entity player_before = h.game().the_player;
      for (int k = 0; k < burst; ++k) {
        const StormEvent e = random_event(random);
        ++i;
        recent.push_back(e.text);
        if (recent.size() > 24) recent.erase(recent.begin());
        feed(h, e);
      }
      // Frame by frame, no two things on one cell of the board (what every mover asks).
      int ran = 0;
      std::optional<Pos> shared;
      do {
        h.frame();
        shared = game::doubly_held_cell(h.game());
      } while (++ran < settle_limit && !shared && !h.idle());
      frames += ran;
      if (shared) {
        std::string trail;
        for (const std::string& r : recent) trail += "  " + r + "\n";
        ADD_FAILURE() << "after event " << i << " two things on cell (" << shared->x << ", "
                      << shared->y << ")\nlast inputs:\n"
                      << trail;
        break;
      }
      if (ran >= settle_limit) {
        std::string trail;
        for (const std::string& r : recent) trail += "  " + r + "\n";
        // Recorded, and the storm goes on with the next game, so that one run lists every fault.
        ADD_FAILURE() << "after event " << i << " the game takes no input after " << settle_limit
                      << " frames (buffering " << h.game().flow.buffering_input << ", queued "
                      << h.game().flow.input_buffer.size() << ", accepting "
                      << h.game().flow.accepting_input << ", state "
                      << to_string(h.game().top_level_state) << ")\nlast inputs:\n"
                      << trail;
        break;
      }
      if (h.game().turn_counter != turn_before) ++turns_taken;
      if (h.game().the_player != player_before) ++new_games;
      const auto t0 = std::chrono::steady_clock::now();
      const std::string why = broken_invariant(h.game(), dir.path(), entity_limit);
      check_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const LiveCounts live = live_counts(h.game());
      most_entities = std::max(most_entities, live.entities);
      most_marked = std::max(most_marked, live.marked_for_deletion);
      if (!why.empty()) {
        std::string trail;
        for (const std::string& r : recent) trail += "  " + r + "\n";
        ADD_FAILURE() << "after event " << i << ": " << why << "\nlast inputs:\n" << trail;
        break;
      }
    }
  }
  std::cout << "storm: " << turns_taken << " turns, " << new_games << " new games, " << frames
            << " frames, at most " << most_entities << " entities and " << most_marked
            << " killed on their way out, checks " << check_s << " s, "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
            << " s\n";
  // The storm really played: turns were taken and games ended and began again.
  EXPECT_GT(turns_taken, 500);
  EXPECT_GT(new_games, games / 2);
}

}  // namespace

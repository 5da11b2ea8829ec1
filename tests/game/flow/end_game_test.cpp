#include "game/flow/end_game.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <stdexcept>

#include "core/events.h"
#include "ecs/alist.h"
#include "flow_fixture.h"
#include "game/board/dust_mark.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/store.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/store_calls.h"
#include "support/temp_dir.h"

namespace game_testing {
namespace {

using namespace game;

using testing_support::file_text;

class EndGame : public FlowTest {
 protected:
  // Ends the game at turn n (the last turn's animation already over) and runs frames until
  // the kill screen shows.
  void die_at(std::int64_t n) {
    g().top_level_state = TopLevelState::gameplay;
    g().turn_counter = n;
    end_game(g(), nullptr);
    for (int i = 0; i < 50 && g().top_level_state != TopLevelState::kill_screen; ++i) frame();
    ASSERT_EQ(g().top_level_state, TopLevelState::kill_screen);
  }
  bool stored(const char* key) { return db_ref(g().db, core::Value::symbol(key)).has_value(); }
};

TEST_F(EndGame, BestIsNeverLoweredAcrossGames) {
  struct Row {
    std::int64_t turns, last, best;
  };
  // clang-format off
  const Row games[] = {{5, 5, 5}, {3, 3, 5}, {5, 5, 5}, {8, 8, 8}};
  for (const Row& r : games) {
    SCOPED_TRACE(r.turns);
    calls.clear();
    die_at(r.turns);
    EXPECT_EQ(stored_last(g()), r.last);
    EXPECT_EQ(stored_best(g()), r.best);
    EXPECT_EQ(calls_of("text (BEST: " + std::to_string(r.best) + ")").size(), 10u);
  }
}

// Whatever the settings store holds as the best, a death never leaves a lower best behind: a
// count the game can read is raised or kept (a real beyond the range reads as the largest
// count, so a death never beats it), and a best it cannot read, or a file it cannot read, is
// kept whole in a copy before the store is written.
TEST_F(EndGame, NoStoredBestIsEverLoweredByADeath) {
  namespace fs = std::filesystem;
  const std::string largest = std::to_string(std::numeric_limits<std::int64_t>::max());
  struct Row {
    const char* stored;      // the whole file before the death
    std::int64_t turns;      // of the game that ends
    const char* best_after;  // the best stored after it, as written
    const char* shown;       // the kill screen's best
    bool copy_kept;          // the file before, whole in dbal2.corrupt
  };
  const Row rows[] = {
      {"((best . 1e308))", 40, "1e308", largest.c_str(), false},
      {"((best . +inf.0))", 40, "+inf.0", largest.c_str(), false},
      {"((best . 1e19))", 40, "1e19", largest.c_str(), false},
      {"((best . 9223372036854775807))", 40, "9223372036854775807", largest.c_str(), false},
      {"((best . 12.5))", 12, "12.5", "12", false},
      {"((best . 12.5))", 13, "13", "13", false},
      {"((best . -inf.0))", 4, "4", "4", false},
      {"((best . -7))", 0, "0", "0", false},
      {"((best . +nan.0))", 4, "4", "4", true},
      {"((best . \"100\"))", 4, "4", "4", true},
      {"((best 1 2 3))", 0, "1", "1", false},  // (best 1 2 3): the value is 1
      {"((best . 99999999999999999999))", 4, "4", "4", true},  // no integer holds it: damaged
      {"((best . 5)) ((best . 6) (kept . \"x\"))", 3, "5", "5", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.stored) + " then a death at " + std::to_string(r.turns));
    restart();
    const fs::path db = g().db;
    std::ofstream(db) << r.stored;
    testing_support::LogCapture log;
    calls.clear();
    die_at(r.turns);
    const std::optional<core::Value> best = db_ref(db.string(), core::Value::symbol("best"));
    ASSERT_TRUE(best);
    EXPECT_EQ(*best, core::Value::read(r.best_after));
    EXPECT_EQ(db_ref(db.string(), core::Value::symbol("last")), core::Value(r.turns));
    EXPECT_EQ(calls_of(std::string("text (BEST: ") + r.shown + ")").size(), 10u);
    const fs::path copy = db.string() + ".corrupt";
    EXPECT_EQ(fs::exists(copy), r.copy_kept);
    if (r.copy_kept) {
      std::ifstream in(copy);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), r.stored);
      int said = 0;
      for (const auto& l : log.lines()) said += l.message.find("it was kept as ") != std::string::npos;
      EXPECT_EQ(said, 1);
      EXPECT_TRUE(log.contains("WARNING", "it was kept as " + copy.string()));
    }
    fs::remove(copy);
  }
}

TEST_F(EndGame, AGameOfNoTurnStoresLastZeroAndNoBest) {
  db_set(g().db, core::Value::symbol("mute-state"), core::Value::keyword("muted"));
  die_at(0);
  EXPECT_TRUE(stored("last"));
  EXPECT_EQ(stored_last(g()), 0);
  EXPECT_FALSE(stored("best"));  // 0 is not greater than the default 0
  EXPECT_TRUE(stored("mute-state"));  // the other keys are kept
  EXPECT_EQ(calls_of("text (BEST: 0)").size(), 10u);
}

TEST_F(EndGame, KillScreenShowsTheScoreShakingOverAnEmptyScreen) {
  g().board.dust_mark = ecs::entity({with(c_position, 1.0, 1.0), with(c_board_position, 1.0, 1.0)});
  Entity mark = g().board.dust_mark;
  g().sound.music = 5;
  g().sound.deathloop = 6;
  die_at(12);
  EXPECT_FALSE(g().board.dust_mark);
  EXPECT_FALSE(ecs::entity_has_component_p(mark, c_position));
  const std::string died = "text YOU DIED AFTER 12 TURNS. at 160,260 centred on screen";
  EXPECT_EQ(calls_of("text YOU DIED AFTER 12 TURNS."), std::vector<std::string>(10, died));
  EXPECT_EQ(calls_of("text (BEST: 12)"),
            std::vector<std::string>(10, "text (BEST: 12) at 160,240 centred on screen"));
  EXPECT_EQ(calls_of("shake_now 300000 3.000000").size(), 20u);
  EXPECT_TRUE(calls_of(std::string("text ") + score_not_kept_text).empty()) << "it was kept";
  EXPECT_EQ(calls_of("kill_screen_button").size(), 1u);
  EXPECT_FALSE(ecs::entity_has_component_p(g().the_player, c_health));  // every entity dropped
  EXPECT_LT(g().now_ms, 20.0);  // the clock started again
  EXPECT_FALSE(g().flow.buffering_input);
  EXPECT_TRUE(g().chord.empty());
  const auto& shown = g().shown_texts;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "YOU DIED AFTER 12 TURNS."), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "(BEST: 12)"), 1);
  // The game music stops and the kill screen's loop plays.
  std::vector<std::pair<SoundCall::Kind, std::optional<int>>> music;
  for (const auto& c : sound.calls)
    if (c.kind != SoundCall::Kind::load) music.emplace_back(c.kind, c.id);
  EXPECT_EQ(music, (std::vector<std::pair<SoundCall::Kind, std::optional<int>>>{
                       {SoundCall::Kind::stop, 5}, {SoundCall::Kind::loop, 6}}));
}

TEST_F(EndGame, KillScreenIsSilentWithSoundOff) {
  g().sound.sound_state = SoundState::muted;
  g().sound.music = 5;
  g().sound.deathloop = 6;
  die_at(1);
  for (const auto& c : sound.calls) EXPECT_EQ(c.kind, SoundCall::Kind::load);
}

// Input is refused for the first 300 ms of the kill screen's game time: a key at 100 ms is
// lost; a key at 400 ms leaves the kill screen and a new game is built 300 ms later.
TEST_F(EndGame, KillScreenRefusesInputForItsFirst300Ms) {
  die_at(4);
  run_for(100.0);
  key('z');
  EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_TRUE(g().flow.input_buffer.empty());
  run_for(400.0 - g().now_ms);
  ASSERT_TRUE(g().flow.accepting_input);
  const double t = g().now_ms;
  key('z');
  EXPECT_FALSE(g().flow.accepting_input);
  while (!called("reinit_game") && g().now_ms < t + 1000.0) frame();
  EXPECT_GE(g().now_ms - t, 300.0);
  EXPECT_LT(g().now_ms - t, 300.0 + 20.0);
  EXPECT_EQ(g().top_level_state, TopLevelState::gameplay);
  EXPECT_TRUE(g().flow.accepting_input);
}

TEST_F(EndGame, KeysDuringTheDeathAnimationAreLost) {
  DuremePtr last = timed_dureme(g(), 500.0);
  start_x(last);
  end_game(g(), last);
  EXPECT_FALSE(g().flow.accepting_input);
  EXPECT_TRUE(g().flow.buffering_input);
  key('z');
  run_for(550.0);
  EXPECT_EQ(g().top_level_state, TopLevelState::gameplay);  // 100 ms after the animation
  EXPECT_TRUE(g().flow.input_buffer.empty());
  EXPECT_TRUE(g().chord.empty());
  run_for(100.0);
  EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_EQ(calls_of("reset_splash_queue").size(), 1u);
}

// A player killed between turns (a start-up script's timeout) ends the game in the frame that
// sees the death, with no key: the score is stored then and the kill screen follows -- at once
// on the board or in the open lore viewer, after the turn that plays out, and once the viewer
// rests when it was sliding.
TEST_F(EndGame, APlayerKilledBetweenTurnsEndsTheGameInTheFrameThatSeesIt) {
  struct Row {
    const char* name;
    std::function<void(Game&)> setup;
    double until_the_end_ms;  // of game time from the death to the frame that ends the game
  };
  const Row rows[] = {
      {"on the board", nullptr, 0.0},
      {"in the lore viewer", [](Game& g) { g.top_level_state = TopLevelState::lore_reading; }, 0.0},
      {"while a turn plays out",
       [](Game& g) {
         DuremePtr turn = timed_dureme(g, 400.0);
         g.flow.awaited = turn;
         start_x(turn);
         g.flow.buffering_input = true;
       },
       0.0},
      {"while the lore viewer slides",
       [](Game& g) {
         g.top_level_state = TopLevelState::lore_reading;
         g.screens.lore_sliding = true;
         timeout_x(g, 250.0, [&g] { g.screens.lore_sliding = false; });
       },
       250.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    std::ofstream(g().db) << "((best . 500) (last . 3))";
    if (r.setup) r.setup(g());
    g().turn_counter = 77;
    timeout_x(g(), 10.0, [this] { damage(g().the_player, get_health(g().the_player)); });
    const double killed_at = g().now_ms + 10.0;
    while (g().flow.accepting_input && g().now_ms < killed_at + 1000.0) frame();
    EXPECT_FALSE(g().flow.accepting_input) << "the game ended";
    EXPECT_GE(g().now_ms - killed_at, r.until_the_end_ms);
    EXPECT_LE(g().now_ms - killed_at, r.until_the_end_ms + 2 * 16.0);
    EXPECT_EQ(stored_last(g()), 77) << "stored at once";
    for (int i = 0; i < 100 && g().top_level_state != TopLevelState::kill_screen; ++i) frame();
    EXPECT_EQ(g().top_level_state, TopLevelState::kill_screen);
    EXPECT_EQ(calls_of("text YOU DIED AFTER 77 TURNS.").size(), 10u);
  }
}

// The death's score goes to the store at the death itself, while the last turn still plays
// out, and in one replacement of the file: a program ended at any moment after the fatal move
// (killed, its window closed at once) has kept both last and best or neither, never a new
// last without its best.
TEST_F(EndGame, TheScoreIsStoredAtTheDeathInOneReplacementOfTheFile) {
  namespace fs = std::filesystem;
  std::ofstream(g().db) << "((best . 500) (last . 500) (mute-state . muted:))";
  testing_support::FolderWatch watch(fs::path(g().db).parent_path(), IN_MOVED_TO | IN_CLOSE_WRITE);
  ASSERT_TRUE(watch.ok());
  DuremePtr last = timed_dureme(g(), 500.0);
  start_x(last);
  g().turn_counter = 601;
  end_game(g(), last);
  const auto stored_now = [this](const char* key) {
    return db_ref(g().db, core::Value::symbol(key));
  };
  EXPECT_EQ(stored_now("last"), core::Value(601)) << "before the last turn has played out";
  EXPECT_EQ(stored_now("best"), core::Value(601));
  EXPECT_EQ(stored_now("mute-state"), core::Value::keyword("muted"));
  const std::string name = fs::path(g().db).filename().string();
  std::vector<std::string> files = watch.names();
  EXPECT_EQ(std::count(files.begin(), files.end(), name), 1) << "one replacement";
  run_for(700.0);
  ASSERT_EQ(g().top_level_state, TopLevelState::kill_screen);
  EXPECT_EQ(calls_of("text YOU DIED AFTER 601 TURNS.").size(), 10u);
  EXPECT_EQ(calls_of("text (BEST: 601)").size(), 10u);
  files = watch.names();
  EXPECT_EQ(std::count(files.begin(), files.end(), name), 0) << "nothing more is written";
}

// Where the score cannot be stored, the kill screen shows this game's score and the best
// including it all the same, with a line that says it was not kept, a WARNING names it (after
// the one that says why), and the store is left as it was: a folder in the store's place, a
// folder that is not there, a store the score would push past the size limit (the next read
// would set it aside, and every score with it), a store too large to read that cannot be set
// aside on its file system (no rename that replaces nothing, no hard links: it is never
// copied), and a store linked to a device node or a FIFO (a player turning the scores off),
// which is never replaced.  Where that file system can rename, the large store is set aside by
// a rename and the score is stored.  A device node can only be made by root.
TEST_F(EndGame, AScoreThatCannotBeStoredIsShownWithALineThatSaysSo) {
  namespace fs = std::filesystem;
  const std::string notes(ecs::store_size_limit - std::string("((best . 500) (notes . \"\"))").size(),
                          'n');
  const std::string at_the_limit = "((best . 500) (notes . \"" + notes + "\"))";
  struct Row {
    const char* name;
    std::function<bool(Game&)> prepare;  // false: cannot be made here (skipped)
    bool rename_noreplace = true, links = true;
    std::int64_t best_shown;
    const char* why;  // in the WARNING before the score's; null: the score is kept
  };
  const Row rows[] = {
      {"a folder in the store's place",
       [](Game& g) { return fs::create_directory(g.db); }, true, true, 601,
       "reads as empty: it is not a file but a folder, so it is never written"},
      {"a folder that is not there",
       [](Game& g) {
         g.db = (fs::path(g.db).parent_path() / "gone" / "dbal2").string();
         return true;
       },
       true, true, 601, "was not written: Cannot write store file"},
      {"a store the score would push past the limit",
       [&at_the_limit](Game& g) {
         std::ofstream(g.db) << at_the_limit;
         return fs::file_size(g.db) == ecs::store_size_limit;
       },
       true, true, 601, "bytes; a store holds at most 1048576"},
      {"a store too large to read, on a file system that can neither rename without replacing "
       "nor link",
       [](Game& g) {
         std::ofstream(g.db).close();
         fs::resize_file(g.db, std::uintmax_t{100} << 20);
         return true;
       },
       false, false, 601, "it could not be set aside, so it was not written"},
      {"a store too large to read, on a file system without hard links",
       [](Game& g) {
         std::ofstream(g.db).close();
         fs::resize_file(g.db, std::uintmax_t{100} << 20);
         return true;
       },
       true, false, 601, nullptr},
      {"a link to a device node",
       [](Game& g) {
         const fs::path node = fs::path(g.db).parent_path() / "null";
         if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return false;
         fs::create_symlink(node, g.db);
         return true;
       },
       true, true, 601, "reads as empty: it is not a file but a device, so it is never written"},
      {"a link to a FIFO",
       [](Game& g) {
         const fs::path fifo = fs::path(g.db).parent_path() / "fifo";
         fs::create_symlink(fifo, g.db);
         return mkfifo(fifo.c_str(), 0600) == 0;
       },
       true, true, 601, "reads as empty: it is not a file but a FIFO, so it is never written"},
  };
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    restart();
    // A folder of its own: a store's trouble is named once per run.
    const fs::path folder = dir.path() / ("row-" + std::to_string(++row));
    fs::create_directory(folder);
    g().db = (folder / "dbal2").string();
    if (!r.prepare(g())) {
      std::cout << "skipped (" << std::strerror(errno) << "): " << r.name << "\n";
      continue;
    }
    const fs::path target = ecs::store_file(g().db).target;
    struct stat before {};
    lstat(target.c_str(), &before);
    const std::string before_text =
        S_ISREG(before.st_mode) && before.st_size < 2 << 20 ? file_text(target) : "";
    const testing_support::FileSystemWithout file_system(r.rename_noreplace, r.links);
    testing_support::LogCapture log;
    calls.clear();
    die_at(601);
    EXPECT_EQ(calls_of("text YOU DIED AFTER 601 TURNS.").size(), 10u);
    EXPECT_EQ(calls_of("text (BEST: " + std::to_string(r.best_shown) + ")").size(), 10u);
    const auto& shown = g().shown_texts;
    const std::string score_line =
        "The score of the game that ended (601 turns) could not be kept in " + g().db;
    if (!r.why) {
      EXPECT_TRUE(calls_of(std::string("text ") + score_not_kept_text).empty());
      EXPECT_EQ(stored_last(g()), 601);
      EXPECT_TRUE(log.contains("WARNING", "it was set aside as " + g().db + ".corrupt"));
      EXPECT_EQ(fs::file_size(g().db + ".corrupt"), std::uintmax_t{100} << 20);
      continue;
    }
    EXPECT_EQ(calls_of(std::string("text ") + score_not_kept_text),
              std::vector<std::string>(
                  10, std::string("text ") + score_not_kept_text + " at 160,216 centred on screen"));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), score_not_kept_text), 1);
    ASSERT_GE(log.lines().size(), 2u);
    const auto& lines = log.lines();
    EXPECT_EQ(lines.back().message, score_line);
    EXPECT_EQ(lines.back().type, "WARNING");
    EXPECT_NE(lines[lines.size() - 2].message.find(r.why), std::string::npos)
        << lines[lines.size() - 2].message;
    struct stat after {};
    if (lstat(target.c_str(), &after) == 0) {
      EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, never replaced";
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (!before_text.empty()) EXPECT_EQ(file_text(target), before_text);
    }
    EXPECT_FALSE(fs::exists(target.string() + ".corrupt")) << "nothing set aside or copied";
  }
}

// Copies of the game in one folder whose games end at the same moment, round after round,
// while one more switches its sound: every change is read, compared and written under the
// store's lock -- at once, or, when the others hold it longer than a frame may wait, by the
// last try as the copy ends -- so the stored best is always the highest of all games that ended,
// and no change puts back a value it read before another's.
TEST(KeepScore, GamesEndingAtOnceInOneFolderKeepTheHighestBest) {
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "dbal2").string();
  std::mt19937 rng(39);
  std::uniform_int_distribution<std::int64_t> turns(0, 5000);
  constexpr int copies = 5, rounds = 20;
  std::int64_t highest = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<std::int64_t> scores;
    std::vector<pid_t> children;
    const core::Value sound = core::Value::keyword(round % 2 ? "muted" : "sound-only");
    for (int c = 0; c <= copies; ++c) {
      const std::int64_t score = turns(rng);
      if (c < copies) scores.push_back(score);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(go[1]);
        char start = 0;
        while (read(go[0], &start, 1) < 0) {
        }
        bool ok = true;
        Stores stores;
        if (c == copies) {  // the one that switches its sound, again and again
          for (int i = 0; i < 3; ++i)
            ok = !stores.db_set(db, core::Value::symbol("mute-state"), sound).failed() && ok;
        } else {
          ok = !keep_score(stores, db, score).lost();
        }
        // What had to wait for the lock is made as the program ends.
        ok = stores.last_try(std::chrono::minutes(2)) && ok;
        _exit(ok ? 0 : 1);
      }
      children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // every copy starts at once
    for (const pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy could not store";
    }
    highest = std::max(highest, *std::max_element(scores.begin(), scores.end()));
    const std::optional<core::Value> best = db_ref(db, core::Value::symbol("best"));
    const std::optional<core::Value> last = db_ref(db, core::Value::symbol("last"));
    ASSERT_TRUE(best && last);
    EXPECT_EQ(*best, core::Value::integer(highest));
    EXPECT_NE(std::find(scores.begin(), scores.end(), last->as_integer()), scores.end());
    EXPECT_EQ(db_ref(db, core::Value::symbol("mute-state")), sound);
  }
}

TEST_F(EndGame, ControlHintsTwoSecondsApart) {
  splash_controls(g());
  std::vector<double> at;
  const double t0 = g().now_ms;
  while (g().now_ms < t0 + 9000.0) {
    const std::size_t n = calls.size();
    frame();
    if (calls.size() > n) at.push_back(g().now_ms - t0);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "splash ARROW KEYS TO MOVE/POINT coloured small",
                       "splash 1-5 TO USE ITEMS coloured small",
                       "splash COLUMNS(C)/LIGHTNING(Z) REDUCE HEALTH coloured small",
                       "splash LIGHTNING ABSORBS HEALTH coloured small",
                       "splash LINE UP MONSTERS TO GAIN MORE coloured small"}));
  ASSERT_EQ(at.size(), 5u);
  for (std::size_t i = 0; i < at.size(); ++i) {
    EXPECT_GT(at[i], help_wait(static_cast<int>(i)));
    EXPECT_LE(at[i], help_wait(static_cast<int>(i)) + 16.0);
  }
}

TEST_F(EndGame, SplashExceptionShowsTheFailure) {
  splash_exception(g(), std::runtime_error("the music would not start"));
  EXPECT_EQ(calls, std::vector<std::string>{"splash the music would not start"});
}

}  // namespace
}  // namespace game_testing

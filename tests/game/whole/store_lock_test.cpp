// The whole game's stores while another writer holds the lock of their folder -- another copy of
// the game stopped in the middle of its write, or slow to sync its disk: here an open descriptor
// of the folder with the lock on it, as that copy would hold it.  No frame waits for the lock
// longer than its bound; what the game changes meanwhile waits in memory, reads as changed, and
// is written once the lock is let go, worked out again from the file as it is then (the best the
// highest of all copies); a shutdown ends every wait at once, and what is still waiting at the
// end is tried once more and otherwise named as lost.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/alist.h"
#include "game/flow/end_game.h"
#include "game/headless.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/sound.h"
#include "game/screens/tutorial.h"
#include "game/world/body.h"
#include "game/world/store.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace {

using namespace game;
using core::Value;
namespace fs = std::filesystem;

// What the three stores hold (a missing one as "-").
std::vector<std::string> stores_of(const fs::path& dir) {
  std::vector<std::string> texts;
  for (const char* name : {"dbal2", "db-lore", "db-tutorial"})
    texts.push_back(fs::exists(dir / name) ? testing_support::file_text(dir / name) : "-");
  return texts;
}

// The seconds this thread slept while f ran: the time it waited for the lock, which the load of
// the machine does not stretch (time waiting for a processor is not sleep); nothing where the
// kernel keeps no such counts.
std::optional<double> slept_in(const std::function<void()>& f) {
  const auto from = testing_support::this_thread_clock();
  f();
  const auto to = testing_support::this_thread_clock();
  if (!from || !to) return std::nullopt;
  return testing_support::slept_seconds(*from, *to);
}

// The stores' shutdown request, answered by the test and counted.
struct ShutdownRequest {
  bool asked_for = false;
  int asked = 0;
  std::function<bool()> request() {
    return [this] {
      ++asked;
      return asked_for;
    };
  }
};

std::int64_t stored_count(const fs::path& dir, const char* key) {
  const std::optional<Value> v = db_ref((dir / "dbal2").string(), Value::symbol(key));
  return v && v->is_integer() ? v->as_integer() : -1;
}

// Whether any of the game's stores waits for a lock.
bool waiting_in(Game& g) {
  return g.stores.waiting(g.db) || g.stores.waiting(g.lore_db) || g.stores.waiting(g.tutorial_db);
}

bool shown(Game& g, const std::string& text) {
  return std::count(g.shown_texts.begin(), g.shown_texts.end(), text) > 0;
}

// Kills the player between turns (as a start-up script's timeout would) at turn `turns`, and
// runs frames until the kill screen shows: the frame that sees the death stores the score.
void die_at(HeadlessGame& h, std::int64_t turns) {
  Game& g = h.game();
  g.turn_counter = turns;
  damage(g.the_player, get_health(g.the_player));
  for (int i = 0; i < 100 && g.top_level_state != TopLevelState::kill_screen; ++i) h.frame();
  ASSERT_EQ(g.top_level_state, TopLevelState::kill_screen);
}

// A frame with the lock held waits for it at most its bound (20 ms), not the 5 s a change used
// to wait; this bound leaves a wide margin for what else may make a test thread sleep.
constexpr double frame_sleep_bound_s = 0.25;

// The WARNING lines a log holds, one after another.
std::string warnings_in(const testing_support::LogCapture& log) {
  std::string text;
  for (const auto& l : log.lines())
    if (l.type == "WARNING") text += l.message + "\n";
  return text;
}

// Another copy's game that ended while the lock was held, with a score of `turns`, stored by that
// copy as it lets go of the lock (last and, when it beats the best stored, best) -- dated as it
// ended: after this game's end, or before it (a copy that was slow to write).
struct OthersScore {
  std::int64_t turns = 0;  // 0: the other writer stores nothing
  bool ended_before = false;
};

void store_others_score(const fs::path& db, const OthersScore& o, double before) {
  const Value list = ecs::read_alist_from_file(db.string());
  const std::optional<Value> best = stored_value(list, Value::symbol("best"));
  const double ended =
      o.ended_before
          ? before
          : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  std::vector<Value> kvs{Value::symbol("last"), Value(o.turns), Value::symbol("last-ended"),
                         Value(ended)};
  if (!best || best->as_integer() < o.turns)
    kvs.insert(kvs.end(), {Value::symbol("best"), Value(o.turns)});
  ecs::write_store_file(ecs::store_file(db.string()), ecs::alist_set(list, kvs));
}

// How the other writer's hold ends: it lets go while the game plays on; or a shutdown is asked
// for and the program's last try comes after it has let go, or while it still holds the lock.
enum class End { let_go, shutdown_then_let_go, shutdown_while_held };

// Each row: a game (started before the lock is taken, or while it is held) does something while
// another writer holds the lock, that writer may store another copy's score meanwhile, and then
// the hold ends.  The best stored is the highest of all; the last that of the game that ended
// last.
TEST(StoresWhileLocked, NoFrameWaitsAndNothingAskedForIsLost) {
  struct Row {
    const char* name;
    bool start_while_held;
    std::function<void(HeadlessGame&)> act;
    std::function<void(HeadlessGame&)> while_held;  // what the game sees meanwhile
    OthersScore others;
    End end;
    std::function<void(const fs::path&)> after;
  };
  const Row rows[] = {
      {"the first start: the lore pages and the tutorial",
       true,
       nullptr,
       [](HeadlessGame& h) {
         Game& g = h.game();
         EXPECT_EQ(g.stores.db_ref(g.lore_db, Value::cons(Value(0), Value(3))),
                   Value::list({true, false}));
         EXPECT_EQ(g.stores.db_ref(g.tutorial_db, Value::symbol("stage")), Value::keyword("move"));
       },
       {},
       End::let_go,
       [](const fs::path& dir) {
         for (int p = 0; p < 4; ++p)
           EXPECT_EQ(db_ref((dir / "db-lore").string(), Value::cons(Value(0), Value(p))),
                     Value::list({true, false}));
         EXPECT_EQ(db_ref((dir / "db-tutorial").string(), Value::symbol("stage")),
                   Value::keyword("move"));
       }},
      {"a death, while another copy stores the lower score of a game that ended later",
       false,
       [](HeadlessGame& h) { die_at(h, 601); },
       [](HeadlessGame& h) {
         EXPECT_TRUE(shown(h.game(), "YOU DIED AFTER 601 TURNS."));
         EXPECT_TRUE(shown(h.game(), "(BEST: 601)"));
         EXPECT_FALSE(shown(h.game(), score_not_kept_text)) << "the score waits; it is not lost";
         EXPECT_EQ(stored_last(h.game()), 601) << "the game reads what waits";
       },
       {550},
       End::let_go,
       [](const fs::path& dir) {
         EXPECT_EQ(stored_count(dir, "best"), 601);
         EXPECT_EQ(stored_count(dir, "last"), 550) << "the game that ended last";
       }},
      {"a death, while another copy stores the higher score of a game that ended later",
       false,
       [](HeadlessGame& h) { die_at(h, 601); },
       nullptr,
       {900},
       End::let_go,
       [](const fs::path& dir) {
         EXPECT_EQ(stored_count(dir, "best"), 900) << "never lowered by the score that waited";
         EXPECT_EQ(stored_count(dir, "last"), 900);
       }},
      {"a death, while another copy stores the score of a game that ended before it",
       false,
       [](HeadlessGame& h) { die_at(h, 601); },
       nullptr,
       {900, true},
       End::let_go,
       [](const fs::path& dir) {
         EXPECT_EQ(stored_count(dir, "best"), 900);
         EXPECT_EQ(stored_count(dir, "last"), 601) << "this game ended last";
       }},
      {"a sound toggle",
       false,
       [](HeadlessGame& h) { advance_global_sound_state_x(h.game()); },
       [](HeadlessGame& h) {
         EXPECT_EQ(read_sound_state(h.game().stores, h.game().db), SoundState::sound_only);
       },
       {},
       End::let_go,
       [](const fs::path& dir) {
         Stores stores;
         EXPECT_EQ(read_sound_state(stores, (dir / "dbal2").string()), SoundState::sound_only);
         EXPECT_EQ(stored_count(dir, "best"), 500) << "the other keys are kept";
       }},
      {"a death, then a shutdown, the lock let go before the last try",
       false,
       [](HeadlessGame& h) { die_at(h, 601); },
       nullptr,
       {},
       End::shutdown_then_let_go,
       [](const fs::path& dir) { EXPECT_EQ(stored_count(dir, "last"), 601); }},
      {"a death, then a shutdown, the lock still held at the last try",
       false,
       [](HeadlessGame& h) { die_at(h, 601); },
       nullptr,
       {},
       End::shutdown_while_held,
       nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const double row_started =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    testing_support::TempDir dir;
    const fs::path dbal2 = dir.path() / "dbal2";
    std::ofstream(dbal2) << "((best . 500) (last . 3))";
    if (!r.start_while_held) std::ofstream(dir.path() / "db-tutorial") << "((stage . done:))";
    ShutdownRequest shutdown;
    testing_support::LogCapture log;
    std::unique_ptr<HeadlessGame> h;
    const auto start = [&] {
      h = std::make_unique<HeadlessGame>(7, dir.path().string());
      h->game().stores.set_stop_request(shutdown.request());
    };
    if (!r.start_while_held) start();
    const std::vector<std::string> before = stores_of(dir.path());
    testing_support::FolderWatch watch(dir.path(), IN_MOVED_TO);  // a store's write renames
    ASSERT_TRUE(watch.ok());

    auto other = std::make_unique<ecs::StoreLock>(ecs::store_file(dbal2.string()));
    ASSERT_TRUE(other->locked());
    // A shutdown asked for before the death: the wait of its change for the lock ends as soon as
    // the request is asked (once: the change waits in memory, and later tries do not wait).
    shutdown.asked_for = r.end != End::let_go;
    std::vector<std::optional<double>> slept;
    slept.push_back(slept_in([&] {
      if (r.start_while_held) start();
      if (r.act) r.act(*h);
    }));
    for (int i = 0; i < 10; ++i) slept.push_back(slept_in([&] { h->frame(); }));
    for (const std::optional<double>& s : slept)
      if (s) EXPECT_LT(*s, frame_sleep_bound_s) << "s slept in one step";
    EXPECT_EQ(stores_of(dir.path()), before) << "nothing is written while the lock is held";
    if (r.while_held) r.while_held(*h);
    if (shutdown.asked_for) EXPECT_GE(shutdown.asked, 1);

    if (r.others.turns) store_others_score(dbal2, r.others, row_started);
    if (r.end == End::let_go) {
      other.reset();
      // Each store that waited is written in the next frames, at most once each.
      for (int i = 0; i < 10 && waiting_in(h->game()); ++i) h->frame();
      EXPECT_FALSE(waiting_in(h->game()));
    } else {
      if (r.end == End::shutdown_then_let_go) other.reset();
      EXPECT_EQ(h->game().stores.last_try(std::chrono::milliseconds(50)),
                r.end == End::shutdown_then_let_go);
    }

    const std::vector<std::string> written = watch.names();
    if (r.end == End::shutdown_while_held) {
      EXPECT_EQ(stores_of(dir.path()), before) << "the stores stay as they were";
      EXPECT_TRUE(written.empty());
      EXPECT_TRUE(log.contains("WARNING", "Store " + dbal2.string() +
                                              " was not written: another writer still held the "
                                              "lock on its folder when the program ended"));
      EXPECT_TRUE(log.contains(
          "WARNING",
          "The score of the game that ended (601 turns) could not be kept in " + dbal2.string()));
      h->frame();
      EXPECT_TRUE(shown(h->game(), score_not_kept_text)) << "the kill screen says so now";
      continue;
    }
    for (const char* name : {"dbal2", "db-lore", "db-tutorial"}) {
      SCOPED_TRACE(name);
      const std::size_t replacements =
          static_cast<std::size_t>(std::count(written.begin(), written.end(), name)) -
          (r.others.turns && std::string(name) == "dbal2");
      EXPECT_LE(replacements, 1u) << "one change each (the start's four lore pages among them)";
    }
    if (r.after) r.after(dir.path());
    EXPECT_EQ(warnings_in(log), "");
    EXPECT_TRUE(h->game().stores.last_try(std::chrono::milliseconds(0))) << "nothing waits";
  }
}

// A start-up script that sets the tutorial stage 5,000 times a frame for four frames while another
// writer holds the lock: what waits stays one small state (the changes merge), the game reads the
// last stage asked, no frame waits, and once the lock is let go one write in the next frame stores
// the last stage.
TEST(StoresWhileLocked, AScriptsThousandsOfChangesWaitAsOneAndAreWrittenOnce) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "db-tutorial") << "((stage . done:))";
  fs::create_directories(dir.path() / "scripts");
  std::ofstream(dir.path() / "scripts" / "post-init.lua")
      << "local frames = 0\n"
         "local function flood()\n"
         "  frames = frames + 1\n"
         "  for i = 1, 5000 do game.tutorial_stage = (i % 2 == 0) and 'bolt:' or 'column:' end\n"
         "  if frames < 4 then game.timeout_x(0, flood) end\n"
         "end\n"
         "game.timeout_x(0, flood)\n";
  auto other = std::make_unique<ecs::StoreLock>(ecs::store_file((dir.path() / "dbal2").string()));
  ASSERT_TRUE(other->locked());
  testing_support::LogCapture log;
  HeadlessGame h(7, dir.path().string());
  Game& g = h.game();
  std::size_t most_bytes = 0;
  for (int i = 0; i < 10; ++i) {
    const std::optional<double> s = slept_in([&] { h.frame(); });
    if (s) EXPECT_LT(*s, frame_sleep_bound_s) << "s slept in one frame";
    most_bytes = std::max(most_bytes, g.stores.waiting_bytes(g.tutorial_db));
  }
  EXPECT_FALSE(log.contains("ERROR", "script")) << "the script ran to its end";
  EXPECT_TRUE(g.stores.waiting(g.tutorial_db));
  EXPECT_LE(most_bytes, 64u) << "bytes wait for 20,000 changes";
  EXPECT_EQ(get_tutorial_stage(g), TutorialStage::bolt) << "the game reads the last asked";
  EXPECT_EQ(testing_support::file_text(dir.path() / "db-tutorial"), "((stage . done:))");

  testing_support::FolderWatch watch(dir.path(), IN_MOVED_TO);
  ASSERT_TRUE(watch.ok());
  other.reset();
  for (int i = 0; i < 10 && waiting_in(g); ++i) h.frame();
  const std::vector<std::string> written = watch.names();
  EXPECT_EQ(std::count(written.begin(), written.end(), "db-tutorial"), 1);
  Stores stores;
  EXPECT_EQ(stores.db_ref((dir.path() / "db-tutorial").string(), Value::symbol("stage")),
            Value::keyword("bolt"));
  EXPECT_EQ(warnings_in(log), "");
}

// The settings store a link into another folder whose lock another writer holds: the score of a
// death waits, but the lore store, in the game's own free folder, is written at once all the
// while -- the viewer's reading position is not lost -- and at the end only the store whose lock
// was held is named.
TEST(StoresWhileLocked, AStoreInAFreeFolderIsWrittenWhileAnotherFolderIsLocked) {
  testing_support::TempDir dir;
  const fs::path game = dir.path() / "game", elsewhere = dir.path() / "elsewhere";
  fs::create_directories(game);
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "scores") << "((best . 500) (last . 3))";
  fs::create_symlink(elsewhere / "scores", game / "dbal2");
  std::ofstream(game / "db-tutorial") << "((stage . done:))";
  testing_support::LogCapture log;
  HeadlessGame h(7, game.string());
  Game& g = h.game();
  auto other = std::make_unique<ecs::StoreLock>(ecs::store_file((elsewhere / "scores").string()));
  ASSERT_TRUE(other->locked());
  die_at(h, 601);
  EXPECT_TRUE(g.stores.waiting(g.db));
  Stores reader;  // the files as they are
  for (int page = 1; page < 4; ++page) {
    g.screens.lore_data.fragments[0].page_index = page;
    store_lore_indexes(g);
    EXPECT_FALSE(g.stores.waiting(g.lore_db)) << "written at once";
    EXPECT_EQ(reader.db_ref(g.lore_db, Value::list({Value::keyword("fragment-index"), Value(0)})),
              Value(page));
    h.frame();
  }
  EXPECT_TRUE(log.contains("SYSTEM", "Store " + g.db + ": another writer holds the lock"));
  EXPECT_FALSE(log.contains("SYSTEM", "Store " + g.lore_db));
  EXPECT_FALSE(g.stores.last_try(std::chrono::milliseconds(30)));
  EXPECT_EQ(warnings_in(log),
            "Store " + g.db +
                " was not written: another writer still held the lock on its folder when the "
                "program ended. The score of the game that ended (601 turns) could not be kept "
                "in " +
                g.db + "\n");
}

}  // namespace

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
#include "game/screens/sound.h"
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

// The stores' shutdown request, answered by the test and counted, for as long as it lives.
struct ShutdownRequest {
  bool asked_for = false;
  int asked = 0;
  ShutdownRequest() {
    set_store_stop_request([this] {
      ++asked;
      return asked_for;
    });
  }
  ~ShutdownRequest() { set_store_stop_request({}); }
  ShutdownRequest(const ShutdownRequest&) = delete;
  ShutdownRequest& operator=(const ShutdownRequest&) = delete;
};

std::int64_t stored_count(const fs::path& dir, const char* key) {
  const std::optional<Value> v = db_ref((dir / "dbal2").string(), Value::symbol(key));
  return v && v->is_integer() ? v->as_integer() : -1;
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

// How the other writer's hold ends: it lets go while the game plays on; or a shutdown is asked
// for and the program's last try comes after it has let go, or while it still holds the lock.
enum class End { let_go, shutdown_then_let_go, shutdown_while_held };

// Each row: a game (started before the lock is taken, or while it is held) does something while
// another writer holds the lock, that writer may change the settings store meanwhile (another
// copy's game ending), and then the hold ends.
TEST(StoresWhileLocked, NoFrameWaitsAndNothingAskedForIsLost) {
  struct Row {
    const char* name;
    bool start_while_held;
    std::function<void(HeadlessGame&)> act;
    std::function<void(HeadlessGame&)> while_held;  // what the game sees meanwhile
    std::int64_t others_best;                       // written by the other writer; 0: nothing
    End end;
    std::function<void(const fs::path&)> after;
  };
  const Row rows[] = {
      {"the first start: the lore pages and the tutorial", true, nullptr,
       [](HeadlessGame& h) {
         Game& g = h.game();
         EXPECT_EQ(db_ref(g.lore_db, Value::cons(Value(0), Value(3))), Value::list({true, false}));
         EXPECT_EQ(db_ref(g.tutorial_db, Value::symbol("stage")), Value::keyword("move"));
       },
       0, End::let_go,
       [](const fs::path& dir) {
         for (int p = 0; p < 4; ++p)
           EXPECT_EQ(db_ref((dir / "db-lore").string(), Value::cons(Value(0), Value(p))),
                     Value::list({true, false}));
         EXPECT_EQ(db_ref((dir / "db-tutorial").string(), Value::symbol("stage")),
                   Value::keyword("move"));
       }},
      {"a death, while another copy stores a lower best", false,
       [](HeadlessGame& h) { die_at(h, 601); },
       [](HeadlessGame& h) {
         EXPECT_TRUE(shown(h.game(), "YOU DIED AFTER 601 TURNS."));
         EXPECT_TRUE(shown(h.game(), "(BEST: 601)"));
         EXPECT_FALSE(shown(h.game(), score_not_kept_text)) << "the score waits; it is not lost";
         EXPECT_EQ(stored_last(h.game()), 601) << "the game reads what waits";
       },
       550, End::let_go,
       [](const fs::path& dir) {
         EXPECT_EQ(stored_count(dir, "best"), 601);
         EXPECT_EQ(stored_count(dir, "last"), 601);
       }},
      {"a death, while another copy stores a higher best", false,
       [](HeadlessGame& h) { die_at(h, 601); }, nullptr, 900, End::let_go,
       [](const fs::path& dir) {
         EXPECT_EQ(stored_count(dir, "best"), 900) << "never lowered by the score that waited";
         EXPECT_EQ(stored_count(dir, "last"), 601);
       }},
      {"a sound toggle", false, [](HeadlessGame& h) { advance_global_sound_state_x(h.game()); },
       [](HeadlessGame& h) { EXPECT_EQ(read_sound_state(h.game().db), SoundState::sound_only); }, 0,
       End::let_go,
       [](const fs::path& dir) {
         EXPECT_EQ(read_sound_state((dir / "dbal2").string()), SoundState::sound_only);
         EXPECT_EQ(stored_count(dir, "best"), 500) << "the other keys are kept";
       }},
      {"a death, then a shutdown, the lock let go before the last try", false,
       [](HeadlessGame& h) { die_at(h, 601); }, nullptr, 0, End::shutdown_then_let_go,
       [](const fs::path& dir) { EXPECT_EQ(stored_count(dir, "last"), 601); }},
      {"a death, then a shutdown, the lock still held at the last try", false,
       [](HeadlessGame& h) { die_at(h, 601); }, nullptr, 0, End::shutdown_while_held, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    const fs::path dbal2 = dir.path() / "dbal2";
    std::ofstream(dbal2) << "((best . 500) (last . 3))";
    if (!r.start_while_held) std::ofstream(dir.path() / "db-tutorial") << "((stage . done:))";
    ShutdownRequest shutdown;
    testing_support::LogCapture log;
    std::unique_ptr<HeadlessGame> h;
    if (!r.start_while_held) h = std::make_unique<HeadlessGame>(7, dir.path().string());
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
      if (r.start_while_held) h = std::make_unique<HeadlessGame>(7, dir.path().string());
      if (r.act) r.act(*h);
    }));
    for (int i = 0; i < 10; ++i) slept.push_back(slept_in([&] { h->frame(); }));
    for (const std::optional<double>& s : slept)
      if (s) EXPECT_LT(*s, frame_sleep_bound_s) << "s slept in one step";
    EXPECT_EQ(stores_of(dir.path()), before) << "nothing is written while the lock is held";
    if (r.while_held) r.while_held(*h);
    if (shutdown.asked_for) EXPECT_EQ(shutdown.asked, 1);

    if (r.others_best)
      ecs::write_store_file(ecs::store_file(dbal2.string()),
                            ecs::alist_set(ecs::read_alist_from_file(dbal2.string()),
                                           Value::symbol("best"), Value(r.others_best)));
    if (r.end == End::let_go) {
      other.reset();
      h->frame();
    } else {
      if (r.end == End::shutdown_then_let_go) other.reset();
      EXPECT_EQ(settle_store_changes(std::chrono::milliseconds(50)),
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
          (r.others_best && std::string(name) == "dbal2");
      EXPECT_LE(replacements, 1u) << "one change each (the start's four lore pages among them)";
    }
    if (r.after) r.after(dir.path());
    EXPECT_EQ(warnings_in(log), "");
    EXPECT_EQ(settle_store_changes(std::chrono::milliseconds(0)), true) << "nothing waits";
  }
}

}  // namespace

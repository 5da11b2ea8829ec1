// The stores' waiting changes, filled and then released: a headless game whose tutorial store's
// folder is locked by another writer (an open descriptor of the folder with flock on it, as
// another copy of the game holds it while it writes) is asked to set the tutorial stage
// `changes` times, 5,000 a frame (as a start-up script may ask), and then the lock is let go.
// Read: the resident set size (VmRSS) after the engine's tables (the engine baseline of the same
// run), with the game built, and after every change was asked; the longest frame while the lock
// is held; then, once it is let go, the longest frame and the frames until the store's file
// holds the last stage asked.  MB = 10^6 bytes.  Targets: what waits stays within the store's
// own bound (a few MB at most, whatever is asked), and no frame after the release takes more
// than about 50 ms beyond its ordinary work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ecs/alist.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/screens/tutorial.h"
#include "game/world/store.h"
#include "game_long_play.h"

namespace {

using game_bench::resident_mb;
using Clock = std::chrono::steady_clock;

constexpr int changes_per_frame = 5000;

double ms_since(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The stage the file holds now, read past the game (which shows what waits as made).
std::string stage_in_file(const std::filesystem::path& db) {
  try {
    const core::Value v =
        ecs::alist_ref(ecs::read_alist_from_file(db.string()), core::Value::symbol("stage"));
    return v.write();
  } catch (const std::exception&) {
    return "";
  }
}

void BM_StoreChangesAskedWhileLockedThenReleased(benchmark::State& state) {
  game::ensure_engine_tables();
  const double engine_mb = resident_mb();
  const int changes = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "morrowgast-bench-stores";
  const auto db = dir / "db-tutorial";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  game::db_set(db.string(), core::Value::symbol("stage"), core::Value::keyword("done"));
  double game_mb = 0, held_mb = 0, held_frame_ms = 0, released_frame_ms = 0;
  int frames_to_write = -1;
  for (auto _ : state) {
    auto h = std::make_unique<game::HeadlessGame>(7, dir.string());
    h->settle();
    game_mb = resident_mb();
    auto other = std::make_unique<ecs::StoreLock>(ecs::store_file(db.string()));
    // Every stage but done:, in turn, so that each change differs from the one before.
    constexpr game::TutorialStage stages[] = {
        game::TutorialStage::begin,      game::TutorialStage::move,
        game::TutorialStage::column,     game::TutorialStage::bolt,
        game::TutorialStage::bolt_notes, game::TutorialStage::bolt_notes_2,
        game::TutorialStage::bump,       game::TutorialStage::items};
    constexpr int kinds = static_cast<int>(std::size(stages));
    const int last = (changes - 1) % kinds;
    for (int asked = 0; asked < changes;) {
      const auto start = Clock::now();
      for (int i = 0; i < changes_per_frame && asked < changes; ++i, ++asked)
        game::set_tutorial_stage_x(h->game(), stages[asked % kinds]);
      h->frame();
      held_frame_ms = std::max(held_frame_ms, ms_since(start));
    }
    held_mb = resident_mb();
    other.reset();
    std::string name = game::to_string(stages[last]);
    name.pop_back();  // the keyword's written form adds the colon back
    const std::string wanted = core::Value::keyword(name).write();
    for (int frame = 1; frame <= 1000; ++frame) {
      const auto start = Clock::now();
      h->frame();
      released_frame_ms = std::max(released_frame_ms, ms_since(start));
      if (stage_in_file(db) == wanted) {
        frames_to_write = frame;
        break;
      }
    }
  }
  state.counters["changes"] = changes;
  state.counters["engine_MB"] = engine_mb;
  state.counters["game_MB"] = game_mb;
  state.counters["held_MB"] = held_mb;
  state.counters["growth_MB"] = held_mb - game_mb;
  state.counters["longest_held_frame_ms"] = held_frame_ms;
  state.counters["longest_frame_after_release_ms"] = released_frame_ms;
  state.counters["frames_until_written"] = frames_to_write;
  state.SetLabel(frames_to_write > 0 ? "written" : "NOT WRITTEN");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StoreChangesAskedWhileLockedThenReleased)
    ->Arg(3000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

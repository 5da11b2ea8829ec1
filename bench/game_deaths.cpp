// Memory under many deaths of many kinds, with no turn played: a headless game whose board is
// filled with dummies again and again (up to 100 a round, on free cells at least three cells from
// the player, so that no burst reaches it), each ended at once, then frames until the falls have
// played (20 frames of 16 ms).  The kinds:
//   die_x            die_x
//   attack           the game's own attack (attack_x with a blow that kills)
//   die_and_delete   die_and_delete_x
//   explosion        explode_x of every dummy, in the order made: each burst kills its living
//                    neighbours, then itself (one a burst killed before is spent)
//   health_zero      damage to health 0; the dummies stand so through the round's frames and are
//                    deleted (delete_) when the next round begins
//   mixed            the five above in turn, dummy by dummy
// Each with the dummy's drop taken off, and the mix once more with it (every death drops its
// cloudy eye where it stood, and nothing picks them up); then the mix with drops made by a
// start-up script (scripts/post-init.lua): a timeout each frame makes 20 dummies on free cells
// and ends them as above, through the script host (its entity handles, its Lua state).
// The resident set size (VmRSS) is read after the engine's tables (the compiled-in pictures and
// fonts: the engine baseline of the same run), after N deaths and after 10 N; beside it the
// bytes the allocator has handed out and not had back (mallinfo2: uordblks + hblkhd, "heap in
// use"), the resident size once malloc_trim(0) has given free memory back to the system, and
// the items lying on the board.  A leak shows in the heap in use; an allocator that keeps its
// peak only in the resident size.  MB = 10^6 bytes.  Target: flat, that is what 9 N more deaths
// leave behind under 1 MB (heap in use and trimmed resident size) for N = 5,000 (a leak of 330
// bytes a death would show as 15 MB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/headless.h"
#include "game/monsters/spawners.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/script/script.h"
#include "game/world/store.h"
#include "game_long_play.h"

namespace {

using game_bench::resident_mb;

enum class Killer { die_x, attack, die_and_delete, explosion, health_zero, mixed, script };

// What the allocator has handed out and not had back.
double heap_in_use_mb() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1e6;
}

// Ends one dummy by the given kind (none of mixed or script); true when it is left standing at
// health 0.  A dummy an earlier burst of the round killed is ended again as any body would be.
bool end_one(game::Game& g, const game::Entity& dummy, Killer kind) {
  switch (kind) {
    case Killer::die_x:
      game::start_x(game::die_x(g, dummy));
      break;
    case Killer::attack: {
      game::AttackOptions blow;
      blow.ersatz_attack = game::make_combat_data_x(0.0, 100.0, 0.0);
      game::start_x(game::attack_x(g, g.the_player, dummy, blow));
      break;
    }
    case Killer::die_and_delete:
      game::start_x(game::die_and_delete_x(g, dummy));
      break;
    case Killer::explosion:
      game::start_x(game::explode_x(g, dummy));  // a burst needs a living body
      break;
    case Killer::health_zero:
      if (!game::alive_p(dummy)) break;
      game::damage(dummy, game::get_health(dummy));
      return true;
    default:
      break;
  }
  return false;
}

// Within two cells of the player: no dummy there, so that no burst reaches the player.
bool near_p(const game::Pos& p, const game::Pos& player) {
  return std::abs(p.x - player.x) <= 2 && std::abs(p.y - player.y) <= 2;
}

constexpr Killer mix[] = {Killer::die_x, Killer::attack, Killer::die_and_delete, Killer::explosion,
                          Killer::health_zero};

// Fills the free cells with dummies (at most 100) and ends each; returns the deaths.  The
// dummies left at health 0 by the round before are deleted first.  With drops, each dummy's death
// drops its cloudy eye where it stood, as in the game (nothing picks them up).
int kill_round(game::HeadlessGame& h, Killer killer, bool drops,
               std::vector<game::Entity>& standing) {
  game::Game& g = h.game();
  for (const game::Entity& e : standing) ecs::delete_(e);
  standing.clear();
  std::vector<game::Entity> made;
  const game::Pos player = game::get_board_position_copy(g.the_player);
  for (const game::Pos& p : game::empty_positions_on_board(g)) {
    if (made.size() == 100) break;
    if (near_p(p, player)) continue;
    const game::Entity dummy = game::spawn_dummy_x(g, p.x, p.y);
    if (!drops) ecs::remove_component(dummy, game::c_death_hook);  // its drop: an eye
    made.push_back(dummy);
  }
  int i = 0;
  for (const game::Entity& dummy : made) {
    const Killer kind = killer == Killer::mixed ? mix[i++ % std::size(mix)] : killer;
    if (end_one(g, dummy, kind)) standing.push_back(dummy);
  }
  for (int f = 0; f < 20; ++f) h.frame();
  return static_cast<int>(made.size());
}

constexpr int script_deaths_per_frame = 20;

// The mix through a start-up script: every frame, 20 dummies on free cells (a cell taken is
// skipped), ended as kill_round ends them; the dummies at health 0 are deleted the next frame.
void write_script(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "scripts");
  std::ofstream(dir / "scripts" / "post-init.lua")
      << "local standing, cell = {}, 0\n"
         "local function round()\n"
         "  for _, e in ipairs(standing) do pcall(game.delete_, e) end\n"
         "  standing = {}\n"
         "  local made = {}\n"
         "  while #made < "
      << script_deaths_per_frame
      << " do\n"
         "    cell = (cell + 7) % 324\n"
         "    local x, y = cell % 18, cell // 18\n"
         "    if math.abs(x - 9) > 2 or math.abs(y - 9) > 2 then\n"
         "      local ok, d = pcall(game.spawn_dummy_x, x, y)\n"
         "      if ok then made[#made + 1] = d end\n"
         "    end\n"
         "  end\n"
         "  for i, d in ipairs(made) do\n"
         "    local kind = i % 5\n"
         "    if kind == 0 then game.die_x(d)\n"
         "    elseif kind == 1 then game.attack_x(game.the_player, d, 0, 100, 0)\n"
         "    elseif kind == 2 then game.die_and_delete_x(d)\n"
         "    elseif kind == 3 then game.explode_x(d)\n"
         "    elseif pcall(function() game.damage(d, game.get_health(d)) end) then\n"
         "      standing[#standing + 1] = d  -- not killed by a burst before\n"
         "    end\n"
         "  end\n"
         "  game.timeout_x(0, round)\n"
         "end\n"
         "game.timeout_x(0, round)\n";
}

void run(benchmark::State& state, Killer killer, bool drops = false) {
  game::ensure_engine_tables();
  malloc_trim(0);
  const double engine_mb = resident_mb();
  const int n = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "morrowgast-bench-deaths";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  game::db_set((dir / "db-tutorial").string(), core::Value::symbol("stage"),
               core::Value::keyword("done"));
  if (killer == Killer::script) write_script(dir);
  struct Reading {
    double rss = 0, heap = 0, trimmed = 0;
    int items = 0;
  };
  std::unique_ptr<game::HeadlessGame> h;
  auto read = [&h] {
    Reading r;
    r.items = game::number_of_items_on_board(h->game());
    r.rss = resident_mb();
    r.heap = heap_in_use_mb();
    malloc_trim(0);
    r.trimmed = resident_mb();
    return r;
  };
  Reading at_n, at_10n;
  int deaths = 0;
  for (auto _ : state) {
    h = std::make_unique<game::HeadlessGame>(7, dir.string());
    h->settle();
    std::vector<game::Entity> standing;
    auto advance = [&](int to) {
      while (deaths < to) {
        if (killer == Killer::script) {
          h->frame();
          deaths += script_deaths_per_frame;
        } else {
          deaths += kill_round(*h, killer, drops, standing);
        }
      }
    };
    try {
      advance(n);
      at_n = read();
      advance(10 * n);
      at_10n = read();
    } catch (const game::ScriptError& e) {
      // A script past one of the scripts' bounds ends the run, as it would end the game.
      state.SkipWithError(
          ("stopped after " + std::to_string(deaths) + " deaths: " + e.what()).c_str());
    }
  }
  state.counters["deaths"] = deaths;
  state.counters["engine_MB"] = engine_mb;
  state.counters["RSS_at_N_MB"] = at_n.rss;
  state.counters["RSS_at_10N_MB"] = at_10n.rss;
  state.counters["heap_at_N_MB"] = at_n.heap;
  state.counters["heap_at_10N_MB"] = at_10n.heap;
  state.counters["trimmed_at_N_MB"] = at_n.trimmed;
  state.counters["trimmed_at_10N_MB"] = at_10n.trimmed;
  state.counters["items_at_N"] = at_n.items;
  state.counters["items_at_10N"] = at_10n.items;
  state.counters["heap_bytes_per_death"] = (at_10n.heap - at_n.heap) * 1e6 / (9.0 * n);
  state.SetLabel(at_10n.heap - at_n.heap < 1.0 && at_10n.trimmed - at_n.trimmed < 1.0 ? "flat"
                                                                                      : "GROWS");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_DeathsByDieX(benchmark::State& state) {
  run(state, Killer::die_x);
}
void BM_DeathsByAttacks(benchmark::State& state) {
  run(state, Killer::attack);
}
void BM_DeathsByDieAndDelete(benchmark::State& state) {
  run(state, Killer::die_and_delete);
}
void BM_DeathsByExplosions(benchmark::State& state) {
  run(state, Killer::explosion);
}
void BM_DeathsLeftAtHealthZero(benchmark::State& state) {
  run(state, Killer::health_zero);
}
void BM_DeathsOfEveryKind(benchmark::State& state) {
  run(state, Killer::mixed);
}
void BM_DeathsOfEveryKindWithDrops(benchmark::State& state) {
  run(state, Killer::mixed, true);
}
void BM_DeathsOfEveryKindByAScript(benchmark::State& state) {
  run(state, Killer::script);
}
BENCHMARK(BM_DeathsByDieX)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsByAttacks)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsByDieAndDelete)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsByExplosions)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsLeftAtHealthZero)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsOfEveryKind)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsOfEveryKindWithDrops)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathsOfEveryKindByAScript)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

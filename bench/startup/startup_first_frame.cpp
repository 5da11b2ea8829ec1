// Start-up of the real program, from exec to its first game frame (the first glXSwapBuffers
// whose frame shows anything: the window's blank opening swap does not count, the first
// redraw, which draws the new game, does), beside the same for a bare GLX program that only
// opens the same window and swaps once: the floor that no engine work can go below.  Both run
// with the first-frame probe preloaded (first_frame_probe.cpp), which stamps the time and
// ends the process right after that swap; the peak resident set size comes from wait4.  The
// runs alternate, one warm-up each first, and the medians are reported.  Needs a display
// ($DISPLAY, e.g. Xvfb); meant for a Release build.  The program runs from a temporary folder
// of its own (a copy of the executable beside a link to its sounds; the stores the warm-up run
// writes stay for the timed runs, as for a player's second start).
// Two states of Mesa's shader cache, each its own benchmark, floor and program alike:
//   warm  a cache folder of the benchmark's own, filled by the warm-up runs (every later start);
//   cold  a new empty cache folder for every run (the very first start on a machine).
// A third runs the program on for 10 s after its first game frame (the title screen's and the
// board's animations) for the peak memory of the first 10 s.
// The environment is a player's: the test settings that change Mesa (LP_NUM_THREADS, the shader
// cache's variables) are removed.
// Targets: exec to the first game frame at most 60 ms above the floor with a warm cache and
// 150 ms with a cold one; peak memory at most 75 MB above the floor's (MB = 10^6 bytes), to the
// first game frame and over the first 10 s.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  double ms;                  // exec to the end of the first (lit) swap
  double peak_mb;             // peak resident set size of the whole process
  std::vector<double> swaps;  // earlier swaps, ms after exec (the blank ones)
};

struct Options {
  bool first_lit = false;  // stamp the first frame that shows anything
  std::string cache_dir;   // Mesa's shader cache folder
  int hold_ms = 0;         // run on this long after the stamp
};

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool removed_from_environment(const std::string& s) {
  for (const char* name : {"LD_PRELOAD=", "MORROWGAST_PROBE_", "MESA_SHADER_CACHE",
                           "MESA_GLSL_CACHE", "LP_NUM_THREADS="})
    if (s.rfind(name, 0) == 0) return true;
  return false;
}

// Starts program with the probe preloaded and waits for its first frame (at most 60 s).
// nullopt (with the reason in error) when it exits or hangs without one.
std::optional<Run> run_once(const std::string& program, const Options& options,
                            std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return std::nullopt;
  }
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (!removed_from_environment(*e)) env_text.push_back(*e);
  env_text.push_back(std::string("LD_PRELOAD=") + MORROWGAST_PROBE_LIBRARY);
  env_text.push_back("MORROWGAST_PROBE_FD=" + std::to_string(fds[1]));
  env_text.push_back("MORROWGAST_PROBE_TRACE=1");
  if (options.first_lit) env_text.push_back("MORROWGAST_PROBE_LIT=1");
  if (options.hold_ms > 0)
    env_text.push_back("MORROWGAST_PROBE_HOLD_MS=" + std::to_string(options.hold_ms));
  env_text.push_back("MESA_SHADER_CACHE_DIR=" + options.cache_dir);
  std::vector<char*> envp;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const long long start = monotonic_ns();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    error = "cannot start " + program;
    return std::nullopt;
  }
  std::string text;
  pollfd p{fds[0], POLLIN, 0};
  const long long deadline = start + 60'000'000'000LL + options.hold_ms * 1'000'000LL;
  for (;;) {
    const long long left_ms = (deadline - monotonic_ns()) / 1'000'000;
    if (left_ms <= 0 || poll(&p, 1, static_cast<int>(left_ms)) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  Run run{-1.0, 0.0, {}};
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    long long ns = 0;
    int lit = 0;
    if (std::sscanf(line.c_str(), "swap %lld %d", &ns, &lit) == 2)
      run.swaps.push_back(static_cast<double>(ns - start) / 1e6);
    else if (std::sscanf(line.c_str(), "%lld", &ns) == 1)
      run.ms = static_cast<double>(ns - start) / 1e6;
  }
  if (run.ms < 0) kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (run.ms < 0) {
    error = program + " showed no frame";
    return std::nullopt;
  }
  run.peak_mb = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double load_average() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// The program's temporary folder: a copy of the executable beside a link to its sounds.
struct ProgramFolder {
  fs::path folder;
  std::string program;
  ProgramFolder() {
    folder = fs::temp_directory_path() / ("morrowgast-startup-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(MORROWGAST_PROGRAM, folder / "morrowgast", fs::copy_options::overwrite_existing);
    std::error_code ec;
    fs::create_directory_symlink(fs::path(MORROWGAST_PROGRAM).parent_path() / "sounds",
                                 folder / "sounds", ec);
    program = (folder / "morrowgast").string();
  }
  ~ProgramFolder() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // A new empty shader cache folder below the program's folder.
  std::string new_cache(const std::string& name) const {
    const fs::path p = folder / name;
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p.string();
  }
};

bool have_display(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("needs a display (DISPLAY is not set)");
  return false;
}

// Floor and program alternately, one warm-up round first; cold: a new cache for every run.
void startup_rounds(benchmark::State& state, bool cold) {
  if (!have_display(state)) return;
  const int rounds = static_cast<int>(state.range(0));
  const ProgramFolder folder;
  const std::string warm_bare = folder.new_cache("cache-bare"),
                    warm_game = folder.new_cache("cache-game");
  std::vector<double> floor_ms, floor_mb, program_ms, program_mb, blank_ms;
  std::string error;
  for (auto _ : state) {
    for (int round = -1; round < rounds; ++round) {  // round -1 warms the page cache
      const Options bare_options{false, cold ? folder.new_cache("cold-bare") : warm_bare, 0};
      const Options game_options{true, cold ? folder.new_cache("cold-game") : warm_game, 0};
      const auto bare = run_once(MORROWGAST_BARE_GLX, bare_options, error);
      const auto game = bare ? run_once(folder.program, game_options, error) : std::nullopt;
      if (!bare || !game) {
        state.SkipWithError(error.c_str());
        return;
      }
      if (round < 0) continue;
      floor_ms.push_back(bare->ms);
      floor_mb.push_back(bare->peak_mb);
      program_ms.push_back(game->ms);
      program_mb.push_back(game->peak_mb);
      if (!game->swaps.empty()) blank_ms.push_back(game->swaps.front());
    }
  }
  const double f = median(floor_ms), g = median(program_ms);
  const double fm = median(floor_mb), gm = median(program_mb);
  const double target = cold ? 150 : 60;
  state.counters["floor_ms"] = f;
  state.counters["program_ms"] = g;
  state.counters["above_floor_ms"] = g - f;
  state.counters["blank_swap_ms"] = blank_ms.empty() ? 0.0 : median(blank_ms);
  state.counters["floor_peak_MB"] = fm;
  state.counters["program_peak_MB"] = gm;
  state.counters["peak_above_floor_MB"] = gm - fm;
  state.counters["load_average"] = load_average();
  char label[96];
  std::snprintf(label, sizeof label, "time %s %.0f ms above, memory %s 75 MB above",
                g - f <= target ? "ok:" : "OVER", target, gm - fm <= 75 ? "ok:" : "OVER");
  state.SetLabel(label);
}

void BM_StartupWarmCache(benchmark::State& state) {
  startup_rounds(state, false);
}
void BM_StartupColdCache(benchmark::State& state) {
  startup_rounds(state, true);
}

// Peak memory over the first 10 s: the program runs on for 10 s after its first game frame
// (warm cache), beside the floor's peak.
void BM_PeakMemoryFirst10s(benchmark::State& state) {
  if (!have_display(state)) return;
  const int rounds = static_cast<int>(state.range(0));
  const ProgramFolder folder;
  const std::string bare_cache = folder.new_cache("cache-bare"),
                    game_cache = folder.new_cache("cache-game");
  std::vector<double> floor_mb, program_mb;
  std::string error;
  for (auto _ : state) {
    // The warm-up run fills the cache and writes the stores, as for a later start.
    if (!run_once(folder.program, {true, game_cache, 0}, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int round = 0; round < rounds; ++round) {
      const auto bare = run_once(MORROWGAST_BARE_GLX, {false, bare_cache, 0}, error);
      const auto game =
          bare ? run_once(folder.program, {true, game_cache, 10'000}, error) : std::nullopt;
      if (!bare || !game) {
        state.SkipWithError(error.c_str());
        return;
      }
      floor_mb.push_back(bare->peak_mb);
      program_mb.push_back(game->peak_mb);
    }
  }
  const double fm = median(floor_mb), gm = median(program_mb);
  state.counters["floor_peak_MB"] = fm;
  state.counters["program_peak_10s_MB"] = gm;
  state.counters["peak_above_floor_MB"] = gm - fm;
  state.counters["load_average"] = load_average();
  state.SetLabel(gm - fm <= 75 ? "memory ok: 75 MB above" : "memory OVER 75 MB above");
}

BENCHMARK(BM_StartupWarmCache)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupColdCache)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryFirst10s)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

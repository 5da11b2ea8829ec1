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
// Targets: exec to the first game frame under 150 ms, and peak memory at most 75 MB above the
// floor's (MB = 10^6 bytes).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double ms;       // exec to the end of the first swap
  double peak_mb;  // peak resident set size of the whole process
};

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Starts program with the probe preloaded and waits for its first frame (at most 60 s).
// nullopt (with the reason in error) when it exits or hangs without one.
std::optional<Run> run_once(const std::string& program, bool first_lit, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return std::nullopt;
  }
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string s = *e;
    if (s.rfind("LD_PRELOAD=", 0) != 0 && s.rfind("MORROWGAST_PROBE_", 0) != 0)
      env_text.push_back(s);
  }
  env_text.push_back(std::string("LD_PRELOAD=") + MORROWGAST_PROBE_LIBRARY);
  env_text.push_back("MORROWGAST_PROBE_FD=" + std::to_string(fds[1]));
  if (first_lit) env_text.push_back("MORROWGAST_PROBE_LIT=1");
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
  const long long deadline = start + 60'000'000'000LL;
  for (;;) {
    const long long left_ms = (deadline - monotonic_ns()) / 1'000'000;
    if (left_ms <= 0 || poll(&p, 1, static_cast<int>(left_ms)) <= 0) break;
    char buffer[64];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (text.empty()) kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (text.empty()) {
    error = program + " showed no frame";
    return std::nullopt;
  }
  return Run{static_cast<double>(std::stoll(text) - start) / 1e6,
             static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display (DISPLAY is not set)");
    return;
  }
  const int rounds = static_cast<int>(state.range(0));
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("morrowgast-startup-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(MORROWGAST_PROGRAM, folder / "morrowgast", fs::copy_options::overwrite_existing);
  std::error_code ec;
  fs::create_directory_symlink(fs::path(MORROWGAST_PROGRAM).parent_path() / "sounds",
                               folder / "sounds", ec);
  const std::string program = (folder / "morrowgast").string();
  std::vector<double> floor_ms, floor_mb, program_ms, program_mb;
  std::string error;
  for (auto _ : state) {
    for (int round = -1; round < rounds; ++round) {  // round -1 warms the page cache
      const auto bare = run_once(MORROWGAST_BARE_GLX, false, error);
      const auto game = bare ? run_once(program, true, error) : std::nullopt;
      if (!bare || !game) {
        state.SkipWithError(error.c_str());
        return;
      }
      if (round < 0) continue;
      floor_ms.push_back(bare->ms);
      floor_mb.push_back(bare->peak_mb);
      program_ms.push_back(game->ms);
      program_mb.push_back(game->peak_mb);
    }
  }
  const double f = median(floor_ms), g = median(program_ms);
  const double fm = median(floor_mb), gm = median(program_mb);
  state.counters["floor_ms"] = f;
  state.counters["program_ms"] = g;
  state.counters["engine_ms"] = g - f;
  state.counters["floor_peak_MB"] = fm;
  state.counters["program_peak_MB"] = gm;
  state.counters["peak_above_floor_MB"] = gm - fm;
  state.SetLabel(std::string(g <= 150 ? "time ok" : "time OVER 150 ms") + ", " +
                 (gm - fm <= 75 ? "memory ok" : "memory OVER 75 MB"));
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The host as a whole process on a private Xvfb: window, input, shutdown, failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/x_harness.h"

// After GoogleTest: Xlib defines macros (None, Bool) that GoogleTest uses as names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::XClient;
using testing_support::XvfbServer;

// Copies an executable into a folder of its own, so that its log folder is the test's.
fs::path install(const char* built, const fs::path& dir) {
  fs::path target = dir / fs::path(built).filename();
  fs::copy_file(built, target, fs::copy_options::overwrite_existing);
  return target;
}

std::unique_ptr<ChildProcess> start(const fs::path& exe, const std::string& display,
                                    std::vector<std::string> args = {}) {
  args.insert(args.begin(), exe.string());
  return std::make_unique<ChildProcess>(args,
                                        std::vector<ChildProcess::EnvChange>{{"DISPLAY", display}});
}

std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<fs::path> log_files(const fs::path& dir) {
  std::vector<fs::path> out;
  if (fs::exists(dir / "log"))
    for (const auto& e : fs::directory_iterator(dir / "log")) out.push_back(e.path());
  return out;
}

std::string all_lines(const fs::path& dir) {
  std::string text;
  for (const auto& f : log_files(dir))
    for (const auto& l : read_lines(f)) text += l + "\n";
  return text;
}

// Output lines that report key, button or motion events (redraws and the rest filtered out).
std::vector<std::string> input_events(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    std::istringstream in(l);
    std::string word;
    int t = 0;
    if (in >> word >> t && word == "EVENT" && (t <= 9)) out.push_back(l.substr(6));
  }
  return out;
}

int count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A probe on its own 1024 x 768 Xvfb, installed in a fresh folder (with its log folder present
// when asked), running and showing its window.
class RunningProbe : public ::testing::Test {
 protected:
  void launch(std::vector<std::string> args = {}, bool log_folder = true) {
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    if (log_folder) fs::create_directory(dir_.path() / "log");
    probe_ = start(install(HOST_PROBE_PATH, dir_.path()), xvfb_.display_name(), std::move(args));
    client_ = std::make_unique<XClient>(xvfb_.display_name());
    auto w = client_->find_window("Morrowgast");
    ASSERT_TRUE(w) << probe_->stderr_text();
    window_ = *w;
    ASSERT_TRUE(probe_->wait_for_line("EVENT 15 0 0"));
  }
  XvfbServer xvfb_{1024, 768};
  TempDir dir_;
  std::unique_ptr<ChildProcess> probe_;
  std::unique_ptr<XClient> client_;
  testing_support::WindowInfo window_;
};

TEST_F(RunningProbe, OpensTheTitledWindowAndRedrawsContinuously) {
  launch();
  EXPECT_EQ(probe_->lines().at(1), "INIT 1024 768");  // after "START <folder>"
  EXPECT_EQ(probe_->lines().at(0), "START " + fs::canonical(dir_.path()).string());
  EXPECT_EQ(window_.width, 320);
  EXPECT_EQ(window_.height, 480);
  EXPECT_FALSE(window_.override_redirect);
  EXPECT_TRUE(probe_->wait_for(
      [n = 0](const std::string& l) mutable { return l == "EVENT 15 0 0" && ++n == 10; }));
}

TEST_F(RunningProbe, KeysArriveWithTheirCodes) {
  launch();
  client_->move_pointer(100, 100);  // keyboard focus follows the pointer without a window manager
  auto unmapped = client_->unmapped_keycode();
  ASSERT_TRUE(unmapped);
  struct Case {
    unsigned long sym;
    bool shift;
    int code;
  };
  const Case cases[] = {
      {XK_Return, false, 1},   {XK_Tab, false, 2},     {XK_BackSpace, false, 3},
      {XK_Right, false, 4},    {XK_Left, false, 5},    {XK_Up, false, 6},
      {XK_Down, false, 7},     {XK_Escape, false, 8},  {XK_Delete, false, 11},
      {XK_Home, false, 12},    {XK_End, false, 13},    {XK_KP_Right, false, 4},
      {XK_KP_Left, false, 5},  {XK_KP_Up, false, 6},   {XK_KP_Down, false, 7},
      {XK_a, false, 97},       {XK_a, true, 65},       {XK_space, false, 32},
      {XK_KP_Enter, false, 0}, {XK_KP_Home, false, 0}, {XK_F1, false, 0},
  };
  // Key events (motion dropped) that arrived since `before`, once there are `n` of them.
  auto keys_since = [&](std::size_t before, std::size_t n) {
    std::vector<std::string> fresh;
    probe_->wait_for([&](const std::string&) {
      auto events = input_events(probe_->lines());
      fresh.assign(events.begin() + before, events.end());
      std::erase_if(fresh, [](const std::string& e) { return e.starts_with("1 "); });
      return fresh.size() >= n;
    });
    return fresh;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(XKeysymToString(c.sym)) + (c.shift ? " with Shift" : ""));
    const std::size_t before = input_events(probe_->lines()).size();
    client_->key(c.sym, c.shift);
    std::vector<std::string> want = {"2 " + std::to_string(c.code) + " 0",
                                     "3 " + std::to_string(c.code) + " 0"};
    if (c.shift) {  // Shift itself is a key without a code of its own
      want.insert(want.begin(), "2 0 0");
      want.push_back("3 0 0");
    }
    EXPECT_EQ(keys_since(before, want.size()), want);
  }
  SCOPED_TRACE("a keycode without any key symbol");
  const std::size_t before = input_events(probe_->lines()).size();
  client_->key_code(*unmapped);
  EXPECT_EQ(keys_since(before, 2), (std::vector<std::string>{"2 0 0", "3 0 0"}));
}

TEST_F(RunningProbe, ButtonsArriveAtOnceWithYCountedUpward) {
  launch();
  struct Case {
    int x, y;
    unsigned button;
    const char* down;
    const char* up;
  };
  const Case cases[] = {
      {10, 0, 1, "5 10 479", "4 10 479"},
      {319, 479, 1, "5 319 0", "4 319 0"},
      {100, 200, 2, "7 100 279", "6 100 279"},
      {50, 100, 3, "9 50 379", "8 50 379"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.down);
    client_->move_pointer(window_.x + c.x, window_.y + c.y);
    client_->button(c.button, true);
    client_->button(c.button, false);
    ASSERT_TRUE(probe_->wait_for_line(std::string("EVENT ") + c.up));
    auto events = input_events(probe_->lines());
    auto down = std::find(events.begin(), events.end(), c.down);
    ASSERT_NE(down, events.end());
    EXPECT_EQ(*std::next(down), c.up);  // delivered at once, not coalesced like motion
  }
  // The wheel (buttons 4 and 5) gives nothing.
  const std::size_t before = input_events(probe_->lines()).size();
  client_->button(4, true);
  client_->button(4, false);
  client_->button(5, true);
  client_->button(5, false);
  client_->key(XK_x);  // a marker behind the wheel events
  ASSERT_TRUE(probe_->wait_for_line("EVENT 3 120 0"));
  auto events = input_events(probe_->lines());
  std::vector<std::string> fresh(events.begin() + before, events.end());
  std::erase_if(fresh, [](const std::string& e) { return e.starts_with("1 "); });
  EXPECT_EQ(fresh, (std::vector<std::string>{"2 120 0", "3 120 0"}));
}

TEST_F(RunningProbe, ResizedByAnotherClientTheWindowTakesItsSizeBack) {
  launch();
  Display* d = client_->display();
  XResizeWindow(d, window_.id, 100, 150);
  client_->sync();
  EXPECT_TRUE(testing_support::wait_until([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(d, window_.id, &a) && a.width == 320 && a.height == 480;
  }));
}

TEST_F(RunningProbe, MotionAndRedrawAreCoalescedPerBatch) {
  launch();
  client_->move_pointer(5, 5);
  ASSERT_TRUE(probe_->wait_for_line("EVENT 1 5 474"));
  // With the host stopped, everything below lands in its X queue as one batch.
  probe_->send_signal(SIGSTOP);
  ASSERT_TRUE(probe_->wait_stopped());  // and what it wrote before is read
  client_->move_pointer(10, 10);
  client_->move_pointer(20, 20);
  client_->key(XK_b);
  client_->move_pointer(30, 40);
  client_->sync_delivered();  // the events wait on the stopped host's connection
  const std::size_t before = probe_->lines().size();
  probe_->send_signal(SIGCONT);
  ASSERT_TRUE(probe_->wait_for_line("EVENT 1 30 439"));
  std::vector<std::string> batch(probe_->lines().begin() + before, probe_->lines().end());
  auto first_motion = std::find(batch.begin(), batch.end(), "EVENT 1 30 439");
  std::vector<std::string> head(batch.begin(), first_motion + 1);
  EXPECT_EQ(head, (std::vector<std::string>{"EVENT 2 98 0", "EVENT 3 98 0", "EVENT 15 0 0",
                                            "EVENT 1 30 439"}));
}

TEST_F(RunningProbe, DeleteRequestEndsItsBatchWithoutRedrawOrMotion) {
  launch();
  client_->move_pointer(5, 5);
  ASSERT_TRUE(probe_->wait_for_line("EVENT 1 5 474"));
  probe_->send_signal(SIGSTOP);
  ASSERT_TRUE(probe_->wait_stopped());
  client_->move_pointer(10, 10);
  client_->send_delete_request(window_.id);
  client_->sync_delivered();
  const std::size_t before = probe_->lines().size();
  probe_->send_signal(SIGCONT);
  EXPECT_EQ(probe_->wait_exit(), 0) << probe_->stderr_text();
  // A turn the stop interrupted may still finish its redraw; the batch itself ends at the close.
  std::vector<std::string> rest(probe_->lines().begin() + before, probe_->lines().end());
  std::erase(rest, "EVENT 15 0 0");
  EXPECT_EQ(rest, (std::vector<std::string>{"EVENT 14 0 0", "TERMINATE"}));
  EXPECT_EQ(probe_->lines().back(), "TERMINATE");
}

struct EndCase {
  const char* name;
  int signal;  // 0: the window manager's delete request
};

// Every signal that would end the program ends it in order, named in the log; the window
// manager's delete request too (named by nothing).
TEST_F(RunningProbe, SignalsAndDeleteRequestEndWithCloseAndTerminate) {
  const EndCase cases[] = {{"SIGINT", SIGINT},           {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                           {"SIGQUIT", SIGQUIT},         {"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM},
                           {"SIGRTMIN+2", SIGRTMIN + 2}, {"delete", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir.path() / "log");
    auto probe = start(install(HOST_PROBE_PATH, dir.path()), xvfb_.display_name());
    ASSERT_TRUE(probe->wait_for_line("EVENT 15 0 0"));
    XClient client(xvfb_.display_name());
    auto w = client.find_window("Morrowgast");
    ASSERT_TRUE(w);
    if (c.signal)
      probe->send_signal(c.signal);
    else
      client.send_delete_request(w->id);
    EXPECT_EQ(probe->wait_exit(), 0) << probe->stderr_text();
    const auto& lines = probe->lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "TERMINATE");
    EXPECT_EQ(lines[lines.size() - 2], "EVENT 14 0 0");
    EXPECT_EQ(count(lines, "EVENT 14 0 0"), 1);
    const std::string log = all_lines(dir.path());
    EXPECT_NE(log.find(": System shutdown\n"), std::string::npos);
    EXPECT_EQ(
        log.find(std::string(": Shutdown asked for by ") + c.name + "\n") != std::string::npos,
        c.signal != 0)
        << log;
  }
}

// A write into a closed pipe or past the file size limit is the write's failure, not the
// program's end: SIGPIPE and SIGXFSZ leave it running (it draws on), and it ends as usual.
TEST_F(RunningProbe, SigpipeAndSigxfszAreIgnored) {
  launch();
  for (int sig : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(sig);
    probe_->send_signal(sig);
    const std::size_t seen = probe_->lines().size();
    ASSERT_TRUE(probe_->wait_for([&](const std::string&) {
      return probe_->lines().size() > seen + 2;
    })) << "the probe draws on";
  }
  EXPECT_FALSE(probe_->wait_exit(0));
  probe_->send_signal(SIGTERM);
  EXPECT_EQ(probe_->wait_exit(), 0) << probe_->stderr_text();
  EXPECT_EQ(probe_->lines().back(), "TERMINATE");
}

// The destruction races with the host's own requests for the window (its redraw request, the
// buffer swap); several rounds make a lost race likely to show.
TEST(HostWindow, DestroyedByAnotherClientEndsWithCloseAndTerminate) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    fs::create_directory(dir.path() / "log");
    auto probe = start(install(HOST_PROBE_PATH, dir.path()), xvfb.display_name());
    ASSERT_TRUE(probe->wait_for_line("EVENT 15 0 0"));
    XClient client(xvfb.display_name());
    auto w = client.find_window("Morrowgast");
    ASSERT_TRUE(w);
    XDestroyWindow(client.display(), w->id);
    client.sync();
    EXPECT_EQ(probe->wait_exit(), 0) << probe->stderr_text();
    const auto& lines = probe->lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "TERMINATE");
    EXPECT_EQ(lines[lines.size() - 2], "EVENT 14 0 0");
    EXPECT_NE(all_lines(dir.path()).find(": System shutdown\n"), std::string::npos);
  }
}

TEST(HostStartUp, SignalDuringStartUpStillClosesAndTerminates) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  auto probe =
      start(install(HOST_PROBE_PATH, dir.path()), xvfb.display_name(), {"--slow-init", "400"});
  ASSERT_TRUE(probe->wait_for_line("SLOW"));
  probe->send_signal(SIGTERM);
  EXPECT_EQ(probe->wait_exit(), 0) << probe->stderr_text();
  const auto& lines = probe->lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "EVENT 14 0 0");
  EXPECT_EQ(lines.back(), "TERMINATE");
}

TEST(HostFullScreen, ScreenSizedRequestGivesAFullScreenWindowWithGrabs) {
  XvfbServer xvfb(320, 480);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  auto probe = start(install(HOST_PROBE_PATH, dir.path()), xvfb.display_name());
  XClient client(xvfb.display_name());
  auto w = client.find_window("Morrowgast");
  ASSERT_TRUE(w) << probe->stderr_text();
  ASSERT_TRUE(probe->wait_for_line("EVENT 15 0 0"));
  EXPECT_EQ(probe->lines().at(1), "INIT 320 480");
  EXPECT_EQ(w->x, 0);
  EXPECT_EQ(w->y, 0);
  EXPECT_EQ(w->width, 320);
  EXPECT_EQ(w->height, 480);
  EXPECT_TRUE(w->override_redirect);
  // The host holds both grabs: another client cannot take them.
  Display* d = client.display();
  EXPECT_EQ(XGrabKeyboard(d, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync, CurrentTime),
            AlreadyGrabbed);
  EXPECT_EQ(XGrabPointer(d, DefaultRootWindow(d), True, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            AlreadyGrabbed);
  // Pointer events come through the grab, y still counted upward.
  client.move_pointer(0, 0);
  client.button(1, true);
  client.button(1, false);
  EXPECT_TRUE(probe->wait_for_line("EVENT 4 0 479"));
  probe->send_signal(SIGINT);
  EXPECT_EQ(probe->wait_exit(), 0);
}

// The program's main file installs the handlers before static initialisation: a signal
// during the rest of start-up ends in close and terminate, not in a killed process.
TEST(HostProgram, SignalHandlersComeBeforeStaticInitialisation) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  ChildProcess probe({install(HOST_PROBE_PATH, dir.path()).string()},
                     {{"DISPLAY", xvfb.display_name()}, {"HOST_PROBE_EARLY", "1"}});
  ASSERT_TRUE(probe.wait_for([](const std::string& l) { return l.rfind("EARLY", 0) == 0; }));
  EXPECT_EQ(probe.lines().back(), "EARLY caught");
  probe.send_signal(SIGTERM);
  EXPECT_EQ(probe.wait_exit(), 0) << probe.stderr_text();
  EXPECT_EQ(count(probe.lines(), "EVENT 14 0 0"), 1);
  EXPECT_EQ(count(probe.lines(), "TERMINATE"), 1);
}

// Whether the process has a handler for sig now (its SigCgt mask in /proc).
bool catches(pid_t pid, int sig) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u;
  return false;
}

// The program the process runs now (the test's own copy until its exec).
fs::path running(pid_t pid) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
}

// The drill: SIGHUP, SIGTERM and SIGINT at random moments of the program's first 500 ms (of
// its main thread's processor time) after the exec, over runs that each start the real program
// in a folder with stores of an earlier run.  Every signal the program can hear -- from its
// first instruction on, the handlers are installed before any library's initialiser -- ends it
// with status 0; none is ever lost (no run outlives its signal); the stores are never damaged.
// Only the dynamic loader's work comes before the first instruction: a signal there ends the
// process by its default action, which the drill counts and reports.  MORROWGAST_SIGNAL_DRILL
// sets the number of runs (a few hundred for the full drill, see docs/host.md);
// MORROWGAST_SIGNAL_DRILL_SEED replays one.  A run that outlives its signal is found by the
// processor time it goes on using (a start and an end take about 2 s of it in the sanitizer
// build, and the game's frames keep using it): a loaded machine stretches the wall time, not
// that.
TEST(HostProgram, SignalsAtRandomMomentsOfStartUpEndTheProgramCleanly) {
  const char* runs_text = std::getenv("MORROWGAST_SIGNAL_DRILL");
  const int runs = runs_text ? std::atoi(runs_text) : 12;
  const char* seed_text = std::getenv("MORROWGAST_SIGNAL_DRILL_SEED");
  const unsigned seed = seed_text ? static_cast<unsigned>(std::atol(seed_text))
                                  : static_cast<unsigned>(std::random_device{}());
  std::cout << "signal drill: " << runs << " runs, seed " << seed << "\n";
  std::mt19937 random(seed);
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  testing_support::AlsaHarness alsa;
  TempDir dir;
  const fs::path exe = install(MORROWGAST_PATH, dir.path());
  const std::string scores = "((best . 57) (last . 12) (mute-state . muted:))";
  {
    std::ofstream(dir.path() / "dbal2") << scores;
    std::ofstream(dir.path() / "db-lore") << "((fragment-index: 0))";
  }
  const int signals[] = {SIGHUP, SIGTERM, SIGINT};
  int before_the_program = 0;
  for (int run = 0; run < runs; ++run) {
    const int sig = signals[run % 3];
    const int ms = std::uniform_int_distribution<int>(0, 500)(random);
    SCOPED_TRACE("run " + std::to_string(run) + ": signal " + std::to_string(sig) + " at " +
                 std::to_string(ms) + " ms of processor time");
    ChildProcess game({exe.string()},
                      {{"DISPLAY", xvfb.display_name()}, {"MESA_SHADER_CACHE_DISABLE", "true"}});
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(testing_support::backstop_ms);
    while (running(game.pid()) != exe && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(running(game.pid()), exe) << "the exec did not happen";
    // The moment is counted in the processor time of the program's main thread: on a loaded
    // machine the dynamic loader's work alone can outlast 500 ms of wall time, and every signal
    // would come before the program's first instruction.
    const auto exec_seen = std::chrono::steady_clock::now();
    const std::optional<testing_support::ThreadClock> at_exec = game.main_thread_clock();
    for (auto now = at_exec; now && now->on_cpu_s - at_exec->on_cpu_s < ms / 1000.0 &&
                             std::chrono::steady_clock::now() < deadline && !game.wait_exit(0);
         now = game.main_thread_clock())
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!at_exec) std::this_thread::sleep_until(exec_seen + std::chrono::milliseconds(ms));
    const bool heard = catches(game.pid(), sig);
    game.send_signal(sig);
    const std::optional<int> status = game.wait_exit_within(10.0);
    ASSERT_TRUE(status) << "the program outlived its signal: " << game.cpu_seconds()
                        << " s of processor time";
    if (heard) {
      EXPECT_EQ(*status, 0) << game.stderr_text();
    } else {
      // Not heard when looked at: the default action ends it -- or the handlers came in between
      // the look and the signal (a loaded machine can keep this thread from a processor that
      // long), and the signal ends it in order.
      EXPECT_TRUE(*status == -sig || *status == 0)
          << "status " << *status << ": only the default action ends it before its first code";
      before_the_program += *status == -sig;
    }
    EXPECT_EQ(game.stderr_text(), "");
    std::ifstream in(dir.path() / "dbal2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), scores);
    for (const char* store : {"db-lore", "db-tutorial"}) {
      if (!fs::exists(dir.path() / store)) continue;
      std::ifstream s(dir.path() / store);
      const std::string text(std::istreambuf_iterator<char>(s), {});
      EXPECT_TRUE(text.size() > 1 && text.front() == '(' && text.back() == ')')
          << store << ": " << text;
    }
  }
  std::cout << "signal drill: " << before_the_program << " of " << runs
            << " signals came before the program's first instruction\n";
}

TEST(HostProgram, FirstRunWritesNoLogSecondRunDoes) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  testing_support::AlsaHarness alsa;  // the game opens its sound output: a file device
  TempDir dir;
  const fs::path exe = install(MORROWGAST_PATH, dir.path());
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    auto game = start(exe, xvfb.display_name());
    XClient client(xvfb.display_name());
    auto w = client.find_window("Morrowgast");
    ASSERT_TRUE(w) << game->stderr_text();
    EXPECT_EQ(w->width, 320);
    EXPECT_EQ(w->height, 480);
    game->send_signal(run == 1 ? SIGTERM : SIGINT);
    EXPECT_EQ(game->wait_exit(), 0) << game->stderr_text();
    EXPECT_TRUE(fs::is_directory(dir.path() / "log"));  // made by the game's init
  }
  auto files = log_files(dir.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(files[0].filename().string(), std::regex(R"(log_\d{8}_\d{6}\.txt)")));
  auto lines = read_lines(files[0]);
  ASSERT_FALSE(lines.empty());
  const std::regex format(
      R"(\[(SYSTEM|STATUS|ERROR|WARNING|DEBUG|C)\] \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}: .*)");
  for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, format)) << l;
  EXPECT_NE(lines.front().find("Application Morrowgast built "), std::string::npos);
  EXPECT_NE(all_lines(dir.path()).find(": System shutdown\n"), std::string::npos);
}

TEST(HostFailure, UncaughtExceptionWritesErrorLinesHaltAndExitsOne) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  fs::create_directory(dir.path() / "log");
  auto probe = start(install(HOST_PROBE_PATH, dir.path()), xvfb.display_name(), {"--throw-on-key"});
  XClient client(xvfb.display_name());
  ASSERT_TRUE(client.find_window("Morrowgast"));
  client.move_pointer(100, 100);
  client.key(XK_q);
  EXPECT_EQ(probe->wait_exit(), 1);
  auto lines = read_lines(log_files(dir.path()).at(0));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("[ERROR] "));
  EXPECT_TRUE(lines[lines.size() - 2].ends_with(": main: while handling a key: probe failure"))
      << lines[lines.size() - 2];
  EXPECT_TRUE(lines.back().starts_with("[ERROR] ") && lines.back().ends_with(": HALT"))
      << lines.back();
  EXPECT_EQ(all_lines(dir.path()).find("System shutdown"), std::string::npos);
}

TEST(HostFailure, NoUsableDisplayEndsWithAMessageAndStatusOne) {
  XvfbServer no_glx(1024, 768, /*glx=*/false);
  ASSERT_TRUE(no_glx.ok());
  struct Case {
    const char* name;
    std::optional<std::string> display;
    const char* message;
  };
  const Case cases[] = {
      {"no DISPLAY", std::nullopt, "cannot open the X display (DISPLAY is not set)"},
      {"bad DISPLAY", ":4711", "cannot open the X display \":4711\""},
      {"no GLX", no_glx.display_name(), "no usable GLX visual"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir.path() / "log");
    ChildProcess probe({install(HOST_PROBE_PATH, dir.path()).string()}, {{"DISPLAY", c.display}});
    EXPECT_EQ(probe.wait_exit(), 1);
    EXPECT_NE(probe.stderr_text().find(std::string("Morrowgast: ") + c.message), std::string::npos)
        << probe.stderr_text();
    EXPECT_NE(all_lines(dir.path()).find(std::string("[ERROR] ")), std::string::npos);
    EXPECT_NE(all_lines(dir.path()).find(c.message), std::string::npos);
  }
}

TEST_F(RunningProbe, LosingTheDisplayEndsWithAMessageAndStatusOne) {
  launch();
  client_.reset();
  xvfb_.stop();
  EXPECT_EQ(probe_->wait_exit(), 1);
  EXPECT_NE(probe_->stderr_text().find("Morrowgast: lost the connection to the X display"),
            std::string::npos)
      << probe_->stderr_text();
  EXPECT_NE(all_lines(dir_.path()).find("[ERROR] "), std::string::npos);
}

TEST(HostStartUp, UnreadableExecutablePathEndsStartUp) {
  // /proc hidden in a private mount namespace; skipped where namespaces are not allowed.
  TempDir dir;
  ChildProcess probe({"/usr/bin/unshare", "-rm", "/bin/sh", "-c",
                      "mount -t tmpfs none /proc || exit 99; exec \"$0\"",
                      install(HOST_PROBE_PATH, dir.path()).string()},
                     {{"ASAN_OPTIONS", "detect_leaks=0"}});
  auto status = probe.wait_exit();
  if (status != 1 && probe.stderr_text().find("Morrowgast:") == std::string::npos)
    GTEST_SKIP() << "no private mount namespace here: " << probe.stderr_text();
  EXPECT_EQ(status, 1);
  EXPECT_NE(
      probe.stderr_text().find("Morrowgast: cannot read the executable's path from /proc/self/exe"),
      std::string::npos)
      << probe.stderr_text();
  EXPECT_TRUE(probe.lines().empty());  // the engine never started
}

TEST(HostStartUp, UnregisteredApplicationRunsAndEndsCleanly) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  fs::create_directory(dir.path() / "log");
  auto probe = start(install(HOST_PROBE_PATH, dir.path()), xvfb.display_name(), {"--no-main"});
  XClient client(xvfb.display_name());
  // Nobody asked for a size: the application area is the screen, so the window is full screen.
  auto w = client.find_window("Morrowgast");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, 1024);
  client.key(XK_a);  // dropped: no event procedure
  client.button(1, true);
  client.button(1, false);
  client.sync();
  probe->send_signal(SIGTERM);
  EXPECT_EQ(probe->wait_exit(), 0) << probe->stderr_text();
  EXPECT_NE(all_lines(dir.path()).find("System shutdown"), std::string::npos);
}

}  // namespace

// The real program on a private Xvfb in a folder of its own, meeting a hostile machine: a
// folder beside the executable that cannot be written, no sound device (none configured, or
// one that cannot be opened), and no sounds folder.  It runs, says why in its log, ends
// cleanly on SIGTERM and loses nothing that was stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/support/program_folder.h"
#include "support/alsa_harness.h"
#include "support/temp_dir.h"
#include "support/x_harness.h"

namespace {

namespace fs = std::filesystem;
using game_testing::install;
using game_testing::log_text;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::XClient;
using testing_support::XvfbServer;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Starts the program; with drop_override it runs without the powers that let root write
// into a read-only folder (so the folder's mode holds for it as for anyone else).
std::unique_ptr<ChildProcess> start(const fs::path& exe, const std::string& display,
                                    std::vector<ChildProcess::EnvChange> env = {},
                                    bool drop_override = false) {
  env.push_back({"DISPLAY", display});
  env.push_back({"MESA_SHADER_CACHE_DISABLE", "true"});
  std::vector<std::string> argv{exe.string()};
  if (drop_override && geteuid() == 0)
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--bounding-set",
                               "-dac_override,-dac_read_search,-fowner,-linux_immutable"});
  return std::make_unique<ChildProcess>(argv, env);
}

// The program opens its window, runs some frames with a few keys, and ends cleanly.
void run_briefly(ChildProcess& game, XvfbServer& xvfb) {
  XClient client(xvfb.display_name());
  auto w = client.find_window("Morrowgast", 30000);
  ASSERT_TRUE(w) << game.stderr_text();
  game.drain(800);
  client.move_pointer(w->x + 160, w->y + 240);
  for (unsigned long sym : {0xff52ul /* Up */, 0xff51ul /* Left */, 0x20ul /* space */}) {
    client.key(sym);
    game.drain(300);
  }
  game.send_signal(SIGTERM);
  EXPECT_EQ(game.wait_exit(30000), 0) << game.stderr_text();
}

TEST(HostileMachine, AReadOnlyFolderKeepsItsStoresAndTheGamePlaysOn) {
  testing_support::AlsaHarness alsa;
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  TempDir dir;
  const fs::path exe = install(dir.path());
  // Stores from an earlier run; the tutorial unfinished, so the start wants to write.
  std::ofstream(dir.path() / "dbal2") << "((best . 57) (last . 12))";
  std::ofstream(dir.path() / "db-tutorial") << "((stage . bolt:))";
  const std::vector<std::string> before = names_in(dir.path());
  const std::string dbal2 = text_of(dir.path() / "dbal2");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  auto game = start(exe, xvfb.display_name(), {}, true);
  run_briefly(*game, xvfb);
  fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
  const std::string log = log_text(dir.path());
  EXPECT_NE(log.find("[WARNING]"), std::string::npos) << log;
  EXPECT_NE(log.find("db-tutorial was not written"), std::string::npos) << log;
  EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
  EXPECT_EQ(names_in(dir.path()), before) << "nothing new, nothing gone";
  EXPECT_EQ(text_of(dir.path() / "dbal2"), dbal2);
  EXPECT_EQ(text_of(dir.path() / "db-tutorial"), "((stage . bolt:))");
}

TEST(HostileMachine, WithoutASoundDeviceOrSoundsTheGameRunsSilently) {
  struct Case {
    const char* name;
    const char* config;  // the whole ALSA configuration
    const char* line;    // the log line that says so
  };
  const Case cases[] = {
      {"none configured", "# no PCM at all\n", "audio: no sound device; the program runs silently"},
      {"one that cannot be opened", "pcm.!default { type hw card 42 }\n",
       "audio: no sound output device can be opened; the program runs silently"},
  };
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path exe = install(dir.path());
    std::ofstream(dir.path() / "asound.conf") << c.config;
    auto game = start(exe, xvfb.display_name(),
                      {{"ALSA_CONFIG_PATH", (dir.path() / "asound.conf").string()}});
    run_briefly(*game, xvfb);
    const std::string log = log_text(dir.path());
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // No sounds folder beside it either: every sound is named as missing, and play goes on.
    EXPECT_NE(log.find("audiofile: file " + (dir.path() / "sounds" / "altFootstep").string()),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
  }
}

}  // namespace

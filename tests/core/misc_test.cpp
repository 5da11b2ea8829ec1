/*
 * Tests opening a URL through an external program and looking up defined names. The launch tests
 * swap the opener for a shell script that blocks until a go file appears and then records what it
 * received, which shows that the caller did not wait and that the text arrived unchanged. The
 * child runs on its own, so its results are polled through files, and unreaped children are looked
 * for in /proc, which ties that check to Linux.
 */
#include "core/misc.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Waits up to five seconds for path to appear.
bool wait_for(const fs::path& path) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Children of this process that have exited and not been reaped.
int zombie_children() {
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries that are not processes, or whose process has gone since the listing, cannot be read
    // and are skipped.
    if (!std::getline(stat, line)) continue;
    // The program name stands in parentheses and may itself hold spaces or a closing one, so the
    // last one is taken. Skipping it and the blank after it leaves the state and the parent id as
    // the next fields.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

// Watches for a fifth of a second whether an unreaped child shows up.
bool zombie_appears() {
  for (int i = 0; i < 20; ++i) {
    if (zombie_children() > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class LaunchUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stub waits for the test's go-ahead, so launch_url returning at all shows it did
    // not wait for the opener; then it records its program name and argument.
    stub_ = dir_.path() / "opener";
    // Output goes to out.tmp and is then renamed, so wait_for cannot see a half-written out. The
    // unnamed stream closes at the end of the statement, before the script is run.
    std::ofstream(stub_) << "#!/bin/sh\n"
                         << "while [ ! -e '" << (dir_.path() / "go").string()
                         << "' ]; do sleep 0.01; done\n"
                         << "printf '%s|%s' \"$0\" \"$1\" > '" << (dir_.path() / "out.tmp").string()
                         << "'\n"
                         << "mv '" << (dir_.path() / "out.tmp").string() << "' '"
                         << (dir_.path() / "out").string() << "'\n";
    fs::permissions(stub_, fs::perms::owner_all);
    // The opener setting outlives the fixture, so the old one is kept for TearDown to restore.
    saved_ = core::launch_url_opener();
    core::launch_url_set_opener(stub_.string());
  }
  void TearDown() override { core::launch_url_set_opener(saved_); }

  testing_support::TempDir dir_;
  fs::path stub_;
  std::string saved_;
};

TEST_F(LaunchUrl, ReturnsAtOnceAndPassesTheUrlUntouched) {
  // The spaces, &, $(...), ; and backticks would all be acted on by a shell. If one were involved,
  // touch would leave a file named pwned in the working directory.
  const std::string url = "https://example.org/?q=a b&c=$(touch pwned);`id`";
  EXPECT_TRUE(core::launch_url(url));
  // The script tests just for existence, so the byte written does not matter.
  std::ofstream(dir_.path() / "go").put('1');
  ASSERT_TRUE(wait_for(dir_.path() / "out"));
  std::ifstream out(dir_.path() / "out");
  std::string got((std::istreambuf_iterator<char>(out)), {});
  EXPECT_EQ(got, stub_.string() + "|" + url);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(zombie_appears());
}

TEST_F(LaunchUrl, MissingOpenerIsNotReportedAndLeavesNoZombie) {
  core::launch_url_set_opener((dir_.path() / "missing").string());
  // The result is true even though no such program exists, so callers cannot take it as proof that
  // anything was opened.
  EXPECT_TRUE(core::launch_url("https://example.org/"));
  EXPECT_FALSE(zombie_appears());
}

TEST_F(LaunchUrl, NulInTheUrlIsRefusedBeforeStarting) {
  // The explicit length keeps the embedded NUL in the string. A program argument ends at its first
  // NUL, so the opener would receive just "a".
  EXPECT_THROW(core::launch_url(std::string("a\0b", 3)), std::invalid_argument);
}

TEST(FunctionExists, KnowsTheDefinedNames) {
  core::function_define("my-proc");
  struct Case {
    const char* text;
    bool expect;
  };
  // Only the first item of the text counts, with leading blanks skipped, and it must be a symbol:
  // a quoted string or a list around a defined name gives false.
  const Case cases[] = {{"launch-url", true},
                        {"  my-proc  ", true},
                        {"my-proc extra", true},
                        {"undefined-thing", false},
                        {"", false},
                        {"42", false},
                        {"\"launch-url\"", false},
                        {"(launch-url)", false},
                        {"#t", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::function_exists_p(c.text), c.expect);
  }
}

}  // namespace

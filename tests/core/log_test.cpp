#include "core/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/log_meter.h"
#include "core/system_info.h"
#include "core/time.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace test_values {
// A value whose text cannot be made.
struct Unprintable {};
inline std::string plain_text(const Unprintable&) {
  throw std::runtime_error("no text");
}
}  // namespace test_values

namespace {

namespace fs = std::filesystem;

std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void touch(const fs::path& p) {
  std::ofstream(p) << "x";
}

// Each test sets the log up for its own executable folder and turns it off again after.
class LogFolder : public ::testing::Test {
 protected:
  void TearDown() override { core::log_init_for_directory(off_.path().string()); }
  fs::path log_dir() const { return dir_.path() / "log"; }
  testing_support::TempDir dir_;
  testing_support::TempDir off_;
};

TEST(Log, MessageConcatenatesPlainTexts) {
  testing_support::LogCapture capture;
  core::log_system("Turn ", 12, ".");
  core::log_warning("x=", 0.5, " y=", 3.0, " ok=", true);
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].type, "SYSTEM");
  EXPECT_EQ(capture.lines()[0].message, "Turn 12.");
  EXPECT_EQ(capture.lines()[1].message, "x=.5 y=3. ok=#t");
}

// A thread's meter sees each line that thread submits and drops those it refuses; its own
// lines pass, another thread's lines never reach it, and the meter it replaced comes back.
TEST(Log, AThreadsMeterDecidesOnlyThatThreadsLines) {
  testing_support::LogCapture capture;
  std::vector<std::string> offered;
  const core::LogMeter meter = [&offered](std::string_view type, std::string_view message) {
    offered.push_back(std::string(type) + " " + std::string(message));
    if (message.find("drop") == std::string_view::npos) return true;
    core::log_warning("dropped one");
    return false;
  };
  const core::LogMeter* before = core::log_set_thread_meter(&meter);
  core::log_system("keep");
  core::log_error("drop this");
  std::thread([] { core::log_status("drop from another thread"); }).join();
  EXPECT_EQ(core::log_set_thread_meter(before), &meter);
  core::log_system("drop after");
  EXPECT_EQ(offered, (std::vector<std::string>{"SYSTEM keep", "ERROR drop this"}));
  std::vector<std::string> written;
  for (const auto& line : capture.lines()) written.push_back(line.type + " " + line.message);
  EXPECT_EQ(written,
            (std::vector<std::string>{"SYSTEM keep", "WARNING dropped one",
                                      "STATUS drop from another thread", "SYSTEM drop after"}));
}

TEST(Log, DebugLinesFollowTheVerbosity) {
  testing_support::LogCapture capture;
  core::log_debug("zero", 0);
  core::log_verbose(3);
  core::log_debug("two", 2);
  core::log_debug("three ", 3, 4);
  core::log_verbose(0);
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].message, "zero");
  EXPECT_EQ(capture.lines()[1].message, "three 4");
  EXPECT_EQ(capture.lines()[1].type, "DEBUG");
}

TEST_F(LogFolder, FirstRunWithoutFolderWritesNothing) {
  core::log_init_for_directory(dir_.path().string());
  EXPECT_FALSE(core::log_on());
  fs::create_directory(log_dir());  // created later, as the game does: this run stays silent
  core::log_error("lost");
  EXPECT_TRUE(fs::is_empty(log_dir()));
}

TEST_F(LogFolder, WritesTheSixLineTypesInTheLineFormat) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  ASSERT_TRUE(core::log_on());
  const std::string name = fs::path(core::log_file()).filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(log_\d{8}_\d{6}\.txt)"))) << name;
  EXPECT_EQ(fs::path(core::log_file()).parent_path(), log_dir());

  core::log_system("s");
  core::log_status("t");
  core::log_error("e");
  core::log_warning("w");
  core::log_debug("d", 0);
  log_c_entry("c");
  const auto lines = read_lines(core::log_file());
  ASSERT_EQ(lines.size(), 8u);
  const std::regex line(R"(\[([A-Z]+)\] \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}: (.*))");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"SYSTEM", "Application Morrowgast built " + core::system_builddatetime()},
      {"SYSTEM", "Git hash " + core::system_buildhash()},
      {"SYSTEM", "s"},
      {"STATUS", "t"},
      {"ERROR", "e"},
      {"WARNING", "w"},
      {"DEBUG", "d"},
      {"C", "c"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, line));
    EXPECT_EQ(m[1], want[i].first);
    EXPECT_EQ(m[2], want[i].second);
  }
}

TEST_F(LogFolder, CleanupKeepsNineNewestOwnFilesAndLeavesTheRestAlone) {
  fs::create_directory(log_dir());
  std::vector<std::string> own;
  for (int day = 1; day <= 12; ++day) {
    char name[32];
    std::snprintf(name, sizeof name, "log_201706%02d_100000.txt", day);
    own.push_back(name);
    touch(log_dir() / name);
  }
  const std::vector<std::string> junk = {"readme", "old_log_backup", "log_2017.txt",
                                         "log_20170699_100000.txt.bak", "zzz_log_x"};
  for (const auto& j : junk) touch(log_dir() / j);
  fs::create_directory(log_dir() / "log_20991231_235959.txt");  // a folder of the same form
  touch(log_dir() / "log_20991231_235959.txt" / "inside");

  core::log_init_for_directory(dir_.path().string());
  const auto names = folder_names(log_dir());
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(own[i]);
    EXPECT_EQ(std::count(names.begin(), names.end(), own[i]), i < 3 ? 0 : 1);
  }
  for (const auto& j : junk) EXPECT_EQ(std::count(names.begin(), names.end(), j), 1) << j;
  EXPECT_TRUE(fs::exists(log_dir() / "log_20991231_235959.txt" / "inside"));
  // This run's file joins the nine survivors.
  EXPECT_TRUE(fs::exists(core::log_file()));
}

TEST_F(LogFolder, UnusableLogFolderKeepsLoggingOff) {
  touch(dir_.path() / "log");  // a file where the folder should be
  testing::internal::CaptureStderr();
  core::log_init_for_directory(dir_.path().string());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(core::log_on());
  EXPECT_EQ(said, core::system_appname() + ": cannot write to the log folder " +
                      log_dir().string() + "; logging is off\n");
  core::log_error("nothing happens");
  // No folder at all is the ordinary way to run without a log: nothing is said.
  fs::remove(dir_.path() / "log");
  testing::internal::CaptureStderr();
  core::log_init_for_directory(dir_.path().string());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  if (getuid() != 0) {  // permissions do not stop root
    fs::remove(dir_.path() / "log");
    fs::create_directory(log_dir());
    chmod(log_dir().c_str(), 0555);
    testing::internal::CaptureStderr();
    core::log_init_for_directory(dir_.path().string());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(log_dir().string()), std::string::npos);
    EXPECT_FALSE(core::log_on());
    chmod(log_dir().c_str(), 0755);
  }
}

TEST_F(LogFolder, LinesLostWhenTheFolderVanishes) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  fs::remove_all(log_dir());
  core::log_error("lost");  // must neither fail nor hang
  core::log_error("lost again");
  EXPECT_FALSE(fs::exists(log_dir()));
}

// A log that cannot take a line at once -- a FIFO in the log file's place, with nobody reading
// or with a reader that never reads -- loses the line; logging never holds the program.
TEST_F(LogFolder, ALogThatCannotTakeALineAtOnceLosesItInsteadOfWaiting) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  fs::remove(core::log_file());
  ASSERT_EQ(mkfifo(core::log_file().c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        alarm(60);  // a hang ends in SIGALRM, not in a stuck test
        core::log_error("nobody reads");
        const int reader = open(core::log_file().c_str(), O_RDONLY | O_NONBLOCK);
        const std::string line(4000, 'x');
        for (int i = 0; i < 100; ++i) core::log_error(line);  // far more than a pipe holds
        close(reader);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LogFolder, FailureWhileBuildingALineLeavesTheLogUsable) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  EXPECT_THROW(core::log_error("value: ", test_values::Unprintable{}), std::runtime_error);
  // A lock left held would hang the next line; a second thread makes that a failure instead.
  auto done = std::async(std::launch::async, [] { core::log_error("after"); });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(read_lines(core::log_file()).back().ends_with(": after"));
}

TEST_F(LogFolder, UncaughtFailureInAPlainThreadGoesThroughTheHandler) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  EXPECT_EXIT(std::thread([] { throw std::runtime_error("stray"); }).join(),
              ::testing::ExitedWithCode(1), "uncaught failure in thread unnamed_thread: stray");
}

// The time of a line cannot be made (a broken clock): the failure is reported and the program
// ends, also from a thread with no handler of its own, and never waits on the log's lock.
TEST_F(LogFolder, FailureWhileTimingALineIsReportedWithoutHanging) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  EXPECT_EXIT(
      {
        alarm(10);  // a hang ends in SIGALRM, not in a stuck test
        core::set_wall_clock([] {
          return core::ClockReading{std::numeric_limits<std::int64_t>::max(), 0};
        });
        std::thread([] { core::log_error("never written"); }).join();
      },
      ::testing::ExitedWithCode(1), "uncaught failure in thread unnamed_thread");
}

TEST(ExceptionToString, ReversesTheDescriptionLines) {
  EXPECT_EQ(core::exception_to_string(std::runtime_error("a\nb\n")), "b: a");
  EXPECT_EQ(core::exception_to_string(std::runtime_error("one line")), "one line");
  EXPECT_EQ(core::exception_to_string(std::make_exception_ptr(42)), "unknown failure");
}

// The report is written even while the thread has a meter that refuses every line (a failure
// that ends the program without unwinding leaves the meter of a running script set).
TEST_F(LogFolder, UncaughtFailureWritesErrorLinesHaltAndExitsOne) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  const core::LogMeter refuse_all = [](std::string_view, std::string_view) { return false; };
  for (const bool metered : {false, true}) {
    SCOPED_TRACE(metered ? "metered" : "not metered");
    const std::size_t before = read_lines(core::log_file()).size();
    EXPECT_EXIT(
        {
          if (metered) core::log_set_thread_meter(&refuse_all);
          core::log_exception_handler(std::make_exception_ptr(std::runtime_error("bad\nworse")));
        },
        ::testing::ExitedWithCode(1), "uncaught failure in thread main: worse: bad");
    auto lines = read_lines(core::log_file());
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_NE(lines[lines.size() - 2].find("[ERROR] "), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find(": main: worse: bad"), std::string::npos);
    EXPECT_TRUE(lines.back().ends_with(": HALT")) << lines.back();
    EXPECT_TRUE(lines.back().starts_with("[ERROR] ")) << lines.back();
  }
}

TEST_F(LogFolder, SafeThreadReportsItsFailureUnderItsName) {
  fs::create_directory(log_dir());
  core::log_init_for_directory(dir_.path().string());
  EXPECT_EXIT(
      {
        auto t = core::make_safe_thread([] { throw std::logic_error("in worker"); }, "worker");
        t.start();
        t.join();
      },
      ::testing::ExitedWithCode(1), "thread worker: in worker");
  auto lines = read_lines(core::log_file());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find(": worker: in worker"), std::string::npos);

  bool ran = false;
  auto quiet = core::make_safe_thread([&] { ran = true; });
  EXPECT_EQ(quiet.name(), "unnamed_thread");
  EXPECT_FALSE(ran);  // made unstarted
  quiet.start();
  quiet.join();
  EXPECT_TRUE(ran);
}

TEST(SafeThread, ReplacingAStartedThreadDetachesItLikeTheDestructor) {
  std::promise<void> release;
  auto first = core::make_safe_thread([gate = release.get_future().share()] { gate.wait(); });
  first.start();
  std::atomic<bool> ran{false};
  first = core::make_safe_thread([&] { ran = true; }, "second");  // must not end the program
  release.set_value();
  EXPECT_EQ(first.name(), "second");
  first.start();
  first.join();
  EXPECT_TRUE(ran);
}

}  // namespace

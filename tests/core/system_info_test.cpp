/*
 * Checks what the program reports about itself, such as its folder, arguments and build time, and
 * the CMake script that writes the build stamp. The folder and the arguments are state of the
 * whole process: a test sets them before reading them, and a later call replaces what an earlier
 * one stored. The script is run through the shell in a temporary folder, and the header it writes
 * is searched for the expected lines.
 */
#include "core/system_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace {

TEST(SystemInfo, FolderIsTheExecutablesOwn) {
  core::system_info_init();
  // On Linux this link names the running executable, which gives the expected folder independently
  // of the code under test.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(core::system_directory(), exe.parent_path().string());
  EXPECT_EQ(core::system_appdirectory(), core::system_directory());
  EXPECT_EQ(core::system_pathseparator(), "/");
  EXPECT_EQ(core::system_platform(), "linux");
  EXPECT_EQ(core::system_appname(), "Morrowgast");
  EXPECT_EQ(core::system_appversion(), "0.8");
  EXPECT_FALSE(core::system_buildhash().empty());
  // The build's own time (its last commit's), not a fixed example: this century, not ahead.
  EXPECT_GT(core::system_buildepoch(), 1577836800);  // 2020-01-01
  // One day of slack allows for a clock that differs from the one behind the stamp.
  EXPECT_LE(core::system_buildepoch(), static_cast<long>(time(nullptr)) + 86400);
}

TEST(SystemInfo, CommandLineArgumentsByIndex) {
  // Arrays and not literals, because the elements of argv are pointers to writable characters.
  char a0[] = "/opt/game/prog", a1[] = "first", a2[] = "second";
  char* argv[] = {a0, a1, a2};
  core::system_set_cmdargs(3, argv);
  EXPECT_EQ(core::system_cmdargc(), 3);
  EXPECT_EQ(core::system_cmdargv(0), "/opt/game/prog");
  // Without an index, the first argument after the program name is meant, so index 1 of argv.
  EXPECT_EQ(core::system_cmdarg(), "first");
  EXPECT_EQ(core::system_cmdargv(3), std::nullopt);
  EXPECT_EQ(core::system_cmdargv(-1), std::nullopt);
  // The new count replaces the old one. Only the program name is left, even though the array still
  // holds three entries.
  core::system_set_cmdargs(1, argv);
  EXPECT_EQ(core::system_cmdarg(), std::nullopt);
}

// The build stamp is shown in the local zone: 5 h 30 min later in a zone of +05:30 than in UTC.
TEST(SystemInfo, BuildTimeInTheLocalZone) {
  const char* old = getenv("TZ");
  // Copied now, because setenv may invalidate the text that getenv returned. Afterwards the
  // pointer only tells whether TZ was set.
  std::string saved = old ? old : "";
  // Builds the expected text with gmtime_r, which ignores TZ, so the result does not rest on the
  // zone being tested.
  const auto utc_text = [](long seconds, const char* format) {
    const time_t t = seconds;
    tm parts{};
    gmtime_r(&t, &parts);
    char text[64];
    strftime(text, sizeof text, format, &parts);
    return std::string(text);
  };
  const long epoch = core::system_buildepoch();
  setenv("TZ", "UTC", 1);
  // Makes the C library read TZ again after the change.
  tzset();
  EXPECT_EQ(core::system_builddatetime(), utc_text(epoch, "%Y-%m-%d %H:%M:%S"));
  EXPECT_EQ(core::system_builddate(), utc_text(epoch, "%Y-%m-%d"));
  setenv("TZ", "XST-5:30", 1);  // POSIX form, +05:30, no zone files needed
  tzset();
  // 5 h 30 min are 19800 seconds; added to the epoch, they make the UTC breakdown show the wall
  // time of that zone.
  EXPECT_EQ(core::system_builddatetime(), utc_text(epoch + 19800, "%Y-%m-%d %H:%M:%S"));
  // An empty TZ is not the same as none, so a variable that was absent is removed and not set to
  // empty text.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The stamp script: SOURCE_DATE_EPOCH when set, else the last commit's date and hash, else (no
// git) the date of the sources' CMakeLists.txt; the header is rewritten only when it changes.
TEST(BuildStamp, SourceDateEpochElseTheLastCommit) {
  testing_support::TempDir dir;
  const std::filesystem::path src = dir.path() / "src";
  const std::filesystem::path out = dir.path() / "out" / "build_stamp.h";
  std::filesystem::create_directory(src);
  { std::ofstream(src / "CMakeLists.txt") << "# sources\n"; }
  // Gives the file a known date for the case without git. from_sys is needed because the file
  // clock may count from another epoch than the system clock.
  std::filesystem::last_write_time(src / "CMakeLists.txt",
                                   std::filesystem::file_time_type::clock::from_sys(
                                       std::chrono::sys_seconds(std::chrono::seconds(1600000000))));
  // Runs the script and returns the header's text. A SOURCE_DATE_EPOCH inherited from the
  // surrounding build is removed first, so only the one passed in env can take effect.
  const auto stamp = [&](const std::string& env) {
    const std::string command =
        "cd '" + src.string() + "' && env -u SOURCE_DATE_EPOCH " + env +
        " '" MORROWGAST_CMAKE "' -D SOURCE_DIR='" + src.string() + "' -D OUT='" + out.string() +
        "' -P '" MORROWGAST_SOURCE_DIR "/cmake/build_stamp.cmake' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto epoch_line = [](long seconds) {
    return "#define MORROWGAST_BUILD_EPOCH " + std::to_string(seconds) + "L\n";
  };
  std::string text = stamp("");
  EXPECT_NE(text.find("#define MORROWGAST_BUILD_HASH \"unknown\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find(epoch_line(1600000000)), std::string::npos) << text;
  text = stamp("SOURCE_DATE_EPOCH=1700000000");
  EXPECT_NE(text.find(epoch_line(1700000000)), std::string::npos) << text;

  // Name and email are passed on the command line, so the commit works on a machine without a git
  // configuration. Both dates are set to one fixed time, which makes the expected epoch known.
  const std::string git = "cd '" + src.string() +
                          "' && git init -q && git add . && GIT_AUTHOR_DATE=@1650000000 "
                          "GIT_COMMITTER_DATE=@1650000000 git -c user.name=t -c user.email=t@t "
                          "commit -qm t >/dev/null 2>&1";
  ASSERT_EQ(std::system(git.c_str()), 0);
  text = stamp("");
  EXPECT_NE(text.find(epoch_line(1650000000)), std::string::npos) << text;
  EXPECT_EQ(text.find("\"unknown\""), std::string::npos) << text;
  // The variable wins over the commit as well, as it did over the file's date.
  text = stamp("SOURCE_DATE_EPOCH=1700000000");
  EXPECT_NE(text.find(epoch_line(1700000000)), std::string::npos) << text;

  // The same stamp again leaves the file alone (nothing that includes it is compiled again).
  const auto written = std::filesystem::last_write_time(out);
  // Moved back an hour, so that a rewrite would show in the file's time even if it came within the
  // same clock tick.
  std::filesystem::last_write_time(out, written - std::chrono::hours(1));
  stamp("SOURCE_DATE_EPOCH=1700000000");
  EXPECT_EQ(std::filesystem::last_write_time(out), written - std::chrono::hours(1));
}

}  // namespace

namespace {

TEST(SystemInfo, FolderFromTheLinkIsNeverCut) {
  testing_support::TempDir dir;
  std::string target;
  // Twelve parts of 121 characters and the final 5 make 1457, well over the 1024 checked below,
  // while each name stays within the usual limit of 255.
  for (int i = 0; i < 12; ++i) target += "/" + std::string(120, static_cast<char>('a' + i));
  target += "/prog";
  ASSERT_GT(target.size(), 1024u);
  const auto link = dir.path() / "exe";
  // The target does not have to exist, since a symbolic link stores just the text of the path.
  std::filesystem::create_symlink(target, link);
  core::system_info_init_from_link(link.string());
  // The last 5 characters are "/prog"; what remains is the whole folder, without a slash at its
  // end.
  EXPECT_EQ(core::system_directory(), target.substr(0, target.size() - 5));

  std::filesystem::remove(link);
  std::filesystem::create_symlink("/prog", link);
  core::system_info_init_from_link(link.string());
  EXPECT_EQ(core::system_directory(), "");  // an executable in the root folder
}

TEST(SystemInfo, UnreadableLinkFailsStartUpClearly) {
  try {
    // Reading a link that does not exist fails, and the system's reason ends the message after the
    // path that was tried.
    core::system_info_init_from_link("/nonexistent/exe");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(
        e.what(),
        "cannot read the executable's path from /nonexistent/exe: No such file or directory");
  }
}

}  // namespace

#include "core/system_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace {

TEST(SystemInfo, FolderIsTheExecutablesOwn) {
  core::system_info_init();
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(core::system_directory(), exe.parent_path().string());
  EXPECT_EQ(core::system_appdirectory(), core::system_directory());
  EXPECT_EQ(core::system_pathseparator(), "/");
  EXPECT_EQ(core::system_platform(), "linux");
  EXPECT_EQ(core::system_appname(), "Morrowgast");
  EXPECT_EQ(core::system_appversion(), "0.8");
  EXPECT_FALSE(core::system_buildhash().empty());
  EXPECT_EQ(core::system_buildepoch(), 1497189636);
}

TEST(SystemInfo, CommandLineArgumentsByIndex) {
  char a0[] = "/opt/game/prog", a1[] = "first", a2[] = "second";
  char* argv[] = {a0, a1, a2};
  core::system_set_cmdargs(3, argv);
  EXPECT_EQ(core::system_cmdargc(), 3);
  EXPECT_EQ(core::system_cmdargv(0), "/opt/game/prog");
  EXPECT_EQ(core::system_cmdarg(), "first");
  EXPECT_EQ(core::system_cmdargv(3), std::nullopt);
  EXPECT_EQ(core::system_cmdargv(-1), std::nullopt);
  core::system_set_cmdargs(1, argv);
  EXPECT_EQ(core::system_cmdarg(), std::nullopt);
}

TEST(SystemInfo, BuildTimeInTheLocalZone) {
  const char* old = getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(core::system_builddatetime(), "2017-06-11 14:00:36");
  EXPECT_EQ(core::system_builddate(), "2017-06-11");
  setenv("TZ", "XST-5:30", 1);  // POSIX form, +05:30, no zone files needed
  tzset();
  EXPECT_EQ(core::system_builddatetime(), "2017-06-11 19:30:36");
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace

namespace {

TEST(SystemInfo, FolderFromTheLinkIsNeverCut) {
  testing_support::TempDir dir;
  std::string target;
  for (int i = 0; i < 12; ++i) target += "/" + std::string(120, static_cast<char>('a' + i));
  target += "/prog";
  ASSERT_GT(target.size(), 1024u);
  const auto link = dir.path() / "exe";
  std::filesystem::create_symlink(target, link);
  core::system_info_init_from_link(link.string());
  EXPECT_EQ(core::system_directory(), target.substr(0, target.size() - 5));

  std::filesystem::remove(link);
  std::filesystem::create_symlink("/prog", link);
  core::system_info_init_from_link(link.string());
  EXPECT_EQ(core::system_directory(), "");  // an executable in the root folder
}

TEST(SystemInfo, UnreadableLinkFailsStartUpClearly) {
  try {
    core::system_info_init_from_link("/nonexistent/exe");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(
        e.what(),
        "cannot read the executable's path from /nonexistent/exe: No such file or directory");
  }
}

}  // namespace

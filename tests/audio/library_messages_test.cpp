// The sound libraries' messages go to the log, once each, and never to the terminal; the
// program's own writes to standard error still reach it.  Cases that change process-wide state
// for good (the standard error stream, the run's allowance of lines) run in a child process.
#include "audio/library_messages.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/alsa_harness.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

int lines_with(const testing_support::LogCapture& log, const std::string& part) {
  int n = 0;
  for (const auto& l : log.lines()) n += l.message.find(part) != std::string::npos;
  return n;
}

// ALSA's complaint about a device it does not know goes to the log, in ALSA's own words, once
// however often it comes, and nothing reaches standard error.
TEST(LibraryMessages, AlsaSpeaksThroughTheLogOnce) {
  testing_support::AlsaHarness alsa;
  audio::send_library_messages_to_log();
  testing_support::LogCapture log;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    snd_pcm_t* pcm = nullptr;
    EXPECT_LT(snd_pcm_open(&pcm, "morrowgast_no_such_pcm", SND_PCM_STREAM_PLAYBACK, 0), 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lines_with(log, "audio: ALSA lib pcm.c:"), 1);
  EXPECT_EQ(lines_with(log, "Unknown PCM morrowgast_no_such_pcm"), 1);
  for (const auto& l : log.lines()) EXPECT_EQ(l.type, "SYSTEM");
}

TEST(LibraryMessages, EachTextOnceWithoutTrailingLineEnds) {
  testing_support::LogCapture log;
  audio::log_library_message("EachTextOnce: one\n");
  audio::log_library_message("EachTextOnce: one");
  audio::log_library_message("EachTextOnce: two\r\n");
  audio::log_library_message("\n");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].message, "audio: EachTextOnce: one");
  EXPECT_EQ(log.lines()[1].message, "audio: EachTextOnce: two");
}

// A library that never stops talking (a device failing at every buffer, each line with its own
// numbers) cannot fill the log: after a few dozen lines one says the rest is not logged.
TEST(LibraryMessagesDeathTest, TheLogTakesAFewDozenLinesARun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::LogCapture log;
        for (int i = 0; i < 10000; ++i)
          audio::log_library_message("underrun at frame " + std::to_string(i));
        const bool bounded = log.lines().size() > 20 && log.lines().size() < 200;
        const bool said = log.lines().back().message ==
                          "audio: the sound libraries say more; the rest is not logged";
        std::_Exit(bounded && said ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Once the program has replaced the C library's standard error stream, what the sound libraries
// write there (on their own threads, or inside a call into them) becomes log lines, line by
// line; the program's own messages still reach file descriptor 2, byte for byte.  Run in a
// child process: 0 when all went so.
int route_standard_error(const std::string& terminal) {
  std::FILE* t = std::fopen(terminal.c_str(), "w");
  if (!t) return 2;
  dup2(fileno(t), STDERR_FILENO);
  audio::keep_library_messages_off_the_terminal();
  testing_support::LogCapture log;
  std::fprintf(stderr, "Morrowgast: own message %d\n", 1);
  {
    audio::InSoundLibrary scope;
    std::fprintf(stderr, "Expression 'res' failed in '%s', line: %d\n", "pa_linux_alsa.c", 3502);
  }
  std::fprintf(stderr, "Morrowgast: own message %d\n", 2);
  std::thread([] {
    audio::mark_sound_library_thread();
    std::fputs("from a sound thread, writ", stderr);
    std::fputs("ten in pieces\nand a second line\n", stderr);
  }).join();
  std::fputs("unfinished own text", stderr);
  std::ifstream in(terminal);
  std::stringstream said;
  said << in.rdbuf();
  std::vector<std::string> logged;
  for (const auto& l : log.lines()) logged.push_back(l.message);
  const std::vector<std::string> expected{
      "audio: Expression 'res' failed in 'pa_linux_alsa.c', line: 3502",
      "audio: from a sound thread, written in pieces", "audio: and a second line"};
  if (said.str() != "Morrowgast: own message 1\nMorrowgast: own message 2\nunfinished own text")
    return 3;
  return logged == expected ? 0 : 4;
}

TEST(LibraryMessagesDeathTest, OnlyTheProgramsOwnMessagesReachTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir dir;
  const std::string terminal = (dir.path() / "terminal").string();
  EXPECT_EXIT(std::_Exit(route_standard_error(terminal)), testing::ExitedWithCode(0), "");
}

}  // namespace

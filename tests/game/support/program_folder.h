#pragma once
// The folder the real program runs in for its tests: putting the program there, and reading
// its log and its scores.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/x_harness.h"

namespace game_testing {

// How long a test waits for the real program to show something (its window, a log line, its
// end) before it gives up.  Only a backstop: every wait ends as soon as what it waits for is
// there.  The sanitizer build takes seconds of processor time to start, which a machine
// loaded many times over stretches to minutes of wall time.
constexpr int program_wait_ms = 300000;

// Copies the built program into dir beside a log folder (so that it logs there); returns the
// copy's path.
std::filesystem::path install(const std::filesystem::path& dir);
// Starts the installed program on the X display (with no shader cache, so that a run leaves
// nothing behind).
std::unique_ptr<testing_support::ChildProcess> start_program(const std::filesystem::path& exe,
                                                             const std::string& display);
// Writes the start-up script scripts/<name>.lua in the folder.
void write_script(const std::filesystem::path& dir, const std::string& name,
                  const std::string& text);
// Sleeps the calling thread (waiting on the program, which runs on its own clock).
void pause_ms(int ms);
// Every log file of the folder, one after another; empty when there is no log folder.
std::string log_text(const std::filesystem::path& dir);
// Waits up to ms for a log line holding part (work the program does in the background, such as
// opening the sound output, can take seconds on a busy machine); true once it is there.
bool wait_for_log(const std::filesystem::path& dir, const std::string& part, int ms);
// The whole number stored under key in the folder's score store, if there is one.
std::optional<std::int64_t> stored(const std::filesystem::path& dir, const char* key);

}  // namespace game_testing

#pragma once
// The folder the real program runs in for its tests: putting the program there, and reading
// its log, its scores and its memory.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/x_harness.h"

namespace game_testing {

// Copies the built program into dir beside a log folder (so that it logs there); returns the
// copy's path.
std::filesystem::path install(const std::filesystem::path& dir);
// Starts the installed program on the X display (with no shader cache, so that a run leaves
// nothing behind), with env's changes on top.  With drop_override it runs without the powers
// that let root write where the file modes forbid (so a read-only folder or file holds for it
// as for anyone else).
std::unique_ptr<testing_support::ChildProcess> start_program(
    const std::filesystem::path& exe, const std::string& display,
    std::vector<testing_support::ChildProcess::EnvChange> env = {}, bool drop_override = false);
// The program's window once it is shown; nullopt when the program ends first or the backstop
// (testing_support::backstop_ms) passes.
std::optional<testing_support::WindowInfo> program_window(testing_support::XClient& client,
                                                          testing_support::ChildProcess& program);
// Writes the start-up script scripts/<name>.lua in the folder.
void write_script(const std::filesystem::path& dir, const std::string& name,
                  const std::string& text);
// Sleeps the calling thread (waiting on the program, which runs on its own clock).
void pause_ms(int ms);
// Every log file of the folder, one after another; empty when there is no log folder.
std::string log_text(const std::filesystem::path& dir);
// The lines of text (a log's, say) that hold part, in order.
std::vector<std::string> lines_with(const std::string& text, const std::string& part);
// Waits up to ms for a log line holding part (work the program does in the background, such as
// opening the sound output, can take seconds, and minutes on a loaded machine: see
// testing_support::backstop_ms); true once it is there.
bool wait_for_log(const std::filesystem::path& dir, const std::string& part, int ms);
// A figure of a process's /proc status in kB ("VmRSS:" the resident memory, "VmHWM:" its
// peak); 0 when it cannot be read.
long status_kb(pid_t pid, const std::string& field);
// The whole number stored under key in the folder's score store, if there is one.
std::optional<std::int64_t> stored(const std::filesystem::path& dir, const char* key);

}  // namespace game_testing

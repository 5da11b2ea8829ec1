/*
 * Installs the built program in a folder, starts it as a child process and watches it from
 * outside, through its window, log files, process status and store file. The install step comes
 * first, as it yields the path that is started. The program runs at its own pace, so the helpers
 * that wait for it look again and again up to a limit.
 */
#include "game/support/program_folder.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/value.h"
#include "game/world/store.h"

namespace game_testing {

namespace fs = std::filesystem;

fs::path install(const fs::path& dir) {
  // Makes one level only, so dir has to exist; a log folder already there is no error.
  fs::create_directory(dir / "log");
  const fs::path exe = dir / "morrowgast";
  fs::copy_file(MORROWGAST_PATH, exe, fs::copy_options::overwrite_existing);
  return exe;
}

std::unique_ptr<testing_support::ChildProcess> start_program(
    const fs::path& exe, const std::string& display,
    std::vector<testing_support::ChildProcess::EnvChange> env, bool drop_override) {
  // The defaults go in front, so a caller's entry for the same name comes after them.
  env.insert(env.begin(), {{"DISPLAY", display}, {"MESA_SHADER_CACHE_DISABLE", "true"}});
  std::vector<std::string> argv{exe.string()};
  // Root passes over file permissions. Taking these capabilities out of the bounding set makes a
  // read-only file refuse the program as it would an ordinary user.
  if (drop_override && geteuid() == 0)
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--bounding-set",
                               "-dac_override,-dac_read_search,-fowner,-linux_immutable"});
  return std::make_unique<testing_support::ChildProcess>(argv, env);
}

std::optional<testing_support::WindowInfo> program_window(testing_support::XClient& client,
                                                          testing_support::ChildProcess& program) {
  std::optional<testing_support::WindowInfo> w;
  testing_support::wait_until([&] {
    w = client.find_window("Morrowgast", 100);
    // An exit also ends the wait, so a program that dies early does not use up the whole time; the
    // result is then empty.
    return w || program.wait_exit(0);
  });
  return w;
}

void write_script(const fs::path& dir, const std::string& name, const std::string& text) {
  fs::create_directories(dir / "scripts");
  std::ofstream(dir / "scripts" / (name + ".lua"), std::ios::binary) << text;
}

void pause_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string log_text(const fs::path& dir) {
  std::string text;
  // No log folder reads as empty text, which lets callers poll early. The files come in no fixed
  // order, so only lines within one file keep their sequence.
  if (!fs::exists(dir / "log")) return text;
  for (const auto& e : fs::directory_iterator(dir / "log")) {
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) text += line + "\n";
  }
  return text;
}

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

bool wait_for_log(const fs::path& dir, const std::string& part, int ms) {
  // Looks before it checks the limit, so 0 still gives one look, and 120 gives looks at 0, 50, 100
  // and 150 ms of pauses.
  for (int waited = 0;; waited += 50) {
    if (log_text(dir).find(part) != std::string::npos) return true;
    if (waited >= ms) return false;
    pause_ms(50);
  }
}

long status_kb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return 0;
}

std::optional<std::int64_t> stored(const fs::path& dir, const char* key) {
  const std::string db = (dir / "dbal2").string();
  if (!fs::exists(db)) return std::nullopt;
  const auto v = game::db_ref(db, core::Value::symbol(key));
  // A missing file, a missing key and a value that is no integer all give the same empty result.
  if (!v || !v->is_integer()) return std::nullopt;
  return v->as_integer();
}

}  // namespace game_testing

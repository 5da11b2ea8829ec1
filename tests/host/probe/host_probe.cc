// A small application on the real host for the host tests.  It reports every call of its
// procedures on standard output, one line each ("INIT w h", "EVENT t x y", "TERMINATE"), and
// takes its behaviour from its arguments:
//   --size W H        ask for a W x H application area (default 320 x 480)
//   --slow-init MS    sleep MS milliseconds inside the init procedure
//   --throw-on-key    throw from the event procedure on a key press
//   --no-main         never register the procedures
//   --no-log-folder   do not create the log folder in init
// With HOST_PROBE_EARLY set in its environment it first says, while its static objects are
// made, whether SIGTERM is caught yet ("EARLY caught" or "EARLY default").
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/events.h"
#include "core/log.h"
#include "core/system_info.h"
#include "host/early_signals.h"
#include "host/eventloop.h"
#include "host/x11_host.h"

namespace {

int width = 320;
int height = 480;
int slow_init_ms = 0;
bool throw_on_key = false;
bool register_main = true;
bool make_log_folder = true;

void say(const std::string& line) {
  std::string text = line + "\n";
  ssize_t unused = write(1, text.data(), text.size());
  (void)unused;
}

// An ordinary static initialiser: it runs after the host's early installation.
const bool early_report = [] {
  if (std::getenv("HOST_PROBE_EARLY")) {
    struct sigaction sa {};
    sigaction(SIGTERM, nullptr, &sa);
    say(sa.sa_handler == SIG_DFL ? "EARLY default" : "EARLY caught");
  }
  return true;
}();

void read_options() {
  for (int i = 1; i < core::system_cmdargc(); ++i) {
    std::string a = *core::system_cmdargv(i);
    if (a == "--size") {
      width = std::stoi(core::system_cmdargv(i + 1).value_or("0"));
      height = std::stoi(core::system_cmdargv(i + 2).value_or("0"));
      i += 2;
    } else if (a == "--slow-init") {
      slow_init_ms = std::stoi(core::system_cmdargv(++i).value_or("0"));
    } else if (a == "--throw-on-key") {
      throw_on_key = true;
    } else if (a == "--no-main") {
      register_main = false;
    } else if (a == "--no-log-folder") {
      make_log_folder = false;
    }
  }
}

void probe_init(int w, int h) {
  say("INIT " + std::to_string(w) + " " + std::to_string(h));
  if (make_log_folder) {
    std::error_code ec;
    std::filesystem::create_directories(core::system_directory() + "/log", ec);
  }
  host::make_window(width, height);
  if (slow_init_ms) {
    say("SLOW");
    usleep(slow_init_ms * 1000);
  }
}

void probe_event(int t, int x, int y) {
  say("EVENT " + std::to_string(t) + " " + std::to_string(x) + " " + std::to_string(y));
  if (throw_on_key && t == core::EVENT_KEYPRESS)
    throw std::runtime_error("probe failure\nwhile handling a key");
}

void probe_terminate() {
  say("TERMINATE");
}

void probe_startup() {
  read_options();
  say("START " + core::system_directory());
  if (register_main) host::main(probe_init, probe_event, probe_terminate);
}

}  // namespace

int main(int argc, char** argv) {
  return host::host_main(argc, argv, probe_startup);
}

// The program entry: the host runs the engine and hands events to the game's procedures.
// For now the game opens its 320 x 480 window, lets the host clear it every frame and logs
// its start and end.
#include <filesystem>
#include <system_error>

#include "assets/assets.h"
#include "audio/audiofile.h"
#include "audio/stream.h"
#include "core/events.h"
#include "core/log.h"
#include "core/system_info.h"
#include "ecs/registry.h"
#include "glcore/frame.h"
#include "gui/startup.h"
#include "gui/widgets/keypad.h"
#include "host/early_signals.h"
#include "host/eventloop.h"
#include "host/x11_host.h"

namespace {

void game_init(int screen_w, int screen_h) {
  // The log folder appears here, after the log has decided: a first run writes no log.
  std::error_code ec;
  std::filesystem::create_directories(
      core::system_directory() + core::system_pathseparator() + "log", ec);
  core::log_system("Screen ", screen_w, "x", screen_h);
  host::make_window(320, 480);
}

void game_event(int, int, int) {}

void game_terminate() {
  core::log_system("Game ends");
}

// The engine's modules after the core, in their start-up order (the image and font modules
// fix every texture index), then the game's own procedures.
void game_startup() {
  glcore::glcore_startup();
  assets::assets_init();
  gui::glgui_startup();
  gui::glgui_event_push = host::event_push;  // the keypad's key events join the event queue
  audio::register_selftests();
  core::on_runtime_stop(audio::audio_terminate);  // the stream stops before anything goes
  ecs::register_selftests();
  host::main(game_init, game_event, game_terminate);
}

}  // namespace

int main(int argc, char** argv) {
  return host::host_main(argc, argv, game_startup);
}

// The program entry: the engine's modules start in their order, then the game module loads and
// hands the host its five procedures; the host delivers the events to them.
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "assets/assets.h"
#include "audio/audiofile.h"
#include "audio/library_messages.h"
#include "audio/stream.h"
#include "core/events.h"
#include "core/log.h"
#include "core/system_info.h"
#include "ecs/registry.h"
#include "game/flow/input.h"
#include "game/flow/new_game.h"
#include "game/game.h"
#include "game/platform/real_seams.h"
#include "game/world/random.h"
#include "game/world/script/script.h"
#include "game/world/store.h"
#include "glcore/frame.h"
#include "gui/render.h"
#include "gui/startup.h"
#include "gui/widget.h"
#include "gui/widgets/keypad.h"
#include "host/early_signals.h"
#include "host/eventloop.h"
#include "host/x11_host.h"

namespace {

// The game and everything it stands on, alive from the module's load to the terminate event.
struct Program {
  game::SteadyClock clock;
  game::SeededRng rules{0};
  game::SeededRng cosmetic{1};
  game::GlCanvas canvas;
  game::AudioSound sound;
  gui::TablePtr gui;
  std::unique_ptr<game::Game> game;
  int frames_drawn = 0;  // counted up to 2: the sound output opens at the second
};

// Never destroyed: the game goes at the terminate event, the rest with the process.
Program& program() {
  static Program* p = new Program;
  return *p;
}

void game_init(int, int) {
  Program& p = program();
  std::error_code ec;
  std::filesystem::create_directories(core::system_directory() + "/log", ec);
  host::make_window(320, 480);
  gui::glgui_orientation_set(core::GUI_PORTRAIT);
  p.gui = gui::make_glgui();
  // Every run draws a different sequence.
  const auto seed =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  p.rules = game::SeededRng(seed);
  p.cosmetic = game::SeededRng(seed ^ 0x5bd1e995u);
  try {
    game::game_init_procedure(*p.game);
  } catch (const game::ScriptInterrupted&) {
    return;  // a signal stopped a start-up script: the host's loop ends at once
  }
  glcore::glCore_registerhook([] {
    try {
      if (program().game) game::do_game(*program().game);
    } catch (const game::ScriptInterrupted&) {
      // A signal stopped a script's callback; the shutdown it asked for follows this frame.
    }
    // The sound output opens once the first frame is on the screen, on a thread of its own:
    // its start loads every sound library the system names, which can take longer than
    // everything else before the first frame.  Sounds played meanwhile are heard from then.
    int& frames = program().frames_drawn;
    if (frames < 2 && ++frames == 2) audio::audiofile_init_in_background();
  });
}

void game_event(int t, int x, int y) {
  Program& p = program();
  if (!p.gui || !p.game) return;
  gui::glgui_event(*p.gui, t, x, y);
  if (t == core::EVENT_REDRAW) return;
  game::queue_input_event(*p.game, t, x, y);
}

// The last try at the stores that still wait for a lock (another copy of the game holds it):
// at most store_exit_wait in all, the store work since the end was asked included (a write
// under way when it came is waited for, never another after it), so a signal still ends the
// program well within a second; what is still waiting then is lost, each store with a WARNING.
void settle_stores() {
  if (Program& p = program(); p.game) p.game->stores.last_try(game::store_exit_wait);
}

void game_terminate() {
  Program& p = program();
  settle_stores();
  p.game.reset();
}

void game_suspend() {
  gui::glgui_suspend();
}

void game_resume() {
  gui::glgui_resume();
}

// The engine's modules after the core, in their start-up order (the image and font modules
// fix every texture index), then the game module's load-time steps.
void game_startup() {
  glcore::glcore_startup();
  assets::assets_init();
  gui::glgui_startup();
  gui::glgui_event_push = host::event_push;  // the keypad's key events join the event queue
  audio::register_selftests();
  // The sound libraries' chatter (ALSA, JACK, PortAudio) goes to the log, not the terminal.
  audio::keep_library_messages_off_the_terminal();
  audio::send_library_messages_to_log();
  core::on_runtime_stop(audio::audio_terminate);  // the stream stops before anything goes
  ecs::register_selftests();
  // A lost X server ends the program without the terminate procedure: the stores' last try
  // comes then too, and so it does when the program halts (an uncaught failure, a stuck script).
  core::on_runtime_stop(settle_stores);
  Program& p = program();
  // A signal ends any wait for a store's lock (the game's start makes changes).
  p.game = std::make_unique<game::Game>(
      game::Seams{p.clock, p.rules, p.cosmetic, p.canvas, p.sound},
      game::GameOptions{core::system_directory(), host::stop_signal_received});
  core::on_halt(p.game->stores.last_try_from_any_thread());
  // A signal stops a running script (an endless loop must not hold the shutdown back).
  p.game->scripts->set_stop_request(host::stop_signal_received);
  host::main(game_init, game_event, game_terminate, game_suspend, game_resume);
}

}  // namespace

int main(int argc, char** argv) {
  return host::host_main(argc, argv, game_startup);
}

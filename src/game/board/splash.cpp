#include "game/board/splash.h"

#include "game/board/movement.h"
#include "game/game.h"
#include "game/world/sound_cues.h"

namespace game {

namespace {

constexpr double splash_row = 20.0;
constexpr double slide_in_ms = 300.0;
constexpr double slide_out_after_ms = 1300.0;  // from the start of the slide in
constexpr double slide_out_ms = 1000.0;

bool has_position(const Entity& e) {
  return ecs::entity_has_component_p(e, c_position);
}

void run_and_then(const DuremeHook& h) {
  if (const auto* d = std::get_if<DuremePtr>(&h)) {
    if (*d) start_x(*d);
  } else if (const auto& f = std::get<Procedure>(h)) {
    f();
  }
}

}  // namespace

void splash_now(Game& g, const std::string& text, core::PackedColor colour,
                const assets::FontTable& font) {
  // The request goes straight into the queue: no dureme stands for it, so none can end twice.
  g.board.splash_queue.push_back(SplashLine{text, colour, &font, {}});
  note_shown_text(g, text);
}

DuremePtr splash(Game& g, const std::string& text, core::PackedColor colour,
                 const assets::FontTable& font) {
  DuremePtr d = make_dureme_x(g);
  std::weak_ptr<Dureme> self = d;
  on_start(d, [&g, self, text, colour, font = &font] {
    // The queued request holds d until its line has gone (or the queue is dropped).
    g.board.splash_queue.push_back(SplashLine{text, colour, font, Procedure([s = self.lock()] {
                                                if (s) end_x(s);
                                              })});
    note_shown_text(g, text);
  });
  return d;
}

void update_splash(Game& g) {
  if (g.board.splashing || g.board.splash_queue.empty()) return;
  SplashLine line = std::move(g.board.splash_queue.front());
  g.board.splash_queue.erase(g.board.splash_queue.begin());
  start_x(splash_raw(g, line.text, *line.font, line.colour, std::move(line.and_then)));
}

DuremePtr splash_raw(Game& g, const std::string& text, const assets::FontTable& font,
                     core::PackedColor colour, DuremeHook and_then) {
  const AlignedText sprite = center_string_x(text, std::nullopt, std::nullopt, font, colour);
  const double w = sprite.w;
  const double start_x_cell = -x_to_board_x(w);
  const double rest_x_cell = (160.0 - 16.0) / 16.0;
  const double exit_x_cell = (320.0 + w / 2.0 - 16.0) / 16.0;
  Entity line =
      ecs::entity({with(c_transform, &game_pos_to_screen_pos_x), with(c_sprite, Sprite(sprite))});
  ecs::add_component(line, c_position, start_x_cell, splash_row);

  DuremePtr d = make_dureme_x(g);
  std::weak_ptr<Dureme> self = d;
  // The line's end, run once: the dureme ends, the entity goes, the queue moves on (unless it
  // was dropped meanwhile and a newer line may be showing), then and_then.  From its start to
  // its finish the line holds d itself (held), since nothing else need refer to it.
  auto finished = std::make_shared<bool>(false);
  auto held = std::make_shared<DuremePtr>();
  auto generation = std::make_shared<std::uint64_t>(g.board.splash_generation);
  auto finish = [&g, held, line, finished, generation, and_then = std::move(and_then)] {
    if (*finished) return;
    *finished = true;
    if (DuremePtr s = std::move(*held)) end_x(s);
    ecs::delete_(line);
    if (*generation == g.board.splash_generation) g.board.splashing = false;
    run_and_then(and_then);
  };
  on_start(d, [&g, self, held, line, text, generation, finish, exit_x_cell, rest_x_cell] {
    *held = self.lock();
    *generation = g.board.splash_generation;
    if (!has_position(line)) {
      finish();
      return;
    }
    g.board.splashing = true;
    start_x(move_x(g, line, slide_in_ms, rest_x_cell, splash_row));
    if (auto it = g.sound.splash_sound_map.find(text); it != g.sound.splash_sound_map.end())
      play_sound(g.sound, g.speaker, it->second);
    timeout_x(g, slide_out_after_ms, [&g, line, finish, exit_x_cell] {
      if (!has_position(line)) {
        finish();
        return;
      }
      DuremePtr out = move_x(g, line, slide_out_ms, exit_x_cell, splash_row);
      on_end(out, finish);
      start_x(out);
    });
  });
  return d;
}

void reset_splash_queue(Game& g) {
  g.board.splash_queue.clear();
  g.board.splashing = false;
  ++g.board.splash_generation;
}

}  // namespace game

/*
 * Builds, restarts and observes the headless game, turning the fake speaker's recorded calls into
 * readable text.
 */
#include "screens_fixture.h"

#include "ecs/registry.h"
#include "game/flow/new_game.h"

namespace game_testing {

// A sprite of another form gives a null pointer, so two equal texts still compare as false.
bool same_picture(const game::Sprite& a, const game::Sprite& b) {
  const auto* pa = std::get_if<game::Picture>(&a);
  const auto* pb = std::get_if<game::Picture>(&b);
  return pa && pb && *pa == *pb;
}

void ScreensTest::restart() {
  // The old Game is destroyed first; assignment alone would build the new one while the old still
  // existed.
  game.reset();
  sound.calls.clear();
  sound.names.clear();
  game = std::make_unique<game::Game>(game::Seams{clock, rules, cosmetic, canvas, sound},
                                      game::GameOptions{dir.path().string()});
}

void ScreensTest::start_game() {
  game::game_init_procedure(g());
}

std::vector<std::string> ScreensTest::heard() const {
  std::vector<std::string> out;
  for (const SoundCall& c : sound.calls) {
    if (c.kind == SoundCall::Kind::load) continue;
    const char* verb = c.kind == SoundCall::Kind::play   ? "play "
                       : c.kind == SoundCall::Kind::loop ? "loop "
                                                         : "stop ";
    if (!c.id) {
      out.push_back(std::string(verb) + "(none)");
      continue;
    }
    // Ids count from 1: id 1 is names[0]. An id with no name makes at() throw.
    out.push_back(verb + sound.names.at(static_cast<std::size_t>(*c.id - 1)));
  }
  return out;
}

int ScreensTest::drawn_count() {
  return ecs::system_count_entities(g().sys.drawn_sprites);
}

}  // namespace game_testing

// lore.txt as the game reads it in lore-writing mode: any bytes as the file, read into the open
// lore viewer's page (cut to the page's lines and width, shown as text entities).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "ecs/registry.h"
#include "game/screens/lore_viewer.h"
#include "game/world/entity_model.h"
#include "game/world/positions.h"
#include "game_folder.h"

namespace {

// The game with its lore viewer open.
game::Game& game_with_open_viewer() {
  static game::Game& g = [&]() -> game::Game& {
    game::HeadlessGame& h = fuzz::headless_game();
    h.settle();
    const game::Pos p = game::get_position_copy(h.game().screens.lore_button);
    h.tap(static_cast<int>(p.x) + 12, static_cast<int>(p.y) + 12);
    h.settle();
    for (int f = 0; f < 120; ++f) h.frame();  // the page has slid in
    // The viewer must be open, or every input would be ignored: a known line must show.
    game::Game& opened = h.game();
    const std::uint8_t probe[] = {'p', 'r', 'o', 'b', 'e'};
    fuzz::write_file(opened.lore_debug_file, probe, sizeof probe);
    game::refresh_text(opened, opened.lore_debug_file);
    bool shown = false;
    ecs::system_for_each_entity_read_only(
        [&](const game::Entity& e, auto&...) {
          if (!ecs::entity_has_component_p(e, game::c_sprite)) return;
          const auto* t = std::get_if<game::PlainText>(&ecs::entity_component(e, game::c_sprite));
          if (t && t->text == "probe") shown = true;
        },
        opened.sys.parts_of_lore_viewer);
    if (!shown) {
      std::fprintf(stderr, "lore_text: the lore viewer did not open\n");
      std::abort();
    }
    return opened;
  }();
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  game::Game& g = game_with_open_viewer();
  fuzz::write_file(g.lore_debug_file, data, size);
  game::refresh_text(g, g.lore_debug_file);
  return 0;
}

// Combat drawn for real: the game on the GL canvas into a Mesa pbuffer (Xvfb), read back and
// checked where the effect must show.  With MORROWGAST_GAME_SHOTS set to a folder, each frame
// is also saved there as a PNG to look at.  Skipped when there is no display.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "core/app_state.h"
#include "core/system_info.h"
#include "game/board/drawing.h"
#include "game/board/effects.h"
#include "game/board/splash.h"
#include "game/combat/attack.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/highlights.h"
#include "game/combat/projectiles.h"
#include "game/platform/real_seams.h"
#include "glcore/glcore.h"
#include "support/gl_context.h"

namespace game_testing {
namespace {

using namespace game;

class CombatPixels : public CombatTest {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 480;
  using Rgb = std::array<int, 3>;

  void SetUp() override {
    GL_CONTEXT_OR_SKIP(ctx);
    glcore::set_gl_backend(nullptr);
    core::app_width = kWidth;
    core::app_height = kHeight;
    // The same game, drawn through the real canvas.
    game.reset();
    game = std::make_unique<Game>(Seams{clock, rules, cosmetic, gl, sound},
                                  GameOptions{dir.path().string()});
    init_pool(g());
    init_floor(g());
    // The GL core sets up its client arrays once per process, not per context: a first frame
    // through its entry lets it set them up again for this test's context.
    shot_frame(0.0);
  }
  void TearDown() override {
    glcore::glCore_registerhook(nullptr);
    game.reset();
    if (ctx.ok()) glcore::glCoreTextureReset();  // the context's copies go with it
    core::app_width.reset();
    core::app_height.reset();
  }

  // Runs one 10 ms frame as the program draws it (the host's set-up, then the GL core's frame
  // entry running the game's frame procedure) and reads it back (bottom row first).
  void shot_frame(double ms) {
    glcore::glCore_registerhook([this] { do_game(g()); });
    clock.ms += ms;
    ctx.host_frame_setup();
    glcore::glCoreInit();
    ctx.finish();
    glcore::glCore_registerhook(nullptr);
  }
  std::vector<std::uint8_t> shot(const std::string& name) {
    shot_frame(10.0);
    std::vector<std::uint8_t> rgb = glcore::glCoreReadPixels(0, 0, kWidth, kHeight);
    if (const char* folder = std::getenv("MORROWGAST_GAME_SHOTS")) {
      EXPECT_TRUE(testing_support::write_png_bottom_up(std::string(folder) + "/" + name + ".png",
                                                       rgb, kWidth, kHeight));
    }
    return rgb;
  }
  // How many pixels of the box (screen units, y up) are not plain floor or black: brighter
  // than the given level in some channel.
  static int bright(const std::vector<std::uint8_t>& rgb, int x0, int y0, int x1, int y1,
                    int level = 200) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto i = static_cast<std::size_t>((y * kWidth + x) * 3);
        if (rgb[i] > level || rgb[i + 1] > level || rgb[i + 2] > level) ++n;
      }
    return n;
  }
  // The screen box of a board cell.
  static std::array<int, 4> cell_box(int x, int y) {
    const int sx = 16 * x + 16, sy = 447 - 16 * y;
    return {sx, sy, sx + 16, sy + 16};
  }

  testing_support::GlContext ctx{kWidth, kHeight};
  GlCanvas gl;
};

TEST_F(CombatPixels, BoltInFlightWithItsHighlights) {
  Entity p = player(8, 12);
  creature(8, 9, 2);
  creature(8, 7, 2);
  column(8, 4);
  creature(11, 12, 2);
  setup_bolt_highlights(g());
  start_x(bolt(g(), p, Direction::up));
  const auto rgb = shot("combat_bolt");
  // Lightning on the free cell above the player and beyond the first monster.
  const auto c = cell_box(8, 11), d = cell_box(8, 8);
  EXPECT_GT(bright(rgb, c[0], c[1], c[2], c[3]), 10);
  EXPECT_GT(bright(rgb, d[0], d[1], d[2], d[3]), 10);
  // A highlight mark on the cell the bolt does not reach to the left.
  const auto h = cell_box(5, 12);
  EXPECT_GT(bright(rgb, h[0], h[1], h[2], h[3], 60), 0);
  breakdown_highlights(g());
}

TEST_F(CombatPixels, Explosion) {
  player(3, 15);
  Entity bloat = creature(8, 8, 3, make_combat_data_x(0, 8, 0));
  creature(9, 8, 2);
  creature(7, 9, 2);
  start_x(explode_x(g(), bloat));
  run_for(230.0, 10.0);
  const auto rgb = shot("combat_explosion");
  // Puffs on their way out from the bloat's cell.
  int around = 0;
  for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
    const auto b = cell_box(8 + dx, 8 + dy);
    around += bright(rgb, b[0] - 8, b[1] - 8, b[2] + 8, b[3] + 8, 150);
  }
  EXPECT_GT(around, 20);
}

TEST_F(CombatPixels, SplashLine) {
  splash_now(g(), "THE ARENA IS THRONGED.");
  run_for(500.0, 10.0);
  const auto rgb = shot("combat_splash");
  // The line rests centred on the screen below the board (board row 20: screen y 127).
  EXPECT_GT(bright(rgb, 40, 120, 280, 150), 50);
  EXPECT_EQ(bright(rgb, 0, 120, 30, 150), 0);
}

}  // namespace
}  // namespace game_testing

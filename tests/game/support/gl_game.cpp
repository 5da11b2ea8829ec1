/*
 * Draws a game through GL and returns the pixels of a frame. Set-up registers a hook that runs the
 * game, and a frame reaches the game only through that hook. The hook and the window size are
 * shared by the whole process, so tear-down clears them for the next test.
 */
#include "game/support/gl_game.h"

#include "core/app_state.h"
#include "game/support/fixture.h"
#include "glcore/glcore.h"

namespace game_testing {

void GlGameTest::SetUp() {
  GL_CONTEXT_OR_SKIP(ctx);
  ensure_assets();
  glcore::set_gl_backend(nullptr);
  core::app_width = kWidth;
  core::app_height = kHeight;
  game = std::make_unique<game::Game>(game::Seams{clock, rules, cosmetic, gl, sound},
                                      game::GameOptions{dir.path().string()});
  glcore::glCore_registerhook([this] { game::do_game(*game); });
}

void GlGameTest::TearDown() {
  // The hook uses the game through this fixture, so it is removed before the game is destroyed.
  glcore::glCore_registerhook(nullptr);
  game.reset();
  if (ctx.ok()) glcore::glCoreTextureReset();  // the context's copies go with it
  core::app_width.reset();
  core::app_height.reset();
}

std::vector<std::uint8_t> GlGameTest::frame(double ms) {
  clock.ms += ms;
  ctx.host_frame_setup();
  glcore::glCoreInit();
  ctx.finish();
  return glcore::glCoreReadPixels(0, 0, kWidth, kHeight);
}

}  // namespace game_testing

// The frame procedure on the real GUI toolkit and GL core (recording GL backend): it runs once
// per redraw, and the real canvas clears to transparent black with blending on.
#include "glcore/frame.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "game/platform/real_seams.h"
#include "game/support/fixture.h"
#include "glcore/gl_backend.h"
#include "glcore/gl_interface.h"
#include "glcore/glcore.h"
#include "gui/render.h"
#include "gui/startup.h"
#include "support/recording_gl.h"

namespace game_testing {
namespace {

glcore::RecordingGl& recorder() {
  // Never deleted, so the globally installed backend stays valid after the tests have finished.
  static auto* gl = new glcore::RecordingGl();
  return *gl;
}

class Frame : public GameTest {
 protected:
  void SetUp() override {
    // Installed before the toolkit starts, so that its GL calls go to the recorder; the clear at
    // the end drops whatever the setup recorded.
    glcore::set_gl_backend(&recorder());
    core::app_width = 320.0;
    core::app_height = 480.0;
    gui::glgui_state_init();
    recorder().clear();
  }
  void TearDown() override {
    // The hook captures the fixture, so it must be gone before the fixture is destroyed.
    glcore::glCore_registerhook(nullptr);
    core::app_width.reset();
    core::app_height.reset();
  }
};

TEST_F(Frame, TheFrameProcedureRunsOncePerRedraw) {
  gui::TablePtr gui = gui::make_glgui();
  glcore::glCore_registerhook([this] { game::do_game(g()); });
  for (int i = 0; i < 5; ++i) {
    clock.ms += 16;
    gui::glgui_event(*gui, core::EVENT_REDRAW, 0, 0);
  }
  // A key press and a button press must not run the frame procedure, so the count of clears stays
  // at 5.
  gui::glgui_event(*gui, core::EVENT_KEYPRESS, 'a', 0);
  gui::glgui_event(*gui, core::EVENT_BUTTON1DOWN, 10, 10);
  int clears = 0;
  for (const auto& c : canvas.calls) clears += c.kind == DrawCall::Kind::clear;
  EXPECT_EQ(clears, 5);
  // Five redraws 16 ms apart, of which the first counts as time 0: 4 * 16 = 64.
  EXPECT_EQ(g().now_ms, 64.0) << "the first frame starts the clock from its own tick";
}

TEST(GlCanvas, ClearsToTransparentBlackWithBlending) {
  glcore::set_gl_backend(&recorder());
  recorder().clear();
  game::GlCanvas canvas;
  canvas.clear_frame();
  const auto& calls = recorder().calls;
  // Asserted, because the checks below index the list.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_STREQ(calls[0].name, "glClearColor");
  // The fourth value is alpha, so the background is transparent as well as black.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[0].args[static_cast<std::size_t>(i)], 0.0);
  EXPECT_STREQ(calls[1].name, "glClear");
  EXPECT_EQ(calls[1].args[0], double(glcore::GL_COLOR_BUFFER_BIT | glcore::GL_DEPTH_BUFFER_BIT));
  EXPECT_STREQ(calls[2].name, "glEnable");
  EXPECT_EQ(calls[2].args[0], double(glcore::GL_BLEND));
  EXPECT_STREQ(calls[3].name, "glBlendFunc");
}

}  // namespace
}  // namespace game_testing

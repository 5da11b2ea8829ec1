#pragma once
// Widget drawing into a real Mesa context (Xvfb): a 320 x 480 GLX pbuffer that replaces the
// recording backend for one test, a helper that renders a gui, reads it back and saves it as a
// PNG beside the test binary, and `at()` for reading a pixel.  Main thread only; the test is
// skipped when there is no display.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../fixture.h"
#include "core/events.h"
#include "glcore/draw.h"
#include "gui/render.h"
#include "support/gl_context.h"

namespace gui_testing {

class WidgetPixels : public GuiTest {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 480;
  using Rgb = std::array<int, 3>;

  void SetUp() override {
    GuiTest::SetUp();
    GL_CONTEXT_OR_SKIP(ctx);
    glcore::set_gl_backend(nullptr);
  }
  void TearDown() override {
    if (ctx.ok()) glcore::glCoreTextureReset();  // the real context's copies go with it
    glcore::set_gl_backend(&recorder());
    GuiTest::TearDown();
  }
  // Redraws the gui as the host would, reads the whole area back (bottom row first) and
  // writes it to <png> beside the test binary.
  std::vector<std::uint8_t> render(gui::Gui& g, const std::string& png) {
    ctx.host_frame_setup();
    gui::glgui_event(g, core::EVENT_REDRAW, 0, 0);
    ctx.finish();
    std::vector<std::uint8_t> rgb = glcore::glCoreReadPixels(0, 0, kWidth, kHeight);
    EXPECT_TRUE(testing_support::write_png_bottom_up(std::string(GUI_OUTPUT_DIR) + "/" + png, rgb,
                                                     kWidth, kHeight));
    return rgb;
  }
  static Rgb at(const std::vector<std::uint8_t>& rgb, int x, int y) {
    const auto i = static_cast<std::size_t>((y * kWidth + x) * 3);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }

  testing_support::GlContext ctx{kWidth, kHeight};
};

}  // namespace gui_testing

// The toolkit drawing into a real Mesa context (Xvfb): a gui with a box and a text label in
// portrait and in landscape, saved as PNG files beside the test binary and checked pixel by
// pixel.  Skipped without a display.
#include <gtest/gtest.h>

#include "fixture.h"
#include "gui/primitives.h"
#include "support/gl_context.h"
#include "widgets/pixel_fixture.h"

namespace {

using namespace gui;

class GuiPixels : public gui_testing::WidgetPixels {};

// Box at gui (20, 20, 100, 60) in red; label "Hello" left-aligned in (20, 100, 200, 30).
TEST_F(GuiPixels, BoxAndLabelInPortraitAndLandscape) {
  const FontTable& font = assets::ascii_18_fnt;
  const std::string label = "Hello";
  const auto [above, below] = glgui_stringheight(label + "|", font);
  const double baseline = 100 + 15 - (above + below) / 2;
  const double ink_x2 = 20 + static_cast<double>(glgui_stringwidth(label, font));
  const auto extent = glgui_stringheight(label, font);
  struct Case {
    int orientation;
    const char* file;
  } cases[] = {{GUI_PORTRAIT, "gui_portrait.png"}, {GUI_LANDSCAPE, "gui_landscape.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    glgui_orientation_set(c.orientation);
    // Screen pixel of a gui point.
    auto screen = [&](double x, double y) {
      return c.orientation == GUI_PORTRAIT ? std::array<int, 2>{int(x), int(y)}
                                           : std::array<int, 2>{int(y), int(480 - x)};
    };
    TablePtr g = make_glgui();
    glgui_widget_add(*g, {{prop::draw_handle, draw_handle([](Gui&, Widget&) {
                             glgui_draw_box(20, 20, 100, 60, core::Red);
                           })}});
    glgui_widget_add(*g, {{prop::draw_handle, draw_handle([&](Gui&, Widget&) {
                             glgui_draw_text_left(20, 100, 200, 30, label, font, core::White);
                           })}});
    ctx.host_frame_setup();
    glgui_event(*g, core::EVENT_REDRAW, 0, 0);
    ctx.finish();
    const std::vector<std::uint8_t> rgb = glcore::glCoreReadPixels(0, 0, 320, 480);
    ASSERT_TRUE(testing_support::write_png_bottom_up(std::string(GUI_OUTPUT_DIR) + "/" + c.file,
                                                     rgb, 320, 480));
    const auto inside = screen(70, 50), outside = screen(10, 10), beside = screen(125, 50);
    EXPECT_EQ(at(rgb, inside[0], inside[1]), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(rgb, outside[0], outside[1]), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(at(rgb, beside[0], beside[1]), (std::array<int, 3>{0, 0, 0}));

    // Every inked pixel of the label lies in its glyph box; there is ink.
    int ink = 0;
    for (int sy = 0; sy < 480; ++sy)
      for (int sx = 0; sx < 320; ++sx) {
        const auto p = at(rgb, sx, sy);
        if (p[1] < 64) continue;  // the red box has no green
        ++ink;
        // Back to gui coordinates (pixel centre).
        const double gx = c.orientation == GUI_PORTRAIT ? sx + 0.5 : 480 - (sy + 0.5);
        const double gy = c.orientation == GUI_PORTRAIT ? sy + 0.5 : sx + 0.5;
        EXPECT_GE(gx, 20 - 1) << sx << "," << sy;
        EXPECT_LE(gx, ink_x2 + 1) << sx << "," << sy;
        EXPECT_GE(gy, baseline + extent[1] - 1) << sx << "," << sy;
        EXPECT_LE(gy, baseline + extent[0] + 1) << sx << "," << sy;
      }
    EXPECT_GT(ink, 40);
  }
  EXPECT_EQ(ctx.gl_error(), 0u);
}

TEST_F(GuiPixels, ScreenshotIsTheGuiArea) {
  TablePtr g = make_glgui();
  glgui_widget_add(*g, {{prop::draw_handle, draw_handle([](Gui&, Widget&) {
                           glgui_draw_box(0, 0, 10, 10, core::Blue);
                         })}});
  ctx.host_frame_setup();
  glgui_event(*g, core::EVENT_REDRAW, 0, 0);
  const auto shot = glgui_screenshot();
  ASSERT_EQ(shot.size(), 320u * 480u * 3u);
  EXPECT_EQ(at(shot, 5, 5), (std::array<int, 3>{0, 0, 255}));
}

}  // namespace

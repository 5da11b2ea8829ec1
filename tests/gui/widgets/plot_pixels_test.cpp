// A line plot drawn into a real Mesa context (Xvfb): two anti-aliased series over their axis
// lines, saved as plot_lines.png beside the test binary.  Skipped without a display.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui/values.h"
#include "gui/widgets/plot.h"
#include "pixel_fixture.h"

namespace {

using namespace gui;

using PlotPixels = gui_testing::WidgetPixels;

// Plot area (40, 100, 200, 200) over x -1..1, y -1..1: a rising red line through the origin
// and a falling blue one; the axis lines cross at the plot's centre.
TEST_F(PlotPixels, AntiAliasedSeriesOverAxes) {
  std::vector<core::Value> xs, up, down;
  for (int i = 0; i <= 20; ++i) {
    const double v = -1 + i * 0.1;
    xs.emplace_back(v);
    up.emplace_back(v * 0.9);
    down.emplace_back(-v * 0.5);
  }
  TablePtr g = make_glgui();
  glgui_lineplot(*g, 40, 100, 200, 200, core::Value::list(xs),
                 core::Value::list({core::Value::list(up), core::Value::list(down)}),
                 core::Value::list({color_value(core::Red), color_value(core::DodgerBlue)}),
                 core::Value::list(
                     {core::Value(-1.0), core::Value(1.0), core::Value(-1.0), core::Value(1.0)}));
  const std::vector<std::uint8_t> rgb = render(*g, "plot_lines.png");
  // The horizontal axis at y 200 and the vertical one at x 140, faint white.
  const auto axis = at(rgb, 60, 200);
  EXPECT_GT(axis[0], 40);
  EXPECT_EQ(axis[0], axis[2]);
  // Each line about one pixel per column, shared between two rows where it runs between them.
  int red = 0, partial = 0, blue = 0;
  for (int y = 100; y < 300; ++y)
    for (int x = 40; x < 240; ++x) {
      const auto p = at(rgb, x, y);
      if (p[0] > 200 && p[2] < 60) ++red;
      if (p[0] > 20 && p[0] < 200 && p[1] < 20 && p[2] < 20) ++partial;
      if (p[2] > 200 && p[0] < 60) ++blue;
    }
  EXPECT_GT(red, 80);
  EXPECT_GT(partial, 100) << "anti-aliased edges";
  EXPECT_GT(blue, 80);
  EXPECT_EQ(at(rgb, 20, 20), (Rgb{0, 0, 0})) << "nothing outside the plot";
  EXPECT_EQ(ctx.gl_error(), 0u);
}

}  // namespace

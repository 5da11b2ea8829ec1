/*
 * Checks line and scatter plots by the pixels they rasterise and the rectangles they paint.
 * Drawing a widget whose data or axis is new turns each series into its own texture with
 * power-of-two sides and stores the pictures in the widget; later draws reuse them, tinted and
 * stretched to the current size. Tests therefore draw first and inspect the textures afterwards.
 * Taps go straight to glgui_plot_input, which uses the armed flag to connect a press with its
 * release.
 */
#include "gui/widgets/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/color_mix.h"
#include "core/events.h"
#include "gui/values.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::nums;
using gui_testing::WidgetTest;

class Plot : public WidgetTest {
 protected:
  std::vector<glcore::ImageDescriptor> images(const Widget& w) {
    std::vector<glcore::ImageDescriptor> out;
    // The list is filled by drawing and holds one picture per series, in series order.
    for (const auto& v : w.get(plot_prop::textures).items()) out.push_back(*as_image(v));
    return out;
  }
  static std::uint8_t pixel(const glcore::ImageDescriptor& img, int x, int y) {
    const auto data = *glcore::glCoreTextureData(img.texture);
    // One byte per pixel. A row is as long as the texture, not the plot: in a 200 wide plot the
    // rows are 256 bytes, so (99, 297) is byte 99 + 297 * 256 = 76131.
    return data[static_cast<std::size_t>(x + y * *glcore::glCoreTextureWidth(img.texture))];
  }
};

TEST_F(Plot, BufferSidesArePowersOfTwo) {
  struct Case {
    double n;
    std::int64_t side;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {200, 256}, {256, 256}, {300, 512}};
  // A size that is already a power of two is kept, 256 staying 256; anything between goes up, 300
  // to 512.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(glgui_plot_side(c.n), c.side);
  }
}

TEST_F(Plot, LineSeriesScaledWithMargin) {
  auto w = glgui_lineplot(*g, 10, 20, 200, 300, nums({0, 1, 2}), nums({0, 10, 0}), core::Red);
  draw(*w);
  const auto imgs = images(*w);
  ASSERT_EQ(imgs.size(), 1u);
  const auto& img = imgs[0];
  EXPECT_EQ(img.width, 200);
  EXPECT_EQ(img.height, 300);
  // The plot fills 200 of the texture's 256 columns, so the mapping stops there and leaves out the
  // unused rest.
  EXPECT_DOUBLE_EQ(img.u2, 200.0 / 256);
  EXPECT_DOUBLE_EQ(img.v2, 300.0 / 512);
  EXPECT_EQ(glcore::glCoreTextureWidth(img.texture), 256);
  EXPECT_EQ(glcore::glCoreTextureHeight(img.texture), 512);
  // Points at columns 0, 99, 198 and rows 0, 297 (round(300 / 1.01)), 0; ends full.
  EXPECT_EQ(pixel(img, 0, 0), 255);
  // The range is widened by one percent before scaling: x 1 of 0..2 goes to 200 * 1 / 2.02 =
  // 99.01, column 99.
  EXPECT_EQ(pixel(img, 99, 297), 255);
  EXPECT_EQ(pixel(img, 198, 0), 255);
  EXPECT_EQ(pixel(img, 99, 298), 0);
  EXPECT_EQ(pixel(img, 199, 0), 0);
  // The line's coverage may be split between two neighbouring rows, so their sum is tested, not
  // either one.
  EXPECT_GT(pixel(img, 50, 150) + pixel(img, 50, 151), 200);  // a line in between
  EXPECT_FALSE(w->flag(plot_prop::new_texture_p));
  // One textured rectangle, tinted, over the plot area.
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_BOX(bounds(gl.draws[0]), 10, 20, 210, 320);
  // The texture holds coverage only; the series colour comes from the vertices.
  EXPECT_EQ(gl.draws[0].vertices[0].r, 255);
  EXPECT_EQ(gl.draws[0].vertices[0].g, 0);
}

TEST_F(Plot, ShortSeries) {
  // One point: no line, a plus sign in a scatter plot.  A 1-pixel horizontal segment: only
  // its full ends.  Unequal lists: only the paired points.
  auto line1 = glgui_lineplot(*g, 0, 0, 8, 8, nums({3}), nums({3}), core::Red);
  auto dot = glgui_scatterplot(*g, 0, 0, 8, 8, nums({3}), nums({3}), core::Red);
  // With the axis range 0..100 over 101 pixels a value is its own column and row.
  const core::Value unit = nums({0, 100, 0, 100});
  auto seg = glgui_lineplot(*g, 0, 0, 101, 101, nums({3, 4}), nums({0, 0}), core::Red, unit);
  auto odd = glgui_scatterplot(*g, 0, 0, 101, 101, nums({0, 2, 9}), nums({0, 2}), core::Red, unit);
  for (auto* w : {&line1, &dot, &seg, &odd}) draw(**w);
  const auto data = [](const glcore::ImageDescriptor& i) {
    const auto d = *glcore::glCoreTextureData(i.texture);
    return std::vector<std::uint8_t>(d.begin(), d.end());
  };
  EXPECT_EQ(data(images(*line1)[0]), std::vector<std::uint8_t>(64, 0));
  auto plus = std::vector<std::uint8_t>(64, 0);
  // A single point has no range to scale by and lands at column 0, row 0. In rows of 8 bytes,
  // index 1 is the arm to the right and index 8 the arm in the next row.
  plus[0] = 255, plus[1] = 127, plus[8] = 127;  // the arms at x - 1 and y - 1 leave the buffer
  EXPECT_EQ(data(images(*dot)[0]), plus);
  // 101 pixels need a buffer side of 128, which is also the row length used for the index of point
  // (2, 2) below.
  auto ends = std::vector<std::uint8_t>(128 * 128, 0);
  ends[3] = ends[4] = 255;
  EXPECT_EQ(data(images(*seg)[0]), ends);
  const auto o = data(images(*odd)[0]);
  // The x of 9 has no matching y and is dropped, which leaves two full pixels.
  EXPECT_EQ(std::count(o.begin(), o.end(), 255), 2);
  EXPECT_EQ(o[2 + 2 * 128], 255);
}

TEST_F(Plot, StackedSeriesTheirOwnColoursAndFlags) {
  const core::Value ys = core::Value::list({nums({0, 1}), nums({1, 0}), nums({0, 0})});
  const core::Value xs = core::Value::list({nums({0, 1}), nums({0, 1}), nums({0, 1})});
  // The last list holds one flag per series: true joins the points with a line, false draws them
  // as a scatter.
  auto w =
      glgui_plot(*g, 0, 0, 16, 16, xs, ys,
                 core::Value::list(
                     {color_value(core::Red), color_value(core::Green), color_value(core::Blue)}),
                 core::Value::list({core::Value(true), core::Value(false), core::Value(true)}));
  draw(*w);
  const auto imgs = images(*w);
  ASSERT_EQ(imgs.size(), 3u);
  EXPECT_LT(imgs[0].texture, imgs[1].texture);
  EXPECT_EQ(pixel(imgs[1], 8, 0), 0) << "scatter: no line between its points";
  EXPECT_EQ(pixel(imgs[0], 8, 8), 255) << "line through the middle";
  ASSERT_EQ(gl.draws.size(), 3u);
  EXPECT_EQ(gl.draws[0].vertices[0].r, 255);
  EXPECT_EQ(gl.draws[1].vertices[0].g, 255);
  EXPECT_EQ(gl.draws[2].vertices[0].b, 255);
  EXPECT_EQ(gl.draws[2].vertices[0].r, 0);
}

TEST_F(Plot, StackedSeriesShareOnePlainXList) {
  const core::Value ys = core::Value::list({nums({0, 1}), nums({1, 0})});
  auto w = glgui_lineplot(*g, 0, 0, 16, 16, nums({0, 1}), ys, color_value(core::Red));
  draw(*w);
  const auto imgs = images(*w);
  ASSERT_EQ(imgs.size(), 2u);
  EXPECT_EQ(pixel(imgs[0], 8, 8), 255);
  // The value 1 goes to round(16 / 1.01) = 16, one past the last row of 15, so the start of the
  // falling line lies outside the buffer.
  EXPECT_EQ(pixel(imgs[1], 0, 15), 0);
  EXPECT_EQ(pixel(imgs[1], 8, 8), 255);
  ASSERT_EQ(gl.draws.size(), 2u);
  EXPECT_EQ(gl.draws[1].vertices[0].r, 255) << "one colour for every series";
}

TEST_F(Plot, EmptyFirstSeriesStillMakesAStackedPlot) {
  const core::Value ys = core::Value::list({core::Value::nil(), nums({0, 1})});
  const core::Value xs = core::Value::list({core::Value::nil(), nums({0, 1})});
  auto w = glgui_lineplot(*g, 0, 0, 16, 16, xs, ys, color_value(core::Red));
  draw(*w);
  const auto imgs = images(*w);
  // The empty series still takes a place in the list, so indexes keep matching the series.
  ASSERT_EQ(imgs.size(), 2u);
  EXPECT_EQ(pixel(imgs[0], 8, 8), 0) << "the empty series draws nothing";
  EXPECT_EQ(pixel(imgs[1], 8, 8), 255);
}

TEST_F(Plot, RebuildsOnlyAfterDataOrAxisChange) {
  auto w = glgui_lineplot(*g, 0, 0, 16, 16, nums({0, 1}), nums({0, 1}), core::Red);
  draw(*w);
  // A rebuild makes a texture with a higher number, so comparing numbers tells whether the plot
  // was rasterised again.
  const auto first = images(*w)[0].texture;
  glgui_widget_set(*g, *w, prop::color, color_value(core::Blue));
  glgui_widget_set(*g, *w, prop::w, 32);
  gl.clear();
  draw(*w);
  EXPECT_EQ(images(*w)[0].texture, first);
  EXPECT_EQ(gl.draws[0].vertices[0].b, 255);
  EXPECT_BOX(bounds(gl.draws[0]), 0, 0, 32, 16);  // the old picture stretched
  for (Prop p : {plot_prop::xval, plot_prop::yval, plot_prop::axis}) {
    SCOPED_TRACE(p.name());
    const auto before = images(*w)[0].texture;
    glgui_widget_set(*g, *w, p, p == plot_prop::axis ? nums({0, 1, 0, 1}) : nums({1, 0}));
    EXPECT_TRUE(w->flag(plot_prop::new_texture_p));
    draw(*w);
    EXPECT_GT(images(*w)[0].texture, before);
  }
  // put bypasses glgui_widget_set, so new_texture_p is not raised and the old picture stays.
  w->put(plot_prop::xval, nums({5, 6}));  // stored directly: unseen
  const auto kept = images(*w)[0].texture;
  draw(*w);
  EXPECT_EQ(images(*w)[0].texture, kept);
}

TEST_F(Plot, AxisLinesAndFixedRange) {
  auto w = glgui_scatterplot(*g, 10, 20, 100, 50, nums({-1, 0.5}), nums({0, 3}), core::Red,
                             nums({-1, 1, -1, 4}));
  draw(*w);
  ASSERT_EQ(gl.draws.size(), 3u);
  // Zero of -1..4 over 50 is 10 up; zero of -1..1 over 100 is 50 across.
  EXPECT_BOX(bounds(gl.draws[0]), 10, 30, 110, 31);
  EXPECT_BOX(bounds(gl.draws[1]), 60, 20, 61, 70);
  EXPECT_EQ(gl.draws[0].vertices[0].a, 63);
  // Point (0.5, 3): column round(100 * 1.5 / 2.02) = 74, row round(50 * 4 / 5.05) = 40.
  EXPECT_EQ(pixel(images(*w)[0], 74, 40), 255);
  // An axis range with equal bounds: that line left out, nothing fails.
  glgui_widget_set(*g, *w, plot_prop::axis, nums({1, 1, -1, 4}));
  gl.clear();
  draw(*w);
  // The x bounds are the equal ones, so the vertical line goes; the horizontal line and the series
  // remain.
  EXPECT_EQ(gl.draws.size(), 2u);
}

TEST_F(Plot, TapNeedsPressAndReleaseInside) {
  auto w = glgui_lineplot(*g, 10, 10, 50, 50, nums({0, 1}), nums({0, 1}), core::Red);
  std::vector<std::string> calls;
  auto input = [&](int type, double x, double y) { return glgui_plot_input(*g, *w, type, x, y); };
  EXPECT_TRUE(input(core::EVENT_BUTTON1DOWN, 20, 20)) << "consumed without a callback";
  // Without a callback the press is consumed but arms nothing.
  EXPECT_FALSE(w->flag(prop::armed));
  w->put(prop::callback, input_handle([&](Gui&, Widget&, int type, double x, double y) {
           calls.push_back(std::to_string(type) + " " + std::to_string(int(x)) + " " +
                           std::to_string(int(y)));
           return true;
         }));
  EXPECT_FALSE(input(core::EVENT_BUTTON1DOWN, 10, 20)) << "edge is outside";
  EXPECT_TRUE(input(core::EVENT_BUTTON1DOWN, 20, 20));
  EXPECT_TRUE(w->flag(prop::armed));
  // The plot spans 10 to 60, so x 70 is outside; the press stays pending and the next release
  // inside completes the tap.
  EXPECT_FALSE(input(core::EVENT_BUTTON1UP, 70, 20));
  EXPECT_TRUE(w->flag(prop::armed)) << "a release outside keeps it armed";
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(input(core::EVENT_BUTTON1UP, 30, 40));
  EXPECT_FALSE(w->flag(prop::armed));
  // One call for the whole tap, made at the release and carrying its type and position, not those
  // of the press at (20, 20).
  EXPECT_EQ(calls, (std::vector<std::string>{"4 30 40"}));
}

}  // namespace

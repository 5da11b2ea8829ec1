/*
 * Builds recurrence plots from short number lists and checks the pixels, the recorded draws and
 * the calls made from input. Colours are worked out by hand: the distance between two samples,
 * divided by dmax, is looked up in the same gradient as the plot uses. The texture builder is
 * tested directly first; the later tests go through the widget, where property changes must reach
 * the stored image. Draw calls land in gl.draws, background first, and input is sent through the
 * widget's own input handle.
 */
#include "gui/widgets/recurrence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/events.h"
#include "gui/values.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::nums;
using gui_testing::WidgetTest;

class Recurrence : public WidgetTest {
 protected:
  // Returns a copy of the descriptor, so an image taken before a property change can still be
  // compared with the one the widget holds afterwards. The widget must hold an image, since the
  // result is dereferenced unchecked.
  static glcore::ImageDescriptor image_of(const Widget& w) {
    return *as_image(w.get(recurrence_prop::img));
  }
  // The RGB of pixel (i, j), packed as an opaque colour.
  static core::PackedColor rgb(const glcore::ImageDescriptor& img, int i, int j) {
    const auto d = *glcore::glCoreTextureData(img.texture);
    // Rows are as long as the texture, not the image, which is padded to a power of two. With an
    // image 3 wide in a texture 4 wide, pixel (1, 2) starts at byte 3 * (1 + 2 * 4) = 27.
    const auto p = static_cast<std::size_t>(3 * (i + j * *glcore::glCoreTextureWidth(img.texture)));
    return core::color_rgb(d[p], d[p + 1], d[p + 2]);
  }
  static core::PackedColor grad(int type, double v) { return *core::color_gradient(type, v); }
};

// One series is compared with itself, so pixel (i, j) holds |x[i] - x[j]| / dmax. The three
// samples sit in a texture 4 wide, which is why u2 and v2 are 3/4.
TEST_F(Recurrence, SingleSeriesIsSymmetricWithDistanceZeroOnTheDiagonal) {
  const auto img = glgui_recurrence_make_texture(nums({0, 1, -3}), core::GRADIENT_THERMAL);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 3);
  EXPECT_DOUBLE_EQ(img.u2, 0.75);
  EXPECT_DOUBLE_EQ(img.v2, 0.75);
  EXPECT_EQ(glcore::glCoreTextureWidth(img.texture), 4);
  // dmax = ceil 3 + ceil 3 = 6.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rgb(img, i, i), grad(core::GRADIENT_THERMAL, 0.0));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(rgb(img, i, j), rgb(img, j, i));
  }
  // Samples 1 and -3 are 4 apart, giving 4/6; samples 0 and 1 give 1/6.
  EXPECT_EQ(rgb(img, 1, 2), grad(core::GRADIENT_THERMAL, 4.0 / 6));
  EXPECT_EQ(rgb(img, 0, 1), grad(core::GRADIENT_THERMAL, 1.0 / 6));
}

// With two series the first runs along i and the second along j, so the image is 3 x 5 inside a 4
// x 8 texture. Swapping the axes would fail the size checks before any colour is compared.
TEST_F(Recurrence, CrossSeriesFillOnlyTheirCorner) {
  const core::Value data = core::Value::list({nums({0.5, 1, 2}), nums({0, 0, 0, 0, 2.5})});
  const auto img = glgui_recurrence_make_texture(data, core::GRADIENT_GRAY);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 5);
  EXPECT_DOUBLE_EQ(img.u2, 0.75);
  EXPECT_DOUBLE_EQ(img.v2, 5.0 / 8);
  const auto d = *glcore::glCoreTextureData(img.texture);
  ASSERT_EQ(d.size(), 4u * 8u * 3u);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 4; ++i) {
      // Skips the image itself; the padding to its right and above it has to stay black.
      if (i < 3 && j < 5) continue;
      EXPECT_EQ(rgb(img, i, j), core::color_rgb(0, 0, 0)) << i << "," << j;
    }
  // dmax = ceil 2 + ceil 2.5 = 5; X[2] = 2 against Y[4] = 2.5.
  EXPECT_EQ(rgb(img, 2, 4), grad(core::GRADIENT_GRAY, 0.5 / 5));
  EXPECT_EQ(rgb(img, 2, 0), grad(core::GRADIENT_GRAY, 2.0 / 5));
}

// All-zero data make dmax 0, so the distance must not simply be divided by it: the expected colour
// is that of distance 0. Nil data give an image of width 0, and the widget then draws its
// background and no image.
TEST_F(Recurrence, DegenerateDataDoNotFail) {
  const auto zeros = glgui_recurrence_make_texture(nums({0, 0}), core::GRADIENT_THERMAL);
  EXPECT_EQ(rgb(zeros, 1, 0), grad(core::GRADIENT_THERMAL, 0.0));
  const auto empty = glgui_recurrence_make_texture(core::Value::nil(), core::GRADIENT_THERMAL);
  EXPECT_EQ(empty.width, 0);
  auto w = glgui_recurrence(*g, 0, 0, 50, 50, core::Value::nil(), core::White, core::Black);
  draw(*w);
  EXPECT_EQ(gl.draws.size(), 1u) << "the background alone";
}

// Without an explicit gradient the tint decides: white takes the thermal one, red the gray one.
// For the data 0 and 2, dmax is 2 + 2 = 4, so pixel (1, 0) lies at 2/4 = 0.5 of whichever gradient
// is in use.
TEST_F(Recurrence, GradientFollowsTheTintAndRebuildsOnChange) {
  auto white = glgui_recurrence(*g, 10, 20, 60, 40, nums({0, 2}), core::White);
  auto red = glgui_recurrence(*g, 10, 20, 60, 40, nums({0, 2}), core::Red, core::Blue);
  EXPECT_EQ(white->integer(recurrence_prop::gradient), core::GRADIENT_THERMAL);
  EXPECT_EQ(red->integer(recurrence_prop::gradient), core::GRADIENT_GRAY);
  EXPECT_EQ(rgb(image_of(*red), 1, 0), grad(core::GRADIENT_GRAY, 0.5));

  draw(*red);
  ASSERT_EQ(gl.draws.size(), 2u);
  // Background and image cover the same box, from (10, 20) to (10 + 60, 20 + 40). The blue
  // background has to come first or it would hide the red-tinted image.
  EXPECT_BOX(bounds(gl.draws[0]), 10, 20, 70, 60);
  EXPECT_EQ(gl.draws[0].vertices[0].b, 255);
  EXPECT_BOX(bounds(gl.draws[1]), 10, 20, 70, 60);
  EXPECT_EQ(gl.draws[1].vertices[0].r, 255);
  EXPECT_EQ(gl.draws[1].vertices[0].b, 0);

  // The texture index shows whether a rebuild took place: it is unchanged after a new tint and
  // higher after a new gradient.
  const auto first = image_of(*white).texture;
  glgui_widget_set(*g, *white, prop::color, color_value(core::Red));
  EXPECT_EQ(image_of(*white).texture, first) << "the tint alone rebuilds nothing";
  glgui_widget_set(*g, *white, recurrence_prop::gradient, core::GRADIENT_COPPER);
  const auto copper = image_of(*white);
  EXPECT_GT(copper.texture, first);
  EXPECT_EQ(rgb(copper, 1, 0), grad(core::GRADIENT_COPPER, 0.5));
  glgui_widget_set(*g, *white, recurrence_prop::data, nums({0, 1, 2, 3, 4}));
  EXPECT_EQ(image_of(*white).width, 5);
  // New data rebuild the image but keep the gradient that was set, rather than choosing again from
  // the tint.
  EXPECT_EQ(white->integer(recurrence_prop::gradient), core::GRADIENT_COPPER);
}

// The callback here is a draw handle, which gets no event data. The widget spans x 10 to 70, so
// the release at 80 is outside: it returns false and leaves the count at 0. A press inside is
// accepted but makes no call.
TEST_F(Recurrence, ReleaseInsideCallsBack) {
  auto w = glgui_recurrence(*g, 10, 20, 60, 40, nums({0, 2}), core::White);
  int calls = 0;
  w->put(prop::callback, draw_handle([&](Gui&, Widget&) { ++calls; }));
  const auto input = [&](int type, double x, double y) {
    return *call_input(w->get(prop::input_handle), *g, *w, type, x, y);
  };
  EXPECT_TRUE(input(core::EVENT_BUTTON1DOWN, 30, 30));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(input(core::EVENT_BUTTON1UP, 80, 30));
  EXPECT_TRUE(input(core::EVENT_BUTTON1UP, 30, 30));
  EXPECT_EQ(calls, 1);
}

// An input handle as callback gets the event type and the position in gui coordinates, not
// relative to the widget. The press adds nothing to the log.
TEST_F(Recurrence, CallbackReceivesTheEvent) {
  auto w = glgui_recurrence(*g, 10, 20, 60, 40, nums({0, 2}), core::White);
  std::vector<std::string> calls;
  w->put(prop::callback, input_handle([&](Gui&, Widget& wgt, int type, double x, double y) {
           EXPECT_EQ(&wgt, w.get());
           calls.push_back(std::to_string(type) + " " + num(x) + " " + num(y));
           return true;
         }));
  const auto input = [&](int type, double x, double y) {
    call_input(w->get(prop::input_handle), *g, *w, type, x, y);
  };
  input(core::EVENT_BUTTON1DOWN, 30, 30);
  input(core::EVENT_BUTTON1UP, 30, 35);
  // A core procedure receives the same five arguments.
  w->put(prop::callback, core::Value::procedure([&](const std::vector<core::Value>& args) {
           calls.push_back(std::to_string(args.size()) + " args, type " +
                           std::to_string(args.at(2).as_integer()));
           return core::Value(true);
         }));
  input(core::EVENT_BUTTON1UP, 31, 36);
  EXPECT_EQ(calls, (std::vector<std::string>{"4 30 35", "5 args, type 4"}));
}

}  // namespace

/*
 * Tests three widgets that show a picture: an image aligned in a box, a pixmap with an optional
 * size, and a sprite built from property pairs. Drawing is checked through the recorded quads,
 * input through what the handlers return and the names the callbacks log. The widgets differ in
 * how they treat a release: the pixmap needs an earlier press to have armed it, while the image
 * and the sprite report a release by itself. Some events go through the gui's input loop, others
 * straight to a handler to see that widget's own answer.
 */
#include "gui/widgets/image.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "gui/values.h"
#include "gui/widgets/pixmap.h"
#include "gui/widgets/sprite.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::EVENT_MOTION;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

// A 16 x 8 picture in the button texture.
const glcore::ImageDescriptor kPic{16, 8, 0, 0.0, 0.0, 1.0, 1.0};

// Each test gets its own copy of the picture, with the button texture filled in after the base
// set-up has run.
class ImageWidgets : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    pic = kPic;
    pic.texture = glgui_button_raw;
  }
  bool send(int type, double x, double y) {
    Gui* guis[] = {g.get()};
    return glgui_inputloop(type, x, y, guis);
  }
  // Logs the given name on every call, so one list shows both which callbacks ran and in what
  // order.
  Value counter(const std::string& name) {
    return draw_handle([this, name](Gui&, Widget&) { events.push_back(name); });
  }

  TablePtr g = make_glgui();
  glcore::ImageDescriptor pic;
  const Prop sw{"sw"}, sh{"sh"}, angle{"angle"};
};

// The picture is 16 wide in a box of 100 that starts at 10: left gives 10, right 110 - 16 = 94,
// and the centre 10 + 84 / 2 = 52. Both 3 and false end up centred. Vertically it is centred each
// time, at 20 + (40 - 8) / 2 = 36.
TEST_F(ImageWidgets, ImageIsPlacedByAlignmentOverItsBackground) {
  TablePtr im = glgui_image(*g, 10, 20, 100, 40, pic, core::Red, core::Black);
  struct Case {
    Value align;
    double x;
  } cases[] = {
      {Value(GUI_ALIGNLEFT), 10}, {Value(GUI_ALIGNRIGHT), 94}, {Value(3), 52}, {Value(false), 52}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align.write());
    gl.clear();
    glgui_widget_set(*g, *im, prop::align, c.align);
    glgui_image_draw(*g, *im);
    ASSERT_EQ(gl.draws.size(), 2u);
    EXPECT_BOX(bounds(gl.draws[0]), 10, 20, 110, 60);
    // The colours prove the order: the black background has to come first, or it would cover the
    // red picture.
    EXPECT_EQ(gl.draws[0].vertices[0].r, 0);
    EXPECT_BOX(bounds(gl.draws[1]), c.x, 36, c.x + 16, 44);
    EXPECT_EQ(gl.draws[1].vertices[0].r, 255);
  }
}

TEST_F(ImageWidgets, EmptyImageDrawsNothingButConsumesAndReportsReleaseOnly) {
  TablePtr im = glgui_image(*g, 0, 0, 50, 50, std::nullopt, core::White);
  glgui_image_draw(*g, *im);
  EXPECT_TRUE(gl.draws.empty());
  glgui_widget_set(*g, *im, prop::callback, counter("cb"));
  EXPECT_TRUE(send(EVENT_BUTTON1DOWN, 25, 25));
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(glgui_image_input(*g, *im, EVENT_BUTTON1UP, 25, 25));  // no press needed
  EXPECT_TRUE(glgui_image_input(*g, *im, EVENT_BUTTON1UP, 30, 25));
  // The right edge is outside: a box of 50 from 0 takes x up to but not including 50.
  EXPECT_FALSE(glgui_image_input(*g, *im, EVENT_BUTTON1UP, 50, 25));
  EXPECT_EQ(events.size(), 2u);
}

// The stored size and the drawn size are checked apart. A stretch is turned into a size at
// construction, 16 x 2 = 32 by 8 x 2 = 16. False and zero are both stored as they are, and drawing
// then falls back to the picture's own size.
TEST_F(ImageWidgets, PixmapSizes) {
  struct Case {
    const char* name;
    TablePtr (*make)(Gui&, const glcore::ImageDescriptor&);
    Value sw, sh;
    double drawn_w, drawn_h;
  } cases[] = {
      {"own size", [](Gui& gui, const auto& p) { return glgui_pixmap(gui, 5, 6, p); }, Value(false),
       Value(false), 16, 8},
      {"given size", [](Gui& gui, const auto& p) { return glgui_pixmap(gui, 5, 6, p, 40.0, 30.0); },
       Value(40.0), Value(30.0), 40, 30},
      {"stretch 2", [](Gui& gui, const auto& p) { return glgui_pixmap(gui, 5, 6, p, 2.0); },
       Value(32.0), Value(16.0), 32, 16},
      {"zero size is the picture's",
       [](Gui& gui, const auto& p) { return glgui_pixmap(gui, 5, 6, p, 0.0, 0.0); }, Value(0.0),
       Value(0.0), 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gl.clear();
    TablePtr pm = c.make(*g, pic);
    EXPECT_EQ(pm->get(sw), c.sw);
    EXPECT_EQ(pm->get(sh), c.sh);
    EXPECT_EQ(pm->get(prop::align), Value(GUI_ALIGNLEFT));
    glgui_pixmap_draw(*g, *pm);
    ASSERT_EQ(gl.draws.size(), 1u);
    EXPECT_BOX(bounds(gl.draws[0]), 5, 6, 5 + c.drawn_w, 6 + c.drawn_h);
  }
}

// Hit testing takes the stored width of 0 literally, although drawing replaces a zero size with
// the picture's. Even x 0 is therefore outside.
TEST_F(ImageWidgets, PixmapWithZeroWidthIsNeverInside) {
  TablePtr pm = glgui_pixmap(*g, 0, 0, pic, 0.0, 8.0);
  EXPECT_FALSE(glgui_pixmap_input(*g, *pm, EVENT_BUTTON1DOWN, 1, 4));
  EXPECT_FALSE(glgui_pixmap_input(*g, *pm, EVENT_BUTTON1DOWN, 0, 4));
}

TEST_F(ImageWidgets, PixmapArmsOnPressAndFiresOnALaterReleaseInside) {
  TablePtr pm = glgui_pixmap(*g, 0, 0, pic);
  EXPECT_TRUE(send(EVENT_BUTTON1DOWN, 5, 4));
  EXPECT_EQ(pm->get(prop::armed), Value(false));  // no callback: never armed
  glgui_widget_set(*g, *pm, prop::callback, counter("cb"));
  // The press came before there was a callback and did not arm the pixmap, so this release must
  // not fire although a callback is now set.
  send(EVENT_BUTTON1UP, 5, 4);
  EXPECT_TRUE(events.empty());
  send(EVENT_BUTTON1DOWN, 5, 4);
  EXPECT_FALSE(glgui_pixmap_input(*g, *pm, EVENT_BUTTON1UP, 20, 4));  // outside: still armed
  EXPECT_EQ(pm->get(prop::armed), Value(true));
  // No new press is needed here: the release outside left the pixmap armed. Firing disarms it
  // again.
  send(EVENT_BUTTON1UP, 15.5, 7.5);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(pm->get(prop::armed), Value(false));
}

TEST_F(ImageWidgets, PixmapIsDrawnRotated) {
  TablePtr pm = glgui_pixmap(*g, 0, 0, pic, 40.0, 20.0);
  glgui_widget_set(*g, *pm, angle, 90.0);
  glgui_pixmap_draw(*g, *pm);
  ASSERT_EQ(gl.draws.size(), 1u);
  // 40 x 20 turned a quarter about its centre (20, 10) stands 20 x 40
  EXPECT_BOX(bounds(gl.draws[0]), 10, -10, 30, 30);
}

// Pairs are applied in the order given. The update handler comes first and so sees its own setting
// and all later ones; placed further down, it would miss those before it.
TEST_F(ImageWidgets, SpritePairsOverrideDefaultsInOrder) {
  std::vector<std::string> seen;
  TablePtr s = glgui_sprite(
      *g, {{prop::update_handle,
            update_handle([&](Gui&, Widget&, Prop n, const Value&) { seen.push_back(n.name()); })},
           {prop::x, 10},
           {prop::image, image_value(pic)},
           {prop::w, 40},
           {Prop("rendercallback"), counter("render")}});
  EXPECT_EQ(seen, (std::vector<std::string>{"update-handle", "x", "image", "w", "rendercallback"}));
  glgui_sprite_draw(*g, *s);
  ASSERT_EQ(gl.draws.size(), 1u);
  // Only the width is given, so the height of 8 comes from the picture.
  EXPECT_BOX(bounds(gl.draws[0]), 10, 0, 50, 8);
  EXPECT_EQ(events, (std::vector<std::string>{"render"}));
}

TEST_F(ImageWidgets, SpriteReportsPressAndReleaseSeparately) {
  TablePtr s = glgui_sprite(*g, {{prop::image, image_value(pic)},
                                 {Prop("presscallback"), counter("press")},
                                 {Prop("releasecallback"), counter("release")}});
  EXPECT_FALSE(send(EVENT_BUTTON1DOWN, 20, 4));
  // Called directly with no press inside before it: the press at x 20 missed the 16 wide picture.
  // That is why the release is logged ahead of the press.
  EXPECT_TRUE(glgui_sprite_input(*g, *s, EVENT_BUTTON1UP, 8, 4));  // no armed state
  EXPECT_TRUE(send(EVENT_BUTTON1DOWN, 8, 4));
  EXPECT_TRUE(send(EVENT_MOTION, 8, 4));
  EXPECT_EQ(events, (std::vector<std::string>{"release", "press"}));
}

// A width and height of 40 do not make up for the missing picture. The render callback is skipped
// too, and a press within those 40 units is not consumed.
TEST_F(ImageWidgets, SpriteWithoutImageIsInvisibleAndNeverInside) {
  TablePtr s = glgui_sprite(*g, {{prop::w, 40},
                                 {prop::h, 40},
                                 {Prop("rendercallback"), counter("render")},
                                 {Prop("presscallback"), counter("press")}});
  glgui_sprite_draw(*g, *s);
  EXPECT_TRUE(gl.draws.empty());
  EXPECT_FALSE(send(EVENT_BUTTON1DOWN, 10, 10));
  EXPECT_TRUE(events.empty());
}

}  // namespace

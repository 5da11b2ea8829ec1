/*
 * Checks a button shaped like an arrow: its outline, the fill it takes when armed, the room its
 * label leaves for the tip, and its answer to presses and releases. The drawing tests call the
 * draw function and read the recorded draws, where the outline comes first and the picture or
 * label after it. The input test calls the input function directly and follows the armed and value
 * entries in the button's table.
 */
#include "gui/widgets/button_arrow.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "basic_test_common.h"
#include "gui/values.h"

namespace {

using namespace gui;
using core::EVENT_BUTTON1DOWN;
using core::EVENT_BUTTON1UP;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

class ButtonArrow : public gui_testing::BasicWidgetTest {
 protected:
  TablePtr g = make_glgui();
  const ImageDescriptor pic{20, 10, 0, 0.0, 0.0, 1.0, 1.0};
};

TEST_F(ButtonArrow, OutlineHasItsTipOnTheChosenSide) {
  struct Case {
    bool left;
    double tip_x, tip_u, flat_x;
  } cases[] = {{true, 10, 0.0, 110}, {false, 110, 1.0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    TablePtr b = glgui_button_arrow(*g, 10, 20, 100, 40, c.left, pic, false);
    gl.clear();
    glgui_button_arrow_draw(*g, *b);
    ASSERT_EQ(gl.draws.size(), 2u);
    const auto& shape = gl.draws[0];
    EXPECT_EQ(shape.texture, name_of(glgui_button_arrow_raw));
    EXPECT_BOX(bounds(shape), 10, 20, 110, 60);
    // the tip is the one vertex at half height
    int tips = 0;
    for (const auto& v : shape.vertices)
      if (std::abs(v.y - 40) < 1e-4) {
        ++tips;
        EXPECT_NEAR(v.x, c.tip_x, 1e-4);
        EXPECT_NEAR(v.u, c.tip_u, 1e-6);
        EXPECT_NEAR(v.v, 0.5, 1e-6);
      }
    EXPECT_GE(tips, 1);
    EXPECT_EQ(shape.vertices[0].r, 211);  // LightGrey, not armed
    // the picture moves 5 units away from the tip: fix(10 + 40 -+ 5)
    EXPECT_BOX(bounds(gl.draws[1]), c.left ? 55 : 45, 35, (c.left ? 55 : 45) + 20, 45);
  }
}

// solid-color-selected affects the armed state alone: unarmed, the button keeps the arrow picture
// with red 211; armed, it is filled from the plain box texture with red 169.
TEST_F(ButtonArrow, SolidFillFollowsTheArmedState) {
  TablePtr b = glgui_button_arrow(*g, 0, 0, 100, 40, true, pic, false);
  b->put(Prop("solid-color-selected"), true);
  struct Case {
    bool armed;
    glcore::TextureIndex texture;
    int red;
  } cases[] = {{false, glgui_button_arrow_raw, 211}, {true, textures::glgui_box, 169}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.armed);
    b->put(prop::armed, c.armed);
    gl.clear();
    glgui_button_arrow_draw(*g, *b);
    EXPECT_EQ(gl.draws[0].texture, name_of(c.texture));
    EXPECT_EQ(gl.draws[0].vertices[0].r, c.red);
  }
}

// Ten units on the tip's side are kept free, so the text is centred in 90 of the 100: from x 10
// with a left tip, from 0 with a right one.
TEST_F(ButtonArrow, LabelKeepsClearOfTheTip) {
  const FontTable& f = assets::ascii_14_fnt;
  for (bool left : {true, false}) {
    SCOPED_TRACE(left);
    TablePtr b = glgui_button_arrow_string(*g, 0, 0, 100, 40, left, "Next", f, false);
    gl.clear();
    glgui_button_arrow_draw(*g, *b);
    // A copy is needed, since the reference text is drawn into the same recorder after a clear.
    const auto got = gl.draws;
    gl.clear();
    glgui_draw_text_center(left ? 10 : 0, 0, 90, 40, "Next", f, core::White);
    ASSERT_EQ(got.size(), gl.draws.size() + 1);
    for (std::size_t i = 0; i < gl.draws.size(); ++i)
      EXPECT_BOX(bounds(got[i + 1]), bounds(gl.draws[i]).x1, bounds(gl.draws[i]).y1,
                 bounds(gl.draws[i]).x2, bounds(gl.draws[i]).y2);
  }
}

TEST_F(ButtonArrow, ReleaseInsideCallsBackAndRecordsTheSegment) {
  TablePtr b = glgui_button_arrow(*g, 0, 0, 100, 40, false, pic, recorder());
  glgui_button_arrow_input(*g, *b, EVENT_BUTTON1DOWN, 50, 20);
  EXPECT_EQ(b->get(prop::armed), Value(true));
  // A release outside disarms here, unlike the plain box, which stays armed.
  EXPECT_FALSE(glgui_button_arrow_input(*g, *b, EVENT_BUTTON1UP, 150, 20));
  EXPECT_EQ(b->get(prop::armed), Value(false));
  EXPECT_TRUE(events.empty());
  glgui_button_arrow_input(*g, *b, EVENT_BUTTON1DOWN, 50, 20);
  EXPECT_TRUE(glgui_button_arrow_input(*g, *b, EVENT_BUTTON1UP, 60, 20));
  EXPECT_EQ(events, (std::vector<std::string>{"4 60 20"}));
  EXPECT_EQ(b->get(prop::value), Value(false));  // a single picture records no segment

  TablePtr s = glgui_button_arrow_string(*g, 0, 0, 90, 40, true, {"a", "b", "c"},
                                         assets::ascii_14_fnt, false);
  // x 45 in three segments of 30 is segment 1. The list put in beforehand is overwritten by the
  // plain number 1, whereas an ordinary toggle button adds to or removes from a list.
  glgui_widget_set(*g, *s, prop::value, Value::list({0}));
  glgui_button_arrow_input(*g, *s, EVENT_BUTTON1DOWN, 45, 20);
  glgui_button_arrow_input(*g, *s, EVENT_BUTTON1UP, 45, 20);
  EXPECT_EQ(s->get(prop::value), Value(1));  // replaces, never a list
}

}  // namespace

/*
 * Draws value labels into recorded draws and compares boxes, textures and alpha with a layout
 * worked out from the anchor point. A label is built on the table g, gets its text through the
 * label property and is then drawn by a direct call. The horizontal form ends its text left of the
 * anchor and starts its icon right of it; the vertical form puts the text above the icon.
 */
#include "gui/widgets/valuelabel.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "basic_test_common.h"
#include "gui/startup.h"
#include "gui/widgets/label.h"

namespace {

using namespace gui;
using gui_testing::bounds;
using gui_testing::GuiTest;

class ValueLabel : public gui_testing::BasicWidgetTest {
 protected:
  const FontTable& fnt = assets::ascii_14_fnt;
  TablePtr g = make_glgui();
  // Gives the first recorded draw with this texture, or null if there is none; the pointer goes
  // stale when gl.draws is cleared or grows.
  const glcore::RecordedDraw* draw_of(glcore::TextureIndex t) {
    for (const auto& d : gl.draws)
      if (d.texture == name_of(t)) return &d;
    return nullptr;
  }
  const ImageDescriptor& icon = glgui_battery_img;  // any built-in picture
};

TEST_F(ValueLabel, IconIsFadedUntilThereIsAValue) {
  TablePtr v = glgui_valuelabel(*g, 100, 50, icon, fnt, core::White);
  glgui_valuelabel_draw(*g, *v);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(gl.draws[0].vertices[0].a, 127);
  EXPECT_BOX(bounds(gl.draws[0]), 102, 50, 102 + icon.width, 50 + icon.height);

  gl.clear();
  glgui_widget_set(*g, *v, prop::label(), "12");
  glgui_valuelabel_draw(*g, *v);
  const auto* pic = draw_of(icon.texture);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->vertices[0].a, 255);
  // With fewer than two draws the unsigned size() - 2 below would wrap round. The draw before the
  // last is taken as the last glyph, so the icon has to be drawn after the text.
  ASSERT_GT(gl.draws.size(), 1u);
  // The text ends 2 units left of the anchor.
  EXPECT_LE(bounds(gl.draws[gl.draws.size() - 2]).x2, 98 + 1e-6);
  EXPECT_GT(bounds(gl.draws[gl.draws.size() - 2]).x2, 90);
}

TEST_F(ValueLabel, BackgroundEndsAtTheAnchor) {
  TablePtr v = glgui_valuelabel(*g, 100, 50, std::nullopt, fnt, core::White, core::Red);
  glgui_widget_set(*g, *v, prop::label(), "abc");
  glgui_valuelabel_draw(*g, *v);
  const auto* box = draw_of(textures::glgui_box);
  ASSERT_NE(box, nullptr);
  // The text ends at 98 and starts at 98 - sw; 2 more units of margin on the left put the box edge
  // at 96 - sw.
  double sw = double(glgui_stringwidth("abc", fnt));
  // Without an icon the row is the height of the font's first glyph picture.
  EXPECT_BOX(bounds(*box), 100 - 4 - sw, 50, 100, 50 + fnt.front().image.height);
  EXPECT_EQ(draw_of(icon.texture), nullptr);
}

TEST_F(ValueLabel, VerticalStacksTextOverIcon) {
  TablePtr v = glgui_verticalvaluelabel(*g, 300, 100, icon, fnt, core::White);
  glgui_verticalvaluelabel_draw(*g, *v);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_BOX(bounds(gl.draws[0]), 300 - icon.width, 100 - icon.height, 300, 100);
  EXPECT_EQ(gl.draws[0].vertices[0].a, 127);
  gl.clear();
  glgui_widget_set(*g, *v, prop::label(), "7");
  glgui_verticalvaluelabel_draw(*g, *v);
  ASSERT_EQ(gl.draws.size(), 2u);
  EXPECT_GE(bounds(gl.draws[0]).y1, 100 - 1e-6);  // the text stands on the anchor
  EXPECT_LE(bounds(gl.draws[0]).x2, 300 + 1e-6);
}

TEST_F(ValueLabel, TapsPassThrough) {
  recording_widget(*g, "below");
  glgui_valuelabel(*g, 100, 50, icon, fnt, core::White);
  glgui_verticalvaluelabel(*g, 100, 50, icon, fnt, core::White);
  // The point is 3 units inside the first label's icon, which starts at x = 102, so a label that
  // took taps would keep the event from the recording widget.
  EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 105, 55), std::optional<bool>(true));
  EXPECT_EQ(events.size(), 1u);
}

}  // namespace

/*
 * Stores a font, a picture and a colour as widget properties and reads them back through typed
 * getters, which must yield a fallback when the property is absent or of another kind.
 */
#include "gui/values.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using namespace gui;

TEST(WidgetValues, FontsPicturesAndColoursReadBackTyped) {
  TablePtr w = Table::make();
  const glcore::ImageDescriptor img{16, 8, 3, 0.0, 1.0, 0.5, 0.25};
  w->put(prop::font, font_value(assets::ascii_12_fnt));
  w->put(prop::image, image_value(img));
  w->put(prop::color, color_value(core::Orange));
  // The address is compared, so the very same font table must come back, not a copy.
  EXPECT_EQ(widget_font(*w, prop::font), &assets::ascii_12_fnt);
  ASSERT_TRUE(widget_image(*w, prop::image));
  EXPECT_EQ(widget_image(*w, prop::image)->v2, 0.25);
  EXPECT_EQ(widget_color(*w, prop::color, core::White), core::Orange);
  // Absent or of another kind: the fallback.
  EXPECT_EQ(widget_font(*w, prop::image), nullptr);
  EXPECT_FALSE(widget_image(*w, prop::font));
  EXPECT_EQ(widget_color(*w, prop::bgcolor, core::White), core::White);
  // A colour name is just a string here and is not parsed, so the fallback white is returned.
  w->put(prop::bgcolor, "red");
  EXPECT_EQ(widget_color(*w, prop::bgcolor, core::White), core::White);
}

}  // namespace

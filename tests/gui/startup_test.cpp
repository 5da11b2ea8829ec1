/*
 * Checks what start-up leaves behind: the order and content of the toolkit textures, the image
 * descriptors that point into them, and the initial values of the global state. The texture tests
 * walk glgui_builtin_images, whose row order fixes the indices, and compare it with the texture
 * store. Descriptor numbers are then compared with literals and, separately, with where the pixels
 * really are, so a wrong table and a wrong picture show up in different tests.
 */
#include "gui/startup.h"

#include <gtest/gtest.h>

#include "core/compress.h"
#include "fixture.h"

namespace {

using namespace gui;
using gui_testing::GuiTest;

class Startup : public GuiTest {};

TEST_F(Startup, ToolkitTexturesFollowTheFontAtlasesInOrder) {
  // The toolkit takes its indices right after the last font atlas, so adding or removing an
  // earlier texture shifts them all. The literal 397 catches such a shift even when the relation
  // to deva.raw still holds.
  const TextureIndex first = glgui_button_raw;
  EXPECT_EQ(first, assets::deva.raw + 1);
  EXPECT_EQ(first, 397);
  const auto& images = glgui_builtin_images();
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(images[i].name);
    // Row i must own index first + i; reordering the table without reordering the registration
    // breaks this.
    EXPECT_EQ(*images[i].raw, first + static_cast<int>(i));
    EXPECT_EQ(glcore::glCoreTextureWidth(*images[i].raw), images[i].texture_width);
    EXPECT_EQ(glcore::glCoreTextureHeight(*images[i].raw), images[i].texture_height);
    // The size equals width times height, which means one byte per texel.
    EXPECT_EQ(glcore::glCoreTextureData(*images[i].raw)->size(),
              static_cast<std::size_t>(images[i].texture_width * images[i].texture_height));
  }
  EXPECT_EQ(textures::glgui_box, first + 20);
  EXPECT_EQ(textures::glgui_arrow, first + 22);
  // The small textures at first + 20 to first + 22 come last, so the counter stands one past them,
  // at 397 + 23 = 420.
  EXPECT_EQ(glcore::glCore_tidx, first + 23);
  for (TextureIndex t : {first + 20, first + 21, first + 22}) {
    auto data = glcore::glCoreTextureData(t);
    // Must stop the test here, since the next line reads through data.
    ASSERT_TRUE(data);
    EXPECT_EQ(std::vector<std::uint8_t>(data->begin(), data->end()),
              std::vector<std::uint8_t>(16, 255));
  }
}

TEST_F(Startup, DescriptorsKeepTheirExactCoordinates) {
  // The expected descriptors carry 0 as texture because indices are assigned at start-up; the real
  // index is compared through the separate texture field. Coordinates follow from picture size
  // over texture size: the 198 x 40 button in 256 x 64 texels gives u2 = 198 / 256 = 0.7734375 and
  // v2 = 1 - 40 / 64 = 0.375. The l, r and m variants share that texture and differ in their u
  // range alone.
  struct Case {
    const ImageDescriptor& img;
    TextureIndex texture;
    ImageDescriptor expected;
  } cases[] = {
      {glgui_button_img, glgui_button_raw, {198, 40, 0, 0.0, 1.0, 0.7734375, 0.375}},
      {glgui_keypad_delete_img, glgui_keypad_delete_raw, {31, 23, 0, 0.0, 1.0, 0.96875, 0.28125}},
      {glgui_keypad_return_img, glgui_keypad_return_raw, {30, 21, 0, 0.0, 1.0, 0.9375, 0.34375}},
      {glgui_keypad_shift_img, glgui_keypad_shift_raw, {21, 27, 0, 0.0, 1.0, 0.65625, 0.15625}},
      {glgui_keypad_shift_on_img,
       glgui_keypad_shift_on_raw,
       {21, 27, 0, 0.0, 1.0, 0.65625, 0.15625}},
      {glgui_keypad_shift_lock_img,
       glgui_keypad_shift_lock_raw,
       {21, 51, 0, 0.0, 1.0, 0.65625, 0.203125}},
      {glgui_keypad_toggle_img, glgui_keypad_toggle_raw, {31, 21, 0, 0.0, 1.0, 0.96875, 0.34375}},
      {glgui_keypad_toggleChar_img,
       glgui_keypad_toggleChar_raw,
       {31, 21, 0, 0.0, 0.0, 0.96875, 0.65625}},
      {glgui_modal_img, glgui_modal_raw, {217, 128, 0, 0.0, 1.0, 0.84765625, 0}},
      {glgui_rounded_box_img, glgui_rounded_box_raw, {32, 32, 0, 0.0, 1.0, 1.0, 0}},
      {glgui_rounded_corner_img, glgui_rounded_corner_raw, {8, 8, 0, 0.0, 0.0, 1.0, 1.0}},
      {glgui_menubar_img, glgui_menubar_raw, {3, 45, 0, 0.0, 1.0, 0.75, 0.296875}},
      {glgui_battery_img, glgui_battery_raw, {39, 18, 0, 0.0, 1.0, 0.609375, 0.4375}},
      {glgui_screenindicator_empty_img,
       glgui_screenindicator_empty_raw,
       {15, 15, 0, 0.0, 1.0, 0.9375, 0.0625}},
      {glgui_screenindicator_selected_img,
       glgui_screenindicator_selected_raw,
       {15, 15, 0, 0.0, 1.0, 0.9375, 0.0625}},
      {glgui_button_arrow_img, glgui_button_arrow_raw, {64, 32, 0, 0.0, 0.0, 1.0, 1.0}},
      {glgui_numberwheel_img,
       glgui_numberwheel_raw,
       {178, 47, 0, 0.0, 0.0, 178.0 / 255.0, 0.734375}},
      {glgui_dropdownbox_downarrow_img,
       glgui_dropdownbox_downarrow_raw,
       {16, 16, 0, 0.0, 1.0, 1.0, 0}},
      {glgui_button_l_img, glgui_button_raw, {198, 40, 0, 0.0, 1.0, 0.3734375, 0.375}},
      {glgui_button_r_img, glgui_button_raw, {198, 40, 0, 0.3, 1.0, 0.7734375, 0.375}},
      {glgui_button_m_img, glgui_button_raw, {198, 40, 0, 0.2, 1.0, 0.5734375, 0.375}},
      {glgui_menubar_trim_img, glgui_menubar_raw, {3, 45, 0, 0.2, 1.0, 0.55, 0.296875}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    EXPECT_EQ(c.img.width, c.expected.width);
    EXPECT_EQ(c.img.height, c.expected.height);
    EXPECT_EQ(c.img.texture, c.texture);
    // Exact comparison works for these doubles because the expected literals have to produce the
    // very same values; a tolerance would hide small edits to the coordinates.
    EXPECT_EQ(c.img.u1, c.expected.u1);
    EXPECT_EQ(c.img.v1, c.expected.v1);
    EXPECT_EQ(c.img.u2, c.expected.u2);
    EXPECT_EQ(c.img.v2, c.expected.v2);
  }
  // This picture is divided by 255, not 256, so the value is pinned once more as a decimal
  // literal.
  EXPECT_EQ(glgui_numberwheel_img.u2, 0.6980392156862745);
  int without = 0;
  for (const auto& row : glgui_builtin_images())
    if (!row.img) {
      // Rows without a descriptor are limited to two known names, so a forgotten descriptor on a
      // new row fails here.
      ++without;
      EXPECT_TRUE(row.name == "glgui_sperm" || row.name == "glgui_verticalnumberwheel");
    }
  EXPECT_EQ(without, 2);
}

TEST_F(Startup, PicturesSitWhereTheirCoordinatesPointAndTheCompressedOneUnpacks) {
  // Opaque pixels only inside the picture's rows and columns.
  for (const auto& row : glgui_builtin_images()) {
    if (!row.img) continue;
    SCOPED_TRACE(row.name);
    const auto data = *glcore::glCoreTextureData(*row.raw);
    const int tw = row.texture_width, th = row.texture_height;
    const int iw = static_cast<int>(row.img->width), ih = static_cast<int>(row.img->height);
    // A v1 of 1.0 means that the picture fills the last rows of the texture, otherwise the first
    // ones. For the button, 40 rows of 64 leave y >= 24 as the allowed range.
    const bool last = row.img->v1 == 1.0;
    int ink = 0;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        const bool in = x < iw && (last ? y >= th - ih : y < ih);
        // Zero texels are fine anywhere, inside the picture too; it is ink outside that counts as
        // an error.
        if (data[static_cast<std::size_t>(y * tw + x)] == 0) continue;
        ++ink;
        EXPECT_TRUE(in) << x << "," << y;
      }
    // Without this, a blank texture would pass the loop above.
    EXPECT_GT(ink, 0);
  }
  // Guards the read of element 0 on the next line.
  ASSERT_FALSE(glgui_keypad_toggleChar_z.empty());
  EXPECT_EQ(glgui_keypad_toggleChar_z[0], 1);  // a FastLZ block
  // 1024 bytes are 32 x 32 texels, the size that 31 / 32 and 21 / 32 in its descriptor imply.
  EXPECT_EQ(core::u8vector_decompress(glgui_keypad_toggleChar_z)->size(), 1024u);
}

TEST_F(Startup, StateAfterStartUp) {
  EXPECT_TRUE(glgui_active);
  EXPECT_EQ(glgui_rotate, 0);
  EXPECT_FALSE(glgui_modalstate);
  EXPECT_FALSE(glgui_propagate);
  // Two bytes giving one code shows that UTF-8 decoding is on from the start.
  EXPECT_EQ(glgui_string_to_glyphs("\xC3\xA9"), (Codes{233}));
  EXPECT_EQ(lockpane_focuscolor, core::color_rgb(63, 63, 63));
}

}  // namespace

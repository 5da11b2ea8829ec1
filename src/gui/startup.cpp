/*
 * Uploads the built-in widget pictures as textures, fills the image descriptors that widgets draw
 * from, and sets the toolkit's module state. One loop walks three tables in step by index: the
 * picture rows, their coordinates and the generated pixels, so a row's position ties its data
 * together. Each row points at the globals it fills, which makes the table the only link between a
 * picture and its variables. Textures come first, because descriptors hold a copy of the texture
 * index; the module state follows, and the keypad and lock pane start-ups run last, with both in
 * place.
 */
#include "gui/startup.h"

#include <span>

#include "core/assert.h"
#include "core/color_mix.h"
#include "core/compress.h"
#include "glcore/texture.h"
#include "gui/builtin_pixels.h"
#include "gui/render.h"
#include "gui/text.h"
#include "gui/widgets/keypad.h"
#include "gui/widgets/lockpane.h"

namespace gui {

// Each index stays -1 until make_textures writes it through the raw pointer of its row in kImages.
TextureIndex glgui_button_raw = -1;
TextureIndex glgui_keypad_delete_raw = -1;
TextureIndex glgui_keypad_return_raw = -1;
TextureIndex glgui_keypad_shift_raw = -1;
TextureIndex glgui_keypad_shift_on_raw = -1;
TextureIndex glgui_keypad_shift_lock_raw = -1;
TextureIndex glgui_keypad_toggle_raw = -1;
TextureIndex glgui_keypad_toggleChar_raw = -1;
TextureIndex glgui_modal_raw = -1;
TextureIndex glgui_rounded_box_raw = -1;
TextureIndex glgui_rounded_corner_raw = -1;
TextureIndex glgui_sperm_raw = -1;
TextureIndex glgui_menubar_raw = -1;
TextureIndex glgui_battery_raw = -1;
TextureIndex glgui_screenindicator_empty_raw = -1;
TextureIndex glgui_screenindicator_selected_raw = -1;
TextureIndex glgui_button_arrow_raw = -1;
TextureIndex glgui_numberwheel_raw = -1;
TextureIndex glgui_verticalnumberwheel_raw = -1;
TextureIndex glgui_dropdownbox_downarrow_raw = -1;

// Each descriptor carries its own copy of a texture index, so it is usable only after
// make_textures has created that texture. The last four have no table row and are filled by hand
// after the loop.
ImageDescriptor glgui_button_img;
ImageDescriptor glgui_keypad_delete_img;
ImageDescriptor glgui_keypad_return_img;
ImageDescriptor glgui_keypad_shift_img;
ImageDescriptor glgui_keypad_shift_on_img;
ImageDescriptor glgui_keypad_shift_lock_img;
ImageDescriptor glgui_keypad_toggle_img;
ImageDescriptor glgui_keypad_toggleChar_img;
ImageDescriptor glgui_modal_img;
ImageDescriptor glgui_rounded_box_img;
ImageDescriptor glgui_rounded_corner_img;
ImageDescriptor glgui_menubar_img;
ImageDescriptor glgui_battery_img;
ImageDescriptor glgui_screenindicator_empty_img;
ImageDescriptor glgui_screenindicator_selected_img;
ImageDescriptor glgui_button_arrow_img;
ImageDescriptor glgui_numberwheel_img;
ImageDescriptor glgui_dropdownbox_downarrow_img;
ImageDescriptor glgui_button_l_img;
ImageDescriptor glgui_button_r_img;
ImageDescriptor glgui_button_m_img;
ImageDescriptor glgui_menubar_trim_img;

// Keeps the packed bytes as they came from the generated table; the unpacked pixels live only
// during the upload.
std::vector<std::uint8_t> glgui_keypad_toggleChar_z;
core::PackedColor lockpane_focuscolor = 0;

namespace textures {
TextureIndex glgui_box = -1;
TextureIndex glgui_arrow = -1;
}  // namespace textures

namespace {

// Picture size and texture coordinates of each descriptor, as the widget set expects them
// (u1 on the left edge, v1 on the bottom edge; v1 = 1.0 puts the picture in the last rows).
struct Coordinates {
  // The size is in picture pixels, the coordinates are fractions of the texture. The first row is
  // 198 x 40 in a 256 x 64 texture: u2 = 198 / 256 = 0.7734375, and v runs from 1.0 down to 1 - 40
  // / 64 = 0.375.
  double w, h, u1, v1, u2, v2;
};

// Row i belongs to row i of kImages. No check covers this pairing, so a picture added, removed or
// moved there needs the same change here.
constexpr std::array<Coordinates, 20> kCoordinates = {{
    {198, 40, 0.0, 1.0, 0.7734375, 0.375},
    {31, 23, 0.0, 1.0, 0.96875, 0.28125},
    {30, 21, 0.0, 1.0, 0.9375, 0.34375},
    {21, 27, 0.0, 1.0, 0.65625, 0.15625},
    {21, 27, 0.0, 1.0, 0.65625, 0.15625},
    {21, 51, 0.0, 1.0, 0.65625, 0.203125},
    {31, 21, 0.0, 1.0, 0.96875, 0.34375},
    {31, 21, 0.0, 0.0, 0.96875, 0.65625},
    {217, 128, 0.0, 1.0, 0.84765625, 0},
    {32, 32, 0.0, 1.0, 1.0, 0},
    {8, 8, 0.0, 0.0, 1.0, 1.0},
    {0, 0, 0, 0, 0, 0},  // glgui_sperm: texture only
    {3, 45, 0.0, 1.0, 0.75, 0.296875},
    {39, 18, 0.0, 1.0, 0.609375, 0.4375},
    {15, 15, 0.0, 1.0, 0.9375, 0.0625},
    {15, 15, 0.0, 1.0, 0.9375, 0.0625},
    {64, 32, 0.0, 0.0, 1.0, 1.0},
    {178, 47, 0.0, 0.0, 0.6980392156862745, 0.734375},
    {0, 0, 0, 0, 0, 0},  // glgui_verticalnumberwheel: texture only
    {16, 16, 0.0, 1.0, 1.0, 0},
}};

// The row order is also the order in which the textures are created, and it must match
// generated::builtin_pixels. The sizes are those of the texture, which can be larger than the
// picture inside it. A null descriptor pointer marks a texture without an image.
const std::array<BuiltinImage, 20> kImages = {{
    {"glgui_button", 256, 64, &glgui_button_raw, &glgui_button_img},
    {"glgui_keypad_delete", 32, 32, &glgui_keypad_delete_raw, &glgui_keypad_delete_img},
    {"glgui_keypad_return", 32, 32, &glgui_keypad_return_raw, &glgui_keypad_return_img},
    {"glgui_keypad_shift", 32, 32, &glgui_keypad_shift_raw, &glgui_keypad_shift_img},
    {"glgui_keypad_shift_on", 32, 32, &glgui_keypad_shift_on_raw, &glgui_keypad_shift_on_img},
    {"glgui_keypad_shift_lock", 32, 64, &glgui_keypad_shift_lock_raw, &glgui_keypad_shift_lock_img},
    {"glgui_keypad_toggle", 32, 32, &glgui_keypad_toggle_raw, &glgui_keypad_toggle_img},
    {"glgui_keypad_toggleChar", 32, 32, &glgui_keypad_toggleChar_raw, &glgui_keypad_toggleChar_img},
    {"glgui_modal", 256, 128, &glgui_modal_raw, &glgui_modal_img},
    {"glgui_rounded_box", 32, 32, &glgui_rounded_box_raw, &glgui_rounded_box_img},
    {"glgui_rounded_corner", 8, 8, &glgui_rounded_corner_raw, &glgui_rounded_corner_img},
    {"glgui_sperm", 16, 16, &glgui_sperm_raw, nullptr},
    {"glgui_menubar", 4, 64, &glgui_menubar_raw, &glgui_menubar_img},
    {"glgui_battery", 64, 32, &glgui_battery_raw, &glgui_battery_img},
    {"glgui_screenindicator_empty", 16, 16, &glgui_screenindicator_empty_raw,
     &glgui_screenindicator_empty_img},
    {"glgui_screenindicator_selected", 16, 16, &glgui_screenindicator_selected_raw,
     &glgui_screenindicator_selected_img},
    {"glgui_button_arrow", 64, 32, &glgui_button_arrow_raw, &glgui_button_arrow_img},
    {"glgui_numberwheel", 256, 64, &glgui_numberwheel_raw, &glgui_numberwheel_img},
    {"glgui_verticalnumberwheel", 64, 256, &glgui_verticalnumberwheel_raw, nullptr},
    {"glgui_dropdownbox_downarrow", 16, 16, &glgui_dropdownbox_downarrow_raw,
     &glgui_dropdownbox_downarrow_img},
}};

// Sixteen bytes for 4 x 4 texels is one byte per texel, each at full value.
TextureIndex white_texture() {
  const std::array<std::uint8_t, 16> block{255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255};
  return glcore::glCoreTextureCreate(4, 4, block);
}

// Creates a texture for each table row, then the white ones, then the descriptors that cover part
// of a picture. Every call creates new textures and overwrites the indices.
void make_textures() {
  for (std::size_t i = 0; i < kImages.size(); ++i) {
    const BuiltinImage& row = kImages[i];
    const generated::BuiltinPixels& px = generated::builtin_pixels[i];
    // Pixels are matched by index alone, so without this check a reordered table would load one
    // picture's bytes under another's name and size.
    MG_ASSERT(row.name == px.name,
              "regenerate the built-in pictures: they must follow the start-up table");
    std::span<const std::uint8_t> block(px.data, px.size);
    // Declared outside the branch because block may end up viewing it, and it has to live until
    // the texture is created below.
    std::vector<std::uint8_t> unpacked;
    if (px.compressed) {
      // Any compressed row would land in this one vector, so a second such row would replace the
      // first one's bytes.
      glgui_keypad_toggleChar_z.assign(block.begin(), block.end());
      unpacked = core::u8vector_decompress(glgui_keypad_toggleChar_z)
                     .value_or(std::vector<std::uint8_t>{});
      block = unpacked;
    }
    *row.raw = glcore::glCoreTextureCreate(row.texture_width, row.texture_height, block);
    // The row's texture index has just been stored, so the descriptor picks up the real value and
    // not -1.
    if (row.img) {
      const Coordinates& c = kCoordinates[i];
      *row.img = {c.w, c.h, *row.raw, c.u1, c.v1, c.u2, c.v2};
    }
  }
  textures::glgui_box = white_texture();
  // The button and menu bar parts share their pictures' textures.
  glgui_button_l_img = {198, 40, glgui_button_raw, 0.0, 1.0, 0.3734375, 0.375};
  // The parts overlap: the left one runs to u = 0.3734375 while this one already starts at 0.3 and
  // ends at the picture's right edge. Width and height stay those of the whole button, not of the
  // slice.
  glgui_button_r_img = {198, 40, glgui_button_raw, 0.3, 1.0, 0.7734375, 0.375};
  glgui_button_m_img = {198, 40, glgui_button_raw, 0.2, 1.0, 0.5734375, 0.375};
  // On a texture 4 texels wide, 0.2 to 0.55 is about texel 0.8 to 2.2, which lies inside the
  // 3-pixel picture and clear of both its side edges.
  glgui_menubar_trim_img = {3, 45, glgui_menubar_raw, 0.2, 1.0, 0.55, 0.296875};
  // Made twice, as the widget set always has: the first stays registered, unused.
  textures::glgui_arrow = white_texture();
  textures::glgui_arrow = white_texture();
}

}  // namespace

// The rows point at the live globals, so an index read through them is -1 before start-up and the
// real one afterwards.
const std::array<BuiltinImage, 20>& glgui_builtin_images() {
  return kImages;
}

void glgui_startup() {
  make_textures();
  glgui_state_init();
  keypad_startup();
  lockpane_startup();
}

// Creates no textures, so it can be repeated to reset the state without registering the pictures
// again.
void glgui_state_init() {
  glgui_string_to_glyphs = nullptr;
  glgui_glyphs_to_string = nullptr;
  // Fills both converters just cleared; text cannot be measured or drawn while they are empty.
  glgui_utf8_set(true);
  glgui_propagate = false;
  glgui_active = true;
  glgui_modalstate = false;
  glgui_rotate = 0;
  lockpane_focuscolor = core::color_shade(core::White, 0.25);
}

}  // namespace gui

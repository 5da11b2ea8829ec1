#pragma once
// The toolkit's start-up: registers the 20 built-in widget pictures and the plain white
// textures right after the font atlases, in a fixed order, and gives the toolkit's module
// state and constants their values.  Main thread only; glgui_startup runs once, after
// assets_init (a second call would register the textures again).  Every built-in block is
// known good.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/events.h"
#include "glcore/texture.h"

namespace gui {

using glcore::ImageDescriptor;
using glcore::TextureIndex;

// Alignment and direction constants.
inline constexpr int GUI_ALIGNLEFT = 1;
inline constexpr int GUI_ALIGNRIGHT = 2;
inline constexpr int GUI_ALIGNCENTER = 3;
inline constexpr int GUI_ALIGNTOP = 4;
inline constexpr int GUI_ALIGNBOTTOM = 5;
inline constexpr int GUI_LEFTTORIGHT = 6;
inline constexpr int GUI_RIGHTTOLEFT = 7;

// Default colours for applications; the toolkit never reads them.
inline constexpr std::array<double, 4> GUI_CLEAR = {0.0, 0.0, 0.0, 0.0};
inline constexpr core::PackedColor GUI_FG = core::White;
inline constexpr core::PackedColor GUI_FGSELECT = core::Orange;
inline constexpr core::PackedColor GUI_BG = core::DarkSlateGray;
inline constexpr core::PackedColor GUI_BGSELECT = core::DimGray;

// Date orders of the date inputs.
inline constexpr int GUI_YEAR_MONTH_DAY = 1;
inline constexpr int GUI_DAY_MONTH_YEAR = 2;
inline constexpr int GUI_MONTH_DAY_YEAR = 3;

// Plain constants of the widget set.
inline constexpr char delchar = static_cast<char>(core::EVENT_KEYBACKSPACE);
inline constexpr char retchar = static_cast<char>(core::EVENT_KEYENTER);
inline constexpr double glgui_slider_vw = 54;
inline constexpr double glgui_verticalnumberwheel_waittime = 0.6;
inline constexpr double glgui_verticalnumberwheel_incrementtime = 0.15;
inline constexpr double glgui_verticalnumberwheel_height = 140;
inline constexpr double glgui_verticalnumberwheel_ttop = 0.4509803921568627;
inline constexpr double glgui_horizontalnumberwheel_waittime = 0.6;
inline constexpr double glgui_horizontalnumberwheel_incrementtime = 0.15;
// White shaded by 0.25 (set by glgui_startup).
extern core::PackedColor lockpane_focuscolor;

// The built-in pictures: texture (.raw) and, for 18 of them, descriptor (.img).
extern TextureIndex glgui_button_raw;
extern TextureIndex glgui_keypad_delete_raw;
extern TextureIndex glgui_keypad_return_raw;
extern TextureIndex glgui_keypad_shift_raw;
extern TextureIndex glgui_keypad_shift_on_raw;
extern TextureIndex glgui_keypad_shift_lock_raw;
extern TextureIndex glgui_keypad_toggle_raw;
extern TextureIndex glgui_keypad_toggleChar_raw;
extern TextureIndex glgui_modal_raw;
extern TextureIndex glgui_rounded_box_raw;
extern TextureIndex glgui_rounded_corner_raw;
extern TextureIndex glgui_sperm_raw;
extern TextureIndex glgui_menubar_raw;
extern TextureIndex glgui_battery_raw;
extern TextureIndex glgui_screenindicator_empty_raw;
extern TextureIndex glgui_screenindicator_selected_raw;
extern TextureIndex glgui_button_arrow_raw;
extern TextureIndex glgui_numberwheel_raw;
extern TextureIndex glgui_verticalnumberwheel_raw;
extern TextureIndex glgui_dropdownbox_downarrow_raw;

extern ImageDescriptor glgui_button_img;
extern ImageDescriptor glgui_keypad_delete_img;
extern ImageDescriptor glgui_keypad_return_img;
extern ImageDescriptor glgui_keypad_shift_img;
extern ImageDescriptor glgui_keypad_shift_on_img;
extern ImageDescriptor glgui_keypad_shift_lock_img;
extern ImageDescriptor glgui_keypad_toggle_img;
extern ImageDescriptor glgui_keypad_toggleChar_img;
extern ImageDescriptor glgui_modal_img;
extern ImageDescriptor glgui_rounded_box_img;
extern ImageDescriptor glgui_rounded_corner_img;
extern ImageDescriptor glgui_menubar_img;
extern ImageDescriptor glgui_battery_img;
extern ImageDescriptor glgui_screenindicator_empty_img;
extern ImageDescriptor glgui_screenindicator_selected_img;
extern ImageDescriptor glgui_button_arrow_img;
extern ImageDescriptor glgui_numberwheel_img;
extern ImageDescriptor glgui_dropdownbox_downarrow_img;
// Parts of the button and menu bar pictures.
extern ImageDescriptor glgui_button_l_img;
extern ImageDescriptor glgui_button_r_img;
extern ImageDescriptor glgui_button_m_img;
extern ImageDescriptor glgui_menubar_trim_img;

// The one compressed block (CompressedBytes), decompressed at start-up.
extern std::vector<std::uint8_t> glgui_keypad_toggleChar_z;

// The 4 x 4 white alpha textures (kept apart from the widget constructors of the same name).
namespace textures {
extern TextureIndex glgui_box;
extern TextureIndex glgui_arrow;
}  // namespace textures

// One row of the built-in table, in start-up order.
struct BuiltinImage {
  std::string_view name;
  int texture_width, texture_height;
  TextureIndex* raw;
  ImageDescriptor* img;  // null for texture-only pictures
};
const std::array<BuiltinImage, 20>& glgui_builtin_images();

void glgui_startup();
// The module state alone, as start-up leaves it: UTF-8 text, active, rotation 0, modal and
// propagate off.
void glgui_state_init();

}  // namespace gui

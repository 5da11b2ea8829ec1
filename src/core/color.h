#pragma once
// Packed colours (one 32-bit value, red in the lowest byte, alpha in the highest), the 144
// named colours, the colour ramps and flutter colours.  Everything but the flutter table is a
// pure function, usable from any thread; the flutter table is main-thread only.  Components
// out of range are clamped, never reported.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace core {

// red | green << 8 | blue << 16 | alpha << 24.  Opaque white is 0xFFFFFFFF.
using PackedColor = uint32_t;

// One component truncated toward zero and clamped to 0..255 (NaN counts as 0).
constexpr uint32_t color_component(double x) {
  if (!(x > 0)) return 0;
  if (x >= 255) return 255;
  return static_cast<uint32_t>(x);
}

constexpr PackedColor color_rgba(double red, double green, double blue, double alpha) {
  return color_component(alpha) << 24 | color_component(blue) << 16 | color_component(green) << 8 |
         color_component(red);
}
constexpr PackedColor color_rgb(double red, double green, double blue) {
  return color_rgba(red, green, blue, 255);
}
// Fractions, 1.0 = full; each is multiplied by 255.0 and truncated (0.5 gives 127).
constexpr PackedColor color_rgbf(double red, double green, double blue) {
  return color_rgb(red * 255.0, green * 255.0, blue * 255.0);
}
constexpr PackedColor color_rgbaf(double red, double green, double blue, double alpha) {
  return color_rgba(red * 255.0, green * 255.0, blue * 255.0, alpha * 255.0);
}

// Plain shifts and masks; they read any integer, packed colour or not.
constexpr int color_red(int64_t v) {
  return static_cast<int>(v & 255);
}
constexpr int color_green(int64_t v) {
  return static_cast<int>((v >> 8) & 255);
}
constexpr int color_blue(int64_t v) {
  return static_cast<int>((v >> 16) & 255);
}
constexpr int color_alpha(int64_t v) {
  return static_cast<int>((v >> 24) & 255);
}

// Reverses the byte order of the low 32 bits: a 0xRRGGBBAA literal becomes a PackedColor and
// back again.  Bits above bit 31 are ignored.
constexpr PackedColor color_shuffle(int64_t x) {
  // Each byte is 0 to 255, exact as a double.
  return color_rgba(static_cast<double>((x >> 24) & 255), static_cast<double>((x >> 16) & 255),
                    static_cast<double>((x >> 8) & 255), static_cast<double>(x & 255));
}

// The named colours: the X11 colour-name values (Gray is 190, 190, 190), all opaque.
inline constexpr PackedColor AliceBlue = color_shuffle(0xF0F8FFFF);
inline constexpr PackedColor AntiqueWhite = color_shuffle(0xFAEBD7FF);
inline constexpr PackedColor Aquamarine = color_shuffle(0x7FFFD4FF);
inline constexpr PackedColor Azure = color_shuffle(0xF0FFFFFF);
inline constexpr PackedColor Beige = color_shuffle(0xF5F5DCFF);
inline constexpr PackedColor Bisque = color_shuffle(0xFFE4C4FF);
inline constexpr PackedColor Black = color_shuffle(0x000000FF);
inline constexpr PackedColor BlanchedAlmond = color_shuffle(0xFFEBCDFF);
inline constexpr PackedColor Blue = color_shuffle(0x0000FFFF);
inline constexpr PackedColor BlueViolet = color_shuffle(0x8A2BE2FF);
inline constexpr PackedColor Brown = color_shuffle(0xA52A2AFF);
inline constexpr PackedColor Burlywood = color_shuffle(0xDEB887FF);
inline constexpr PackedColor CadetBlue = color_shuffle(0x5F9EA0FF);
inline constexpr PackedColor Chartreuse = color_shuffle(0x7FFF00FF);
inline constexpr PackedColor Chocolate = color_shuffle(0xD2691EFF);
inline constexpr PackedColor Coral = color_shuffle(0xFF7F50FF);
inline constexpr PackedColor CornflowerBlue = color_shuffle(0x6495EDFF);
inline constexpr PackedColor Cornsilk = color_shuffle(0xFFF8DCFF);
inline constexpr PackedColor Cyan = color_shuffle(0x00FFFFFF);
inline constexpr PackedColor DarkBlue = color_shuffle(0x00008BFF);
inline constexpr PackedColor DarkCyan = color_shuffle(0x008B8BFF);
inline constexpr PackedColor DarkGoldenrod = color_shuffle(0xB8860BFF);
inline constexpr PackedColor DarkGray = color_shuffle(0xA9A9A9FF);
inline constexpr PackedColor DarkGreen = color_shuffle(0x006400FF);
inline constexpr PackedColor DarkGrey = color_shuffle(0xA9A9A9FF);
inline constexpr PackedColor DarkKhaki = color_shuffle(0xBDB76BFF);
inline constexpr PackedColor DarkMagenta = color_shuffle(0x8B008BFF);
inline constexpr PackedColor DarkOliveGreen = color_shuffle(0x556B2FFF);
inline constexpr PackedColor DarkOrange = color_shuffle(0xFF8C00FF);
inline constexpr PackedColor DarkOrchid = color_shuffle(0x9932CCFF);
inline constexpr PackedColor DarkRed = color_shuffle(0x8B0000FF);
inline constexpr PackedColor DarkSalmon = color_shuffle(0xE9967AFF);
inline constexpr PackedColor DarkSeaGreen = color_shuffle(0x8FBC8FFF);
inline constexpr PackedColor DarkSlateBlue = color_shuffle(0x483D8BFF);
inline constexpr PackedColor DarkSlateGray = color_shuffle(0x2F4F4FFF);
inline constexpr PackedColor DarkSlateGrey = color_shuffle(0x2F4F4FFF);
inline constexpr PackedColor DarkTurquoise = color_shuffle(0x00CED1FF);
inline constexpr PackedColor DarkViolet = color_shuffle(0x9400D3FF);
inline constexpr PackedColor DeepPink = color_shuffle(0xFF1493FF);
inline constexpr PackedColor DeepSkyBlue = color_shuffle(0x00BFFFFF);
inline constexpr PackedColor DimGray = color_shuffle(0x696969FF);
inline constexpr PackedColor DimGrey = color_shuffle(0x696969FF);
inline constexpr PackedColor DodgerBlue = color_shuffle(0x1E90FFFF);
inline constexpr PackedColor Firebrick = color_shuffle(0xB22222FF);
inline constexpr PackedColor FloralWhite = color_shuffle(0xFFFAF0FF);
inline constexpr PackedColor ForestGreen = color_shuffle(0x228B22FF);
inline constexpr PackedColor Gainsboro = color_shuffle(0xDCDCDCFF);
inline constexpr PackedColor GhostWhite = color_shuffle(0xF8F8FFFF);
inline constexpr PackedColor Gold = color_shuffle(0xFFD700FF);
inline constexpr PackedColor Goldenrod = color_shuffle(0xDAA520FF);
inline constexpr PackedColor Gray = color_shuffle(0xBEBEBEFF);
inline constexpr PackedColor Green = color_shuffle(0x00FF00FF);
inline constexpr PackedColor GreenYellow = color_shuffle(0xADFF2FFF);
inline constexpr PackedColor Grey = color_shuffle(0xBEBEBEFF);
inline constexpr PackedColor Honeydew = color_shuffle(0xF0FFF0FF);
inline constexpr PackedColor HotPink = color_shuffle(0xFF69B4FF);
inline constexpr PackedColor IndianRed = color_shuffle(0xCD5C5CFF);
inline constexpr PackedColor Indigo = color_shuffle(0x4B0082FF);
inline constexpr PackedColor Ivory = color_shuffle(0xFFFFF0FF);
inline constexpr PackedColor Khaki = color_shuffle(0xF0E68CFF);
inline constexpr PackedColor Lavender = color_shuffle(0xE6E6FAFF);
inline constexpr PackedColor LavenderBlush = color_shuffle(0xFFF0F5FF);
inline constexpr PackedColor LawnGreen = color_shuffle(0x7CFC00FF);
inline constexpr PackedColor LemonChiffon = color_shuffle(0xFFFACDFF);
inline constexpr PackedColor LightBlue = color_shuffle(0xADD8E6FF);
inline constexpr PackedColor LightCoral = color_shuffle(0xF08080FF);
inline constexpr PackedColor LightCyan = color_shuffle(0xE0FFFFFF);
inline constexpr PackedColor LightGoldenrod = color_shuffle(0xEEDD82FF);
inline constexpr PackedColor LightGoldenrodYellow = color_shuffle(0xFAFAD2FF);
inline constexpr PackedColor LightGray = color_shuffle(0xD3D3D3FF);
inline constexpr PackedColor LightGreen = color_shuffle(0x90EE90FF);
inline constexpr PackedColor LightGrey = color_shuffle(0xD3D3D3FF);
inline constexpr PackedColor LightPink = color_shuffle(0xFFB6C1FF);
inline constexpr PackedColor LightSalmon = color_shuffle(0xFFA07AFF);
inline constexpr PackedColor LightSeaGreen = color_shuffle(0x20B2AAFF);
inline constexpr PackedColor LightSkyBlue = color_shuffle(0x87CEFAFF);
inline constexpr PackedColor LightSlateBlue = color_shuffle(0x8470FFFF);
inline constexpr PackedColor LightSlateGray = color_shuffle(0x778899FF);
inline constexpr PackedColor LightSlateGrey = color_shuffle(0x778899FF);
inline constexpr PackedColor LightSteelBlue = color_shuffle(0xB0C4DEFF);
inline constexpr PackedColor LightYellow = color_shuffle(0xFFFFE0FF);
inline constexpr PackedColor LimeGreen = color_shuffle(0x32CD32FF);
inline constexpr PackedColor Linen = color_shuffle(0xFAF0E6FF);
inline constexpr PackedColor Magenta = color_shuffle(0xFF00FFFF);
inline constexpr PackedColor Maroon = color_shuffle(0xB03060FF);
inline constexpr PackedColor MediumAquamarine = color_shuffle(0x66CDAAFF);
inline constexpr PackedColor MediumBlue = color_shuffle(0x0000CDFF);
inline constexpr PackedColor MediumOrchid = color_shuffle(0xBA55D3FF);
inline constexpr PackedColor MediumPurple = color_shuffle(0x9370DBFF);
inline constexpr PackedColor MediumSeaGreen = color_shuffle(0x3CB371FF);
inline constexpr PackedColor MediumSlateBlue = color_shuffle(0x7B68EEFF);
inline constexpr PackedColor MediumSpringGreen = color_shuffle(0x00FA9AFF);
inline constexpr PackedColor MediumTurquoise = color_shuffle(0x48D1CCFF);
inline constexpr PackedColor MediumVioletRed = color_shuffle(0xC71585FF);
inline constexpr PackedColor MidnightBlue = color_shuffle(0x191970FF);
inline constexpr PackedColor MintCream = color_shuffle(0xF5FFFAFF);
inline constexpr PackedColor MistyRose = color_shuffle(0xFFE4E1FF);
inline constexpr PackedColor Moccasin = color_shuffle(0xFFE4B5FF);
inline constexpr PackedColor NavajoWhite = color_shuffle(0xFFDEADFF);
inline constexpr PackedColor Navy = color_shuffle(0x000080FF);
inline constexpr PackedColor NavyBlue = color_shuffle(0x000080FF);
inline constexpr PackedColor OldLace = color_shuffle(0xFDF5E6FF);
inline constexpr PackedColor OliveDrab = color_shuffle(0x6B8E23FF);
inline constexpr PackedColor Orange = color_shuffle(0xFFA500FF);
inline constexpr PackedColor OrangeRed = color_shuffle(0xFF4500FF);
inline constexpr PackedColor Orchid = color_shuffle(0xDA70D6FF);
inline constexpr PackedColor PaleGoldenrod = color_shuffle(0xEEE8AAFF);
inline constexpr PackedColor PaleGreen = color_shuffle(0x98FB98FF);
inline constexpr PackedColor PaleTurquoise = color_shuffle(0xAFEEEEFF);
inline constexpr PackedColor PaleVioletRed = color_shuffle(0xDB7093FF);
inline constexpr PackedColor PapayaWhip = color_shuffle(0xFFEFD5FF);
inline constexpr PackedColor PeachPuff = color_shuffle(0xFFDAB9FF);
inline constexpr PackedColor Peru = color_shuffle(0xCD853FFF);
inline constexpr PackedColor Pink = color_shuffle(0xFFC0CBFF);
inline constexpr PackedColor Plum = color_shuffle(0xDDA0DDFF);
inline constexpr PackedColor PowderBlue = color_shuffle(0xB0E0E6FF);
inline constexpr PackedColor Purple = color_shuffle(0xA020F0FF);
inline constexpr PackedColor Red = color_shuffle(0xFF0000FF);
inline constexpr PackedColor RosyBrown = color_shuffle(0xBC8F8FFF);
inline constexpr PackedColor RoyalBlue = color_shuffle(0x4169E1FF);
inline constexpr PackedColor SaddleBrown = color_shuffle(0x8B4513FF);
inline constexpr PackedColor Salmon = color_shuffle(0xFA8072FF);
inline constexpr PackedColor SandyBrown = color_shuffle(0xF4A460FF);
inline constexpr PackedColor SeaGreen = color_shuffle(0x2E8B57FF);
inline constexpr PackedColor Seashell = color_shuffle(0xFFF5EEFF);
inline constexpr PackedColor Sienna = color_shuffle(0xA0522DFF);
inline constexpr PackedColor SkyBlue = color_shuffle(0x87CEEBFF);
inline constexpr PackedColor SlateBlue = color_shuffle(0x6A5ACDFF);
inline constexpr PackedColor SlateGray = color_shuffle(0x708090FF);
inline constexpr PackedColor SlateGrey = color_shuffle(0x708090FF);
inline constexpr PackedColor Snow = color_shuffle(0xFFFAFAFF);
inline constexpr PackedColor SpringGreen = color_shuffle(0x00FF7FFF);
inline constexpr PackedColor SteelBlue = color_shuffle(0x4682B4FF);
inline constexpr PackedColor Tan = color_shuffle(0xD2B48CFF);
inline constexpr PackedColor Thistle = color_shuffle(0xD8BFD8FF);
inline constexpr PackedColor Tomato = color_shuffle(0xFF6347FF);
inline constexpr PackedColor Turquoise = color_shuffle(0x40E0D0FF);
inline constexpr PackedColor Violet = color_shuffle(0xEE82EEFF);
inline constexpr PackedColor VioletRed = color_shuffle(0xD02090FF);
inline constexpr PackedColor Wheat = color_shuffle(0xF5DEB3FF);
inline constexpr PackedColor White = color_shuffle(0xFFFFFFFF);
inline constexpr PackedColor WhiteSmoke = color_shuffle(0xF5F5F5FF);
inline constexpr PackedColor Yellow = color_shuffle(0xFFFF00FF);
inline constexpr PackedColor YellowGreen = color_shuffle(0x9ACD32FF);
struct NamedColor {
  std::string_view name;
  PackedColor color;
};
// All 144 in alphabetical order (letter case ignored).
std::span<const NamedColor> named_colors();
// Looks a colour up by name, ignoring letter case and spaces ("sky blue" finds SkyBlue).
std::optional<PackedColor> color_by_name(std::string_view name);

// Selectors of color_gradient.
inline constexpr int GRADIENT_GRAY = 0;
inline constexpr int GRADIENT_GREY = 0;
inline constexpr int GRADIENT_THERMAL = 1;
inline constexpr int GRADIENT_RAINBOW = 2;
inline constexpr int GRADIENT_COPPER = 3;

// The opaque colour at position value (0..1 meaningful, not clamped) of ramp type; no colour
// for a type other than 0..3 (compared numerically, so 1.0 selects the same ramp as 1).
std::optional<PackedColor> color_gradient(double type, double value);
// One channel of the rainbow ramp, 0.0..1.0, for v meaningful from -1 to 1.
double color_rainbow(double v);

// Flutter colours swing between two colours over time.  make_colorflutter stores the pair
// under a key made from the two colours (the same pair always gives the same key, and a second
// call replaces the transition time); colorflutter answers the colour now.  An unknown key
// throws std::out_of_range; a transition time of zero throws DivideByZero.
uint64_t make_colorflutter(PackedColor color1, PackedColor color2, double transistiontime);
PackedColor colorflutter(uint64_t key);

// The clock of colorflutter, in seconds since 1970 with fraction.  An empty function restores
// the core's wall clock (current_time_seconds, which set_wall_clock fixes).  Main thread only.
void colorflutter_set_clock(std::function<double()> seconds);

}  // namespace core

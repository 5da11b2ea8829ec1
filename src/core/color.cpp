/*
 * Answers colour questions from a constant name table, from arithmetic ramps and from a table of
 * colour pairs that swing over time. Names are matched by a linear scan; ramps compute channel
 * fractions and leave clamping and packing to color_rgbf. A pair must be stored with
 * make_colorflutter before colorflutter accepts its key, and the colour is then worked out from
 * the clock reading of that moment, so nothing has to tick between calls. The pair table and the
 * clock are the mutable state here, shared without a lock.
 */
#include "core/color.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "core/color_mix.h"
#include "core/rational.h"
#include "core/seconds.h"

namespace core {
namespace {

// Keep this alphabetical: named_colors hands the array out as it stands and color.h promises that
// order. Gray and Grey spellings are separate entries with equal values.
constexpr NamedColor kNamedColors[] = {
    {"AliceBlue", AliceBlue},
    {"AntiqueWhite", AntiqueWhite},
    {"Aquamarine", Aquamarine},
    {"Azure", Azure},
    {"Beige", Beige},
    {"Bisque", Bisque},
    {"Black", Black},
    {"BlanchedAlmond", BlanchedAlmond},
    {"Blue", Blue},
    {"BlueViolet", BlueViolet},
    {"Brown", Brown},
    {"Burlywood", Burlywood},
    {"CadetBlue", CadetBlue},
    {"Chartreuse", Chartreuse},
    {"Chocolate", Chocolate},
    {"Coral", Coral},
    {"CornflowerBlue", CornflowerBlue},
    {"Cornsilk", Cornsilk},
    {"Cyan", Cyan},
    {"DarkBlue", DarkBlue},
    {"DarkCyan", DarkCyan},
    {"DarkGoldenrod", DarkGoldenrod},
    {"DarkGray", DarkGray},
    {"DarkGreen", DarkGreen},
    {"DarkGrey", DarkGrey},
    {"DarkKhaki", DarkKhaki},
    {"DarkMagenta", DarkMagenta},
    {"DarkOliveGreen", DarkOliveGreen},
    {"DarkOrange", DarkOrange},
    {"DarkOrchid", DarkOrchid},
    {"DarkRed", DarkRed},
    {"DarkSalmon", DarkSalmon},
    {"DarkSeaGreen", DarkSeaGreen},
    {"DarkSlateBlue", DarkSlateBlue},
    {"DarkSlateGray", DarkSlateGray},
    {"DarkSlateGrey", DarkSlateGrey},
    {"DarkTurquoise", DarkTurquoise},
    {"DarkViolet", DarkViolet},
    {"DeepPink", DeepPink},
    {"DeepSkyBlue", DeepSkyBlue},
    {"DimGray", DimGray},
    {"DimGrey", DimGrey},
    {"DodgerBlue", DodgerBlue},
    {"Firebrick", Firebrick},
    {"FloralWhite", FloralWhite},
    {"ForestGreen", ForestGreen},
    {"Gainsboro", Gainsboro},
    {"GhostWhite", GhostWhite},
    {"Gold", Gold},
    {"Goldenrod", Goldenrod},
    {"Gray", Gray},
    {"Green", Green},
    {"GreenYellow", GreenYellow},
    {"Grey", Grey},
    {"Honeydew", Honeydew},
    {"HotPink", HotPink},
    {"IndianRed", IndianRed},
    {"Indigo", Indigo},
    {"Ivory", Ivory},
    {"Khaki", Khaki},
    {"Lavender", Lavender},
    {"LavenderBlush", LavenderBlush},
    {"LawnGreen", LawnGreen},
    {"LemonChiffon", LemonChiffon},
    {"LightBlue", LightBlue},
    {"LightCoral", LightCoral},
    {"LightCyan", LightCyan},
    {"LightGoldenrod", LightGoldenrod},
    {"LightGoldenrodYellow", LightGoldenrodYellow},
    {"LightGray", LightGray},
    {"LightGreen", LightGreen},
    {"LightGrey", LightGrey},
    {"LightPink", LightPink},
    {"LightSalmon", LightSalmon},
    {"LightSeaGreen", LightSeaGreen},
    {"LightSkyBlue", LightSkyBlue},
    {"LightSlateBlue", LightSlateBlue},
    {"LightSlateGray", LightSlateGray},
    {"LightSlateGrey", LightSlateGrey},
    {"LightSteelBlue", LightSteelBlue},
    {"LightYellow", LightYellow},
    {"LimeGreen", LimeGreen},
    {"Linen", Linen},
    {"Magenta", Magenta},
    {"Maroon", Maroon},
    {"MediumAquamarine", MediumAquamarine},
    {"MediumBlue", MediumBlue},
    {"MediumOrchid", MediumOrchid},
    {"MediumPurple", MediumPurple},
    {"MediumSeaGreen", MediumSeaGreen},
    {"MediumSlateBlue", MediumSlateBlue},
    {"MediumSpringGreen", MediumSpringGreen},
    {"MediumTurquoise", MediumTurquoise},
    {"MediumVioletRed", MediumVioletRed},
    {"MidnightBlue", MidnightBlue},
    {"MintCream", MintCream},
    {"MistyRose", MistyRose},
    {"Moccasin", Moccasin},
    {"NavajoWhite", NavajoWhite},
    {"Navy", Navy},
    {"NavyBlue", NavyBlue},
    {"OldLace", OldLace},
    {"OliveDrab", OliveDrab},
    {"Orange", Orange},
    {"OrangeRed", OrangeRed},
    {"Orchid", Orchid},
    {"PaleGoldenrod", PaleGoldenrod},
    {"PaleGreen", PaleGreen},
    {"PaleTurquoise", PaleTurquoise},
    {"PaleVioletRed", PaleVioletRed},
    {"PapayaWhip", PapayaWhip},
    {"PeachPuff", PeachPuff},
    {"Peru", Peru},
    {"Pink", Pink},
    {"Plum", Plum},
    {"PowderBlue", PowderBlue},
    {"Purple", Purple},
    {"Red", Red},
    {"RosyBrown", RosyBrown},
    {"RoyalBlue", RoyalBlue},
    {"SaddleBrown", SaddleBrown},
    {"Salmon", Salmon},
    {"SandyBrown", SandyBrown},
    {"SeaGreen", SeaGreen},
    {"Seashell", Seashell},
    {"Sienna", Sienna},
    {"SkyBlue", SkyBlue},
    {"SlateBlue", SlateBlue},
    {"SlateGray", SlateGray},
    {"SlateGrey", SlateGrey},
    {"Snow", Snow},
    {"SpringGreen", SpringGreen},
    {"SteelBlue", SteelBlue},
    {"Tan", Tan},
    {"Thistle", Thistle},
    {"Tomato", Tomato},
    {"Turquoise", Turquoise},
    {"Violet", Violet},
    {"VioletRed", VioletRed},
    {"Wheat", Wheat},
    {"White", White},
    {"WhiteSmoke", WhiteSmoke},
    {"Yellow", Yellow},
    {"YellowGreen", YellowGreen},
};
static_assert(std::size(kNamedColors) == 144);

// Folds ASCII letters only, so matching does not depend on the locale and other bytes pass
// unchanged.
char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal when the names match with letter case and spaces ignored.
bool same_name(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && a[i] == ' ') ++i;
    while (j < b.size() && b[j] == ' ') ++j;
    // Spaces were skipped just before this test, so trailing ones do not count: "SkyBlue" and "sky
    // blue " reach their ends together and match, while "Sky" runs out before "SkyBlue" and fails.
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (fold(a[i]) != fold(b[j])) return false;
    ++i, ++j;
  }
}

struct FlutterEntry {
  PackedColor color1;
  PackedColor color2;
  // Clock seconds for one swing between the colours; a full cycle takes twice as long.
  double transistiontime;
};

std::unordered_map<uint64_t, FlutterEntry>& fluttercolors() {
  static std::unordered_map<uint64_t, FlutterEntry> table;
  return table;
}

// The core's wall clock, so a clock set with set_wall_clock reaches the flutters too.
double wall_clock_seconds() {
  return current_time_seconds();
}

// Returned by reference so that colorflutter_set_clock can replace it in place. It must not hold
// an empty function, because colorflutter calls it unchecked.
std::function<double()>& flutter_clock() {
  static std::function<double()> clock = wall_clock_seconds;
  return clock;
}

}  // namespace

std::span<const NamedColor> named_colors() {
  return kNamedColors;
}

std::optional<PackedColor> color_by_name(std::string_view name) {
  // An empty or all-space name matches nothing, since every table name has letters.
  for (const NamedColor& c : kNamedColors)
    if (same_name(c.name, name)) return c.color;
  return std::nullopt;
}

// Maps v from -1..1 to w in 0..1. The channel is full in the outer sixths, zero in the middle
// third and linear between: v = 0.5 gives w = 0.75 and (0.75 - 2/3) * 6 = 0.5. The tests must run
// from the highest threshold down, as each relies on the previous one for its upper bound.
double color_rainbow(double v) {
  double w = (v + 1.0) / 2.0;
  if (w > 5.0 / 6.0) return 1.0;
  if (w > 2.0 / 3.0) return (w - 2.0 / 3.0) * 6.0;
  if (w > 1.0 / 3.0) return 0.0;
  if (w > 1.0 / 6.0) return (1.0 / 3.0 - w) * 6.0;
  return 1.0;
}

std::optional<PackedColor> color_gradient(double type, double value) {
  if (type == GRADIENT_GRAY) return color_rgbf(value, value, value);
  if (type == GRADIENT_THERMAL)
    return color_rgbf(3.0 * (value + 0.03), 3.0 * (value - 0.33333), 3.0 * (value - 0.66666));
  if (type == GRADIENT_RAINBOW) {
    // Green and blue read the same curve as red, shifted by 4/3 and 2/3 and wrapped back into
    // -1..1. At value 0.5, v is 0, vb is 2/3 and vg wraps from 4/3 to -2/3, giving cyan; values 0
    // and 1 both give red.
    double v = (2.0 * (1.0 - value)) - 1.0;
    double vb = v + 2.0 / 3.0;
    double vg = v + 4.0 / 3.0;
    if (vb > 1.0) vb -= 2.0;
    if (vg > 1.0) vg -= 2.0;
    return color_rgbf(color_rainbow(v), color_rainbow(vg), color_rainbow(vb));
  }
  if (type == GRADIENT_COPPER) {
    // Red rises to 1.0 at value 0.8, where the second term takes over and holds it there.
    double r = (value < 0.8 ? value * 1.25 : 0.0) + (value >= 0.8 ? 1.0 : 0.0);
    return color_rgbf(r, (value * 4.0) / 5.0, value * 0.5);
  }
  return std::nullopt;
}

// The order of the colours matters: swapping them gives another key and a separate entry, unless
// both are equal.
uint64_t make_colorflutter(PackedColor color1, PackedColor color2, double transistiontime) {
  // The pair itself is the key: equal pairs meet, different pairs never share an entry.
  uint64_t key = static_cast<uint64_t>(color1) | static_cast<uint64_t>(color2) << 32;
  fluttercolors()[key] = FlutterEntry{color1, color2, transistiontime};
  return key;
}

PackedColor colorflutter(uint64_t key) {
  auto it = fluttercolors().find(key);
  if (it == fluttercolors().end()) throw std::out_of_range("colorflutter: unknown key");
  const FlutterEntry& e = it->second;
  if (e.transistiontime == 0) throw DivideByZero();
  double t = flutter_clock()();
  // One cycle is two transition times, and floor keeps the fraction in 0..1 even for negative x.
  // With a transition time of 2, t = 0 gives w = 1 (color2), t = 2 gives w = 0 (color1) and t = 3
  // gives x = 0.75 and w = 0.5.
  double x = t / (2 * e.transistiontime);
  double w = std::fabs(2.0 * (x - std::floor(x)) - 1);
  return color_mix(e.color1, e.color2, w);
}

void colorflutter_set_clock(std::function<double()> seconds) {
  flutter_clock() = seconds ? std::move(seconds) : std::function<double()>(wall_clock_seconds);
}

}  // namespace core

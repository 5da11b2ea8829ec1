#pragma once
// Text drawn glyph by glyph from the compiled-in bitmap fonts: the glyph metrics, the text to
// code conversion (UTF-8 or one code per byte), drawing at a baseline, measuring, cutting to
// a width and labels aligned in a box.  Main thread only (drawing calls the GL core).  Nothing
// is checked: a code missing from the font draws nothing and measures zero.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/assets.h"
#include "core/color.h"

namespace gui {

using assets::FontTable;
using assets::GlyphEntry;
using core::PackedColor;
using glcore::ImageDescriptor;
using Codes = std::vector<int>;

// The conversion every text operation goes through; set by glgui_utf8_set.
extern std::function<Codes(std::string_view)> glgui_string_to_glyphs;
extern std::function<std::string(const Codes&)> glgui_glyphs_to_string;
// True: UTF-8 text (a multi-byte sequence is one code).  False: each byte is its own code,
// and a code goes back as its low byte.
void glgui_utf8_set(bool utf8);

inline double glgui_image_w(const ImageDescriptor& img) {
  return img.width;
}
inline double glgui_image_h(const ImageDescriptor& img) {
  return img.height;
}
// The glyph's picture, or null for one without (a box with a zero side: drawing that would
// stretch the whole atlas).
const ImageDescriptor* glgui_glyph_image(const GlyphEntry& g);
// Short entries (code, image): offset 0, advance = picture width, top = picture height.
double glgui_glyph_offsetx(const GlyphEntry& g);
double glgui_glyph_offsety(const GlyphEntry& g);
double glgui_glyph_advancex(const GlyphEntry& g);

// The font's entry for code (first match), or null.
const GlyphEntry* glgui_glyph(const FontTable& font, int code);

// Draws text with its baseline at y and the pen starting at x, in color (made current).
void glgui_renderstring(double x, double y, std::string_view text, const FontTable& font,
                        PackedColor color);
// The picture height of the code-0 entry, else of the first entry.
double glgui_fontheight(const FontTable& font);
// {above, below}: the highest glyph top (>= 0) and lowest glyph bottom (<= 0) about the
// baseline.
std::array<double, 2> glgui_stringheight(std::string_view text, const FontTable& font);
// Sum of the advances, rounded up.
std::int64_t glgui_stringwidth(std::string_view text, const FontTable& font);
std::vector<double> glgui_stringwidth_lst(std::string_view text, const FontTable& font);
// The longest leading run of codes whose advances sum to at most w.
Codes glgui_stringcliplist(double w, const Codes& codes, const FontTable& font);
std::string glgui_stringclipright(double w, std::string_view text, const FontTable& font);
std::string glgui_stringclipleft(double w, std::string_view text, const FontTable& font);

// label in the box (x, y, w, h), centred vertically, cut to w when wider (no ellipsis).
void glgui_draw_text_left(double x, double y, double w, double h, std::string_view label,
                          const FontTable& font, PackedColor color);
void glgui_draw_text_right(double x, double y, double w, double h, std::string_view label,
                           const FontTable& font, PackedColor color);
// A label wider than the box keeps its end, or its beginning when clipright.
void glgui_draw_text_center(double x, double y, double w, double h, std::string_view label,
                            const FontTable& font, PackedColor color, bool clipright = false);

}  // namespace gui

/*
 * Measures, cuts and draws text by turning it into codes, looking each code up in the font and
 * adding up the advances. The conversion goes through a replaceable pair of functions, which must
 * be set before any other text call. Labels take one path: measure, cut if too wide, place the pen
 * and the baseline, then hand over to glgui_renderstring.
 */
#include "gui/text.h"

#include <algorithm>
#include <cmath>

#include "core/utf8string.h"
#include "glcore/glcore.h"

namespace gui {

// Calling either one while empty throws std::bad_function_call. They have to be changed together,
// since cutting converts to codes with one and back with the other.
std::function<Codes(std::string_view)> glgui_string_to_glyphs;
std::function<std::string(const Codes&)> glgui_glyphs_to_string;

namespace {

Codes utf8_codes(std::string_view text) {
  const std::vector<std::uint32_t> cps = core::utf8string_to_unicode(text);
  return Codes(cps.begin(), cps.end());
}

std::string utf8_text(const Codes& codes) {
  return core::unicode_to_utf8string(codes);
}

Codes byte_codes(std::string_view text) {
  Codes out;
  out.reserve(text.size());
  // The cast keeps codes in 0 to 255: where char is signed, byte 0xE9 would otherwise become -23
  // instead of 233 and miss its glyph.
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

std::string byte_text(const Codes& codes) {
  std::string out;
  out.reserve(codes.size());
  for (int c : codes) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

// A missing glyph counts as zero to agree with glgui_renderstring, which does not move the pen for
// it.
double advance_of(const FontTable& font, int code) {
  const GlyphEntry* g = glgui_glyph(font, code);
  return g ? glgui_glyph_advancex(*g) : 0.0;
}

double sum_advances(const Codes& codes, const FontTable& font) {
  double sum = 0.0;
  for (int c : codes) sum += advance_of(font, c);
  return sum;
}

enum class Align { Left, Right, Center };

// Places the label horizontally by align and vertically by the extent of its glyphs. With x = 10,
// w = 100 and a text 30 wide, the pen starts at 10 (left), 80 (right) or 45 (centred).
void draw_text(double x, double y, double w, double h, std::string_view label,
               const FontTable& font, PackedColor color, Align align, bool clipright) {
  std::string text(label);
  // The bar gives every label the same vertical reference.  Left and centred labels are
  // measured before they are cut, right-aligned ones after.
  std::array<double, 2> extent = glgui_stringheight(text + "|", font);
  // This width is rounded up while cutting uses exact sums, so a text of 50.2 in a box of 50.5
  // enters the cut branch (51 > 50.5) but loses nothing.
  double strw = static_cast<double>(glgui_stringwidth(text, font));
  double drawx = x;
  if (align == Align::Left) {
    if (strw > w) text = glgui_stringclipright(w, text, font);
  } else if (align == Align::Right) {
    if (strw > w) {
      text = glgui_stringclipleft(w, text, font);
      // The cut text is usually narrower than w, so it is measured again to make its end meet the
      // right edge of the box.
      strw = static_cast<double>(glgui_stringwidth(text, font));
      extent = glgui_stringheight(text + "|", font);
    }
    drawx = x + w - strw;
  } else {
    // A cut label starts at x and is not centred in the space left over.
    if (strw > w)
      text = clipright ? glgui_stringclipright(w, text, font) : glgui_stringclipleft(w, text, font);
    else
      drawx = x + (w - strw) / 2.0;
  }
  const auto [above, below] = extent;
  // Without a box height the text's own height is used, and the baseline then works out as y -
  // below, putting the lowest glyph bottom at y.
  const double hh = h > 0 ? h : above - below;
  // With h = 40, above = 15 and below = -5 the baseline is y + 20 - 5 = y + 15, so the glyphs span
  // y + 10 to y + 30.
  const double centery = y + hh / 2.0 - (above + below) / 2.0;
  glgui_renderstring(drawx, centery, text, font, color);
}

}  // namespace

void glgui_utf8_set(bool utf8) {
  if (utf8) {
    glgui_string_to_glyphs = utf8_codes;
    glgui_glyphs_to_string = utf8_text;
  } else {
    glgui_string_to_glyphs = byte_codes;
    glgui_glyphs_to_string = byte_text;
  }
}

// The result points into g and is valid only as long as that entry is.
const ImageDescriptor* glgui_glyph_image(const GlyphEntry& g) {
  return g.image.width > 0 && g.image.height > 0 ? &g.image : nullptr;
}
double glgui_glyph_offsetx(const GlyphEntry& g) {
  return g.offsetx();
}
double glgui_glyph_offsety(const GlyphEntry& g) {
  return g.offsety();
}
double glgui_glyph_advancex(const GlyphEntry& g) {
  return g.advancex();
}

const GlyphEntry* glgui_glyph(const FontTable& font, int code) {
  return assets::font_glyph(font, code);
}

void glgui_renderstring(double x, double y, std::string_view text, const FontTable& font,
                        PackedColor color) {
  glcore::glCoreColor(color);
  double x0 = x;
  for (int code : glgui_string_to_glyphs(text)) {
    const GlyphEntry* g = glgui_glyph(font, code);
    if (!g) continue;  // neither drawn nor advanced
    const ImageDescriptor* img = glgui_glyph_image(*g);
    // A space is never drawn, even if the font has a picture for it, but it still moves the pen
    // below.
    if (img && code != 32) {
      const double gh = img->height;
      // The vertical offset is the glyph's top above the baseline, so the height is subtracted to
      // get the bottom: y = 100, offset 12 and height 15 give 97, a descent of 3.
      glcore::glCoreTextureDraw(x0 + glgui_glyph_offsetx(*g), y + glgui_glyph_offsety(*g) - gh,
                                img->width, gh, img->texture, img->u1, img->v1, img->u2, img->v2,
                                0.0);
    }
    x0 += glgui_glyph_advancex(*g);
  }
}

double glgui_fontheight(const FontTable& font) {
  if (font.empty()) return 0.0;
  const GlyphEntry* g = glgui_glyph(font, 0);
  // Only the height is tested, so a code-0 entry with zero width still sets the font height.
  if (g && g->image.height > 0) return g->image.height;
  return font.front().image.height;
}

std::array<double, 2> glgui_stringheight(std::string_view text, const FontTable& font) {
  // Starting both at zero keeps the baseline inside the range and gives {0, 0} for empty text.
  double above = 0.0, below = 0.0;
  for (int code : glgui_string_to_glyphs(text)) {
    const GlyphEntry* g = glgui_glyph(font, code);
    const ImageDescriptor* img = g ? glgui_glyph_image(*g) : nullptr;
    const double gh = img ? img->height : 0.0;
    const double goy = g ? glgui_glyph_offsety(*g) : 0.0;
    above = std::max(above, goy);
    below = std::min(below, goy - gh);
  }
  return {above, below};
}

std::int64_t glgui_stringwidth(std::string_view text, const FontTable& font) {
  return static_cast<std::int64_t>(std::ceil(sum_advances(glgui_string_to_glyphs(text), font)));
}

std::vector<double> glgui_stringwidth_lst(std::string_view text, const FontTable& font) {
  std::vector<double> out;
  // A missing glyph adds a 0, so entry i always belongs to code i.
  for (int code : glgui_string_to_glyphs(text)) out.push_back(advance_of(font, code));
  return out;
}

Codes glgui_stringcliplist(double w, const Codes& codes, const FontTable& font) {
  Codes rs;
  double x = 0.0;
  // x also grows by a refused code, which takes it past w and ends the loop, so no later narrow
  // glyph slips in. With w = 20 and advances of 8, two codes stay and the third brings x to 24. A
  // negative w keeps nothing.
  for (std::size_t i = 0; i < codes.size() && !(x > w); ++i) {
    const double ax = advance_of(font, codes[i]);
    if (x + ax <= w) rs.push_back(codes[i]);
    x += ax;
  }
  return rs;
}

std::string glgui_stringclipright(double w, std::string_view text, const FontTable& font) {
  return glgui_glyphs_to_string(glgui_stringcliplist(w, glgui_string_to_glyphs(text), font));
}

std::string glgui_stringclipleft(double w, std::string_view text, const FontTable& font) {
  Codes codes = glgui_string_to_glyphs(text);
  // Reversing lets the leading-run cut drop the beginning of the text. Codes are reversed, not
  // bytes, so multi-byte characters survive.
  std::reverse(codes.begin(), codes.end());
  Codes cut = glgui_stringcliplist(w, codes, font);
  std::reverse(cut.begin(), cut.end());
  return glgui_glyphs_to_string(cut);
}

void glgui_draw_text_left(double x, double y, double w, double h, std::string_view label,
                          const FontTable& font, PackedColor color) {
  // The last argument has no effect here; only centred labels read it.
  draw_text(x, y, w, h, label, font, color, Align::Left, false);
}

void glgui_draw_text_right(double x, double y, double w, double h, std::string_view label,
                           const FontTable& font, PackedColor color) {
  draw_text(x, y, w, h, label, font, color, Align::Right, false);
}

void glgui_draw_text_center(double x, double y, double w, double h, std::string_view label,
                            const FontTable& font, PackedColor color, bool clipright) {
  draw_text(x, y, w, h, label, font, color, Align::Center, clipright);
}

}  // namespace gui

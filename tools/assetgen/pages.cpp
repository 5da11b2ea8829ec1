/*
 * Draws a page layout, a text of one command per line, onto an RGBA canvas and returns it. The
 * layout is read from one stream, and once the size line has been checked every other command goes
 * to a single painter, which keeps font, colours and shadow between commands, so a setting affects
 * only what follows it. A text command reads on from that same stream up to its end line. Text
 * widths and pen positions are in 1/64 pixel and are rounded to whole pixels only when drawn.
 * Errors travel as exceptions and gain the layout's line number on the way out.
 */
#include "pages.h"

#include FT_OUTLINE_H

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "procedural.h"

namespace assetgen {

namespace {

// A rendered glyph copied out of FreeType's slot, which the next load overwrites. The advance is
// in 1/64 pixel; cover holds w * h coverage bytes, top row first, without row padding.
struct Glyph {
  int w = 0, h = 0, left = 0, top = 0;
  long advance64 = 0;
  std::vector<std::uint8_t> cover;
};

// The accent flag sits on the letter, not the word, so the colour can change inside a word without
// creating a place to break the line.
struct Letter {
  char32_t code;
  bool accent;
};
using Word = std::vector<Letter>;

// The lead byte gives the sequence length; a stray continuation byte or a sequence cut off by the
// end of the string throws. For E2 80 A2, n is 3 and v goes 2, 0x80, 0x2022.
std::u32string utf8_decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) throw std::runtime_error("text is not UTF-8");
    char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(v);
    i += n;
  }
  return out;
}

// Keeps references to the canvas and the services, so both must outlive it.
class Painter {
 public:
  Painter(Canvas& c, const std::string& name, const PageServices& s) : c_(c), name_(name), s_(s) {
    colour_ = colour(*s.palette, "ink");
    accent_ = colour(*s.palette, "ink-red");
  }

  // Expects at least one word in a. The stream and line counter are references because a text
  // block consumes further lines, and the caller must carry on after them.
  void command(const std::vector<std::string>& a, std::istream& in, int& line_no) {
    const std::string& op = a[0];
    auto num = [&](std::size_t i) {
      if (i >= a.size()) throw std::runtime_error(op + " needs more arguments");
      return std::stoi(a[i]);
    };
    auto col = [&](std::size_t i) {
      if (i >= a.size()) throw std::runtime_error(op + " needs a colour");
      return colour(*s_.palette, a[i]);
    };
    if (op == "clear") {
      Rgba k = col(1);
      // Assigns instead of blending, so a translucent or fully transparent colour replaces what
      // was there.
      for (auto& p : c_.px) p = k;
    } else if (op == "paper") {
      paper_sheet(c_, num(1), num(2), num(3), num(4), *s_.palette, seed());
    } else if (op == "slab") {
      Ramp r = ramp(*s_.palette, a.size() > 5 ? a[5] : "basalt");
      // Position goes into the seed, so slabs at different places on one page are normally given
      // different seeds.
      stone_block(c_, num(1), num(2), num(3), num(4), r, seed() + num(1) * 31 + num(2),
                  a.size() > 6 ? num(6) : 1);
    } else if (op == "fill") {
      c_.blend_rect(num(1), num(2), num(3), num(4), col(5));
    } else if (op == "frame") {
      int x = num(1), y = num(2), w = num(3), h = num(4);
      Rgba k = col(5);
      for (int i = x; i < x + w; ++i) {
        c_.blend(i, y, k);
        c_.blend(i, y + h - 1, k);
      }
      // The sides leave out the top and bottom rows; blending the corners twice would show with a
      // translucent colour. With y = 10 and h = 5 they cover rows 11 to 13.
      for (int j = y + 1; j < y + h - 1; ++j) {
        c_.blend(x, j, k);
        c_.blend(x + w - 1, j, k);
      }
    } else if (op == "rule") {
      for (int i = num(1); i < num(1) + num(3); ++i) c_.blend(i, num(2), col(4));
    } else if (op == "icon") {
      if (a.size() < 5) throw std::runtime_error("icon needs NAME SCALE X Y");
      icon(a[1], num(2), num(3), num(4), a.size() > 5 ? a[5] : "");
    } else if (op == "font") {
      size_ = num(1);
      bold_ = a.size() > 2 && a[2] == "bold";
    } else if (op == "colour") {
      colour_ = col(1);
    } else if (op == "accent") {
      accent_ = col(1);
    } else if (op == "shadow") {
      if (a.size() > 1 && a[1] == "none")
        shadow_.reset();
      else
        shadow_ = col(1);
    } else if (op == "line") {
      if (a.size() < 6) throw std::runtime_error("line needs X Y W ALIGN TEXT");
      std::string text = rest(a, 5);
      paragraph(num(1), num(2), num(3), a[4], text, false);
    } else if (op == "text") {
      if (a.size() < 5) throw std::runtime_error("text needs X Y W ALIGN");
      int x = num(1), y = num(2), w = num(3);
      std::string align = a[4];
      // In verse every source line stays a line of its own.
      bool verse = a.size() > 5 && a[5] == "verse";
      std::string line, para;
      bool bullet = false;
      // Draws the collected paragraph, if there is one, and moves y below it. The bullet mark is
      // dropped too, so it applies to one paragraph only.
      auto flush = [&] {
        if (!para.empty()) y = paragraph(x, y, w, align, para, bullet);
        para.clear();
        bullet = false;
      };
      bool ended = false;
      while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // For a blank line find_first_not_of gives npos, which min cuts to the line's size, so
        // substr yields an empty string instead of throwing.
        std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (trimmed == "end") {
          ended = true;
          break;
        }
        if (trimmed.empty()) {
          flush();
          // Each blank line adds half a line, so several in a row widen the gap: at size 14 the
          // line height is 18 and each adds 9 pixels.
          y += line_height() / 2;
          continue;
        }
        // A dash closes the paragraph before it. Outside verse, later lines without a dash join
        // the bullet's paragraph and share its indent.
        if (trimmed.rfind("- ", 0) == 0) {
          flush();
          bullet = true;
          trimmed = trimmed.substr(2);
        }
        para += (para.empty() ? "" : " ") + trimmed;
        if (verse) flush();
      }
      if (!ended) throw std::runtime_error("text without end");
      flush();
    } else if (op == "key") {
      if (a.size() < 4) throw std::runtime_error("key needs X Y LABEL");
      key(num(1), num(2), rest(a, 3));
    } else {
      throw std::runtime_error("unknown command " + op);
    }
  }

 private:
  static std::string rest(const std::vector<std::string>& a, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < a.size(); ++i) s += (i > from ? " " : "") + a[i];
    return s;
  }

  // FNV-1a over the page name: the seed depends on nothing else, so repeated runs draw the same
  // textures.
  unsigned seed() const {
    unsigned h = 2166136261u;
    for (char ch : name_) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h;
  }

  void icon(const std::string& name, int scale, int x, int y, const std::string& turn) {
    assets::PixelArt art = s_.icon(name);
    int w = art.width, h = art.height;
    bool swap = turn == "rot90" || turn == "rot270";
    // A quarter turn swaps the output's width and height. For a 3x2 source, rot90 gives 2x3, and
    // its top-left pixel (0, 0) comes from (0, 1), the source's bottom-left.
    for (int j = 0; j < (swap ? w : h); ++j)
      for (int i = 0; i < (swap ? h : w); ++i) {
        // (i, j) in the turned picture comes from (si, sj) in the source.
        int si = i, sj = j;
        if (turn == "flipx")
          si = w - 1 - i;
        else if (turn == "rot90") {
          si = j;
          sj = h - 1 - i;
        }  // clockwise
        else if (turn == "rot180") {
          si = w - 1 - i;
          sj = h - 1 - j;
        } else if (turn == "rot270") {
          si = w - 1 - j;
          sj = i;
        } else if (!turn.empty())
          throw std::runtime_error("unknown turn " + turn);
        const std::uint8_t* p = &art.rgba[(static_cast<std::size_t>(sj) * w + si) * 4];
        Rgba k{p[0], p[1], p[2], p[3]};
        if (k.a == 0) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) c_.blend(x + i * scale + dx, y + j * scale + dy, k);
      }
  }

  // Renders a glyph on first use and caches it by size, weight and code. The returned reference
  // stays valid while more glyphs are added, because map nodes do not move.
  const Glyph& glyph(char32_t code) {
    auto k = std::make_tuple(size_, bold_, code);
    auto it = cache_.find(k);
    if (it != cache_.end()) return it->second;
    FT_Face f = s_.face;
    if (FT_Set_Pixel_Sizes(f, 0, size_)) throw std::runtime_error("cannot set the font size");
    // Embedded bitmaps are refused so that a scalable font delivers an outline, which the
    // emboldening below needs.
    if (FT_Load_Char(f, code, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT))
      throw std::runtime_error("the font has no glyph " +
                               std::to_string(static_cast<unsigned>(code)));
    FT_GlyphSlot g = f->glyph;
    long extra = 0;
    if (bold_ && g->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Strength in 1/64 pixel, growing with size but at least half a pixel: size 18 gives 64, a
      // whole pixel, and size 14 gives 49. The same amount is added to the advance, or bold
      // letters would crowd each other.
      extra = std::max(32L, static_cast<long>(size_) * 64 / 18);
      FT_Outline_Embolden(&g->outline, extra);
    }
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL))
      throw std::runtime_error("cannot render a glyph");
    Glyph out;
    out.w = static_cast<int>(g->bitmap.width);
    out.h = static_cast<int>(g->bitmap.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance64 = g->advance.x + extra;
    out.cover.resize(static_cast<std::size_t>(out.w) * out.h);
    for (int r = 0; r < out.h; ++r)
      for (int cc = 0; cc < out.w; ++cc)
        out.cover[static_cast<std::size_t>(r) * out.w + cc] =
            g->bitmap.buffer[r * g->bitmap.pitch + cc];
    return cache_.emplace(k, std::move(out)).first->second;
  }

  int line_height() { return static_cast<int>(std::lround(size_ * 1.3)); }
  int ascent() {
    // The face is shared and a cache hit in glyph() leaves its size untouched, so the size must be
    // set again before the metrics are read. The ascender is rounded up to whole pixels.
    if (FT_Set_Pixel_Sizes(s_.face, 0, size_)) throw std::runtime_error("cannot set the font size");
    return static_cast<int>((s_.face->size->metrics.ascender + 63) >> 6);
  }

  long width64(const Word& w) {
    long x = 0;
    for (auto l : w) x += glyph(l.code).advance64;
    return x;
  }

  // Advances the caller's pen past the word. Each letter is placed at the nearest pixel while the
  // pen keeps its fraction, so rounding errors do not add up: a pen of 100 draws at pixel 2 but
  // continues from 100.
  void draw_word(const Word& w, long& pen64, int baseline) {
    for (auto l : w) {
      const Glyph& g = glyph(l.code);
      int x0 = static_cast<int>((pen64 + 32) >> 6) + g.left;
      // Pass 0 is the shadow, one pixel right and down, and runs only when a shadow is set; pass 1
      // puts the letter over it.
      for (int pass = shadow_ ? 0 : 1; pass < 2; ++pass) {
        Rgba k = pass == 0 ? *shadow_ : (l.accent ? accent_ : colour_);
        int d = pass == 0 ? 1 : 0;
        for (int r = 0; r < g.h; ++r)
          for (int cc = 0; cc < g.w; ++cc) {
            int cov = g.cover[static_cast<std::size_t>(r) * g.w + cc];
            // Firm up the anti-aliasing so small text stays crisp against the art.
            double t = std::clamp((cov - 40) / 160.0, 0.0, 1.0);
            // Coverage of 40 or less is dropped, 120 becomes one half, and 200 or more is solid.
            if (t > 0) c_.blend(x0 + cc + d, baseline - g.top + r + d, k, t);
          }
      }
      pen64 += g.advance64;
    }
  }

  // Lays out one paragraph in the box from (x, y) of width w and returns the y below it.
  int paragraph(int x, int y, int w, const std::string& align, const std::string& text,
                bool bullet) {
    std::vector<Word> words;
    bool accent = false;
    Word cur;
    for (char32_t ch : utf8_decode(text)) {
      // An asterisk switches the accent and is not drawn. The switch starts off in each paragraph,
      // so in verse an accent cannot run over into the next source line.
      if (ch == U'*') {
        accent = !accent;
        continue;
      }
      if (ch == U' ') {
        if (!cur.empty()) words.push_back(cur);
        cur.clear();
        continue;
      }
      cur.push_back({ch, accent});
    }
    if (!cur.empty()) words.push_back(cur);
    long space = glyph(U' ').advance64;
    int indent = 0;
    if (bullet) {
      Word dot{{U'\u2022', false}};
      // The hanging indent is the bullet's width plus a space, rounded up to a whole pixel. It
      // also narrows the limit below, so wrapped lines align with the first.
      indent = static_cast<int>((width64(dot) + space + 63) >> 6);
      long pen = static_cast<long>(x) * 64;
      draw_word(dot, pen, y + ascent());
    }
    // Starting with one empty line keeps back() valid, and means a paragraph without words still
    // takes up one line height.
    std::vector<std::vector<Word>> lines(1);
    long used = 0, limit = static_cast<long>(w - indent) * 64;
    for (auto& word : words) {
      long ww = width64(word);
      // The first word of a line is accepted whatever its width; one that is too wide is caught
      // when the line is measured below. In a 100 pixel box the limit is 6400, so 3000 used + 250
      // space + 3200 word starts a new line.
      if (!lines.back().empty() && used + space + ww > limit) {
        lines.emplace_back();
        used = 0;
      }
      used += (lines.back().empty() ? 0 : space) + ww;
      lines.back().push_back(word);
    }
    for (auto& ln : lines) {
      long lw = 0;
      for (std::size_t i = 0; i < ln.size(); ++i) lw += (i ? space : 0) + width64(ln[i]);
      if (lw > limit) throw std::runtime_error("a word does not fit the text box");
      // Alignment offsets are cut to whole pixels, so every line starts on a pixel boundary: 1000
      // units left over, centred, give 500, cut to 448, or 7 pixels.
      long pen = static_cast<long>(x + indent) * 64;
      if (align == "center")
        pen += (limit - lw) / 2 / 64 * 64;
      else if (align == "right")
        pen += (limit - lw) / 64 * 64;
      else if (align != "left")
        throw std::runtime_error("unknown alignment " + align);
      int baseline = y + ascent();
      for (std::size_t i = 0; i < ln.size(); ++i) {
        if (i) pen += space;
        draw_word(ln[i], pen, baseline);
      }
      y += line_height();
    }
    return y;
  }

  // A key cap: a small plaque sized to its label, lit at the top-left.
  void key(int x, int y, const std::string& label) {
    Word w;
    for (char32_t ch : utf8_decode(label)) w.push_back({ch, false});
    int tw = static_cast<int>((width64(w) + 63) >> 6);
    // The cap leaves at least 4 pixels on either side of the label, and a minimum width keeps
    // short labels from making a sliver. At size 14 a 20 pixel label gives a cap 28 wide and 22
    // high.
    int kw = std::max(tw + 8, size_ + 6), kh = line_height() + 4;
    Ramp r = ramp(*s_.palette, "stone");
    stone_block(c_, x, y, kw, kh, r, seed() + x * 7 + y, 1);
    // This edge lies just below the block, so a key occupies kh + 1 rows.
    for (int i = x + 1; i < x + kw - 1; ++i) c_.set(i, y + kh, colour(*s_.palette, "outline"));
    long pen = static_cast<long>(x + (kw - tw) / 2) * 64;
    // The label is drawn in its own colour without a shadow; the page's settings are put back
    // afterwards, so text after the key is unaffected.
    auto saved = shadow_;
    Rgba saved_colour = colour_;
    shadow_.reset();
    colour_ = colour(*s_.palette, "outline");
    draw_word(w, pen, y + 2 + ascent());
    shadow_ = saved;
    colour_ = saved_colour;
  }

  Canvas& c_;
  std::string name_;
  const PageServices& s_;
  int size_ = 14;
  bool bold_ = false;
  Rgba colour_, accent_;
  std::optional<Rgba> shadow_;
  std::map<std::tuple<int, bool, char32_t>, Glyph> cache_;
};

}  // namespace

Canvas render_page(const std::string& name, const std::string& layout, int w, int h,
                   const PageServices& services) {
  Canvas c(w, h);
  Painter painter(c, name, services);
  std::istringstream in(layout);
  std::string line;
  int n = 0;
  bool sized = false;
  while (std::getline(in, line)) {
    ++n;
    // Remembered before the command runs, because a text block moves n on. An error inside the
    // block is therefore reported at the line of its text command.
    int at = n;
    try {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream f(line);
      std::vector<std::string> a;
      for (std::string t; f >> t;) a.push_back(t);
      // Skips blank lines and # comments between commands only; inside a text block such lines are
      // read by the painter, where # is ordinary text.
      if (a.empty() || a[0][0] == '#') continue;
      if (a[0] == "size") {
        if (a.size() != 3 || std::stoi(a[1]) != w || std::stoi(a[2]) != h)
          throw std::runtime_error("the size differs from the catalogue's " + std::to_string(w) +
                                   "x" + std::to_string(h));
        sized = true;
        continue;
      }
      if (!sized) throw std::runtime_error("the layout must begin with size");
      painter.command(a, in, n);
    } catch (const std::exception& e) {
      throw std::runtime_error("line " + std::to_string(at) + ": " + e.what());
    }
  }
  // Reached without a size only when the layout holds nothing but blank lines and comments, since
  // any other command would already have thrown.
  if (!sized) throw std::runtime_error("the layout has no size line");
  return c;
}

}  // namespace assetgen

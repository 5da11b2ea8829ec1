/*
 * Breaks text into lines that fit a pixel width. The two public wrappers differ only in the
 * paragraph routine they hand to by_paragraph, which converts the width, splits at newlines and
 * joins the results. Both routines fill lines greedily by adding up word widths. The left-to-right
 * one passes a word too wide for a line to string_split_width_break and goes on filling after its
 * last piece.
 */
#include "gui/wrap.h"

#include "core/flofix.h"
#include "core/string.h"

namespace gui {

namespace {

using Paragraph = std::vector<std::string> (*)(std::string_view, std::int64_t, const FontTable&);

std::vector<std::string> by_paragraph(std::string_view text, double w, const FontTable& font,
                                      Paragraph wrap) {
  const std::int64_t W = core::fix(w);
  if (text.find('\n') == std::string_view::npos) return wrap(text, W, font);
  std::vector<std::string> out;
  for (const std::string& para : core::string_split(text, '\n')) {
    std::vector<std::string> lines = wrap(para, W, font);
    // The routines return no lines for an empty paragraph, so its blank row is added here. Text
    // without a newline has already returned above and may give no lines at all.
    if (lines.empty()) out.emplace_back();
    for (std::string& l : lines) out.push_back(std::move(l));
  }
  return out;
}

std::int64_t width(std::string_view s, const FontTable& font) {
  return glgui_stringwidth(s, font);
}

std::vector<std::string> ltr_paragraph(std::string_view text, std::int64_t W,
                                       const FontTable& font) {
  const std::vector<std::string> words = core::string_split(text, ' ');
  const bool lastspace = !text.empty() && text.back() == ' ';
  std::vector<std::string> result;
  std::string newstr;
  std::int64_t newstr_len = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool last = i + 1 == words.size();
    const std::string buildstr = (last && !lastspace) ? words[i] : words[i] + " ";
    const std::int64_t buildstr_len = width(buildstr, font);
    // The width includes the word's trailing space. With W 50, a line at 30 and a word of 25, 55 >
    // 50 wraps, and since 25 fits alone the word opens the next line uncut.
    const bool wrap = newstr_len + buildstr_len > W;
    if (wrap && buildstr_len > W) {
      if (!newstr.empty()) result.push_back(newstr);
      std::vector<std::string> cutword = string_split_width_break(buildstr, W, font);
      // The last piece stays open in newstr so that following words can share its line.
      for (std::size_t k = 0; k + 1 < cutword.size(); ++k) result.push_back(cutword[k]);
      newstr = cutword.empty() ? std::string() : cutword.back();
      newstr_len = width(newstr, font);
    } else if (wrap) {
      // newstr ends with the space added to its last word; that space gives way to the newline, so
      // "ab cd " becomes "ab cd\n".
      std::string line =
          newstr.empty() ? std::string() : newstr.substr(0, newstr.size() - 1) + "\n";
      result.push_back(std::move(line));
      newstr = buildstr;
      newstr_len = buildstr_len;
    } else {
      newstr += buildstr;
      newstr_len += buildstr_len;
    }
  }
  if (newstr_len > 0) result.push_back(newstr);
  return result;
}

std::vector<std::string> rtl_paragraph(std::string_view text, std::int64_t W,
                                       const FontTable& font) {
  const std::vector<std::string> words = core::string_split(text, ' ');
  std::vector<std::string> result;
  std::string newstr;
  std::int64_t newstr_len = 0;
  // Testing before the decrement lets the unsigned index reach 0 and stop there. Words are
  // prepended, so each line still reads in text order.
  for (std::size_t n = words.size(); n-- > 0;) {
    const std::string buildstr = n == 0 ? words[n] : " " + words[n];
    const std::int64_t buildstr_len = width(buildstr, font);
    if (newstr_len + buildstr_len > W) {
      result.push_back(newstr);
      newstr = buildstr;
      newstr_len = buildstr_len;
    } else {
      newstr = buildstr + newstr;
      newstr_len += buildstr_len;
    }
  }
  if (newstr_len > 0) result.push_back(newstr);
  return result;
}

}  // namespace

std::vector<std::string> string_split_width(std::string_view text, double w,
                                            const FontTable& font) {
  return by_paragraph(text, w, font, ltr_paragraph);
}

std::vector<std::string> string_split_width_rtl(std::string_view text, double w,
                                                const FontTable& font) {
  return by_paragraph(text, w, font, rtl_paragraph);
}

std::vector<std::string> string_split_width_break(std::string_view text, std::int64_t W,
                                                  const FontTable& font) {
  // Cut on codes, not bytes, so that a UTF-8 sequence is never split.
  const Codes codes = glgui_string_to_glyphs(text);
  const std::vector<double> ws = glgui_stringwidth_lst(text, font);
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t n = codes.size() - start;
    // Reached only for empty text, as start moves on only while more than one code remains.
    if (n == 0) {
      out.emplace_back();
      out.emplace_back();
      return out;
    }
    // At least one code is left for the rest. With four codes 10 wide and W 25, three codes make
    // 30, so one is dropped and the piece holds two.
    std::size_t i = n - 1;
    double wleft = 0.0;
    for (std::size_t k = 0; k < n - 1; ++k) wleft += ws[start + k];
    while (core::fix(wleft) > W && i > 0) {
      --i;
      wleft -= ws[start + i];
    }
    // A first code wider than W is taken anyway; with i at 0, start would not advance and the loop
    // would not end.
    if (i == 0 && n > 1) i = 1;
    const std::string buildstr =
        glgui_glyphs_to_string(Codes(codes.begin() + static_cast<std::ptrdiff_t>(start),
                                     codes.begin() + static_cast<std::ptrdiff_t>(start + i)));
    const Codes rest(codes.begin() + static_cast<std::ptrdiff_t>(start + i), codes.end());
    const std::string nextstr = glgui_glyphs_to_string(rest);
    out.push_back(buildstr);
    if (width(nextstr, font) > W && rest.size() > 1) {
      start += i;
      continue;
    }
    out.push_back(nextstr);
    return out;
  }
}

}  // namespace gui

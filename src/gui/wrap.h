#pragma once
// Word wrapping: a text turned into the lines that fit a pixel width in a font.  Left-to-right
// text breaks at spaces (a word wider than a line is cut into pieces); right-to-left text is
// filled from its end and never cut.  Newlines start paragraphs.  Pure functions of their
// arguments and the text conversion mode; main thread only (like the rest of the toolkit).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/text.h"

namespace gui {

// Lines ended by wrapping carry a final "\n" in place of the space; an empty paragraph
// gives an empty line.
std::vector<std::string> string_split_width(std::string_view text, double w, const FontTable& font);
// Pieces of one word, each at most W wide, except a first character wider than W alone.
std::vector<std::string> string_split_width_break(std::string_view text, std::int64_t W,
                                                  const FontTable& font);
// The first line holds the text's last words.
std::vector<std::string> string_split_width_rtl(std::string_view text, double w,
                                                const FontTable& font);

}  // namespace gui

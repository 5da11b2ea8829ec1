#pragma once
// Page layouts: the reviewable source of buttons and full-screen pictures.  A layout file
// (assets/images/<name>.page) is a list of drawing commands, one a line, painted in order:
//
//   size W H                         the picture's size (must match the catalogue)
//   clear COLOUR                     fill the whole picture
//   paper X Y W H                    an aged paper sheet
//   slab X Y W H [FAMILY [CORNER]]   a bevelled stone block; FAMILY slab, plaque, wall or floor
//   fill X Y W H COLOUR              a flat rectangle, blended
//   frame X Y W H COLOUR             a one-pixel rectangle outline
//   rule X Y W COLOUR                a horizontal line
//   icon NAME SCALE X Y [TURN]       a text-art picture scaled up; TURN flipx, rot90, rot180,
//   rot270 font SIZE [bold]                 the text size in pixels (DejaVu Sans, the game's font)
//   colour NAME | accent NAME | shadow NAME|none
//   line X Y W ALIGN TEXT            one line of text whose box starts at Y; ALIGN left, center,
//   right text X Y W ALIGN [verse]         wrapped paragraphs until a line "end"; an empty line
//                                    separates paragraphs, "- " starts a bulleted one; in
//                                    verse every line stays a line
//   key X Y LABEL                    a key cap with its label, X Y its top-left corner
//
// Coordinates are pixels from the top-left corner.  In text, *words* between asterisks take
// the accent colour.  COLOUR is a palette name.  Rendering is pure and deterministic; a
// malformed line throws std::runtime_error naming its line number.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <string>

#include "assets/pixel_art.h"
#include "canvas.h"

namespace assetgen {

struct PageServices {
  const assets::Palette* palette = nullptr;
  FT_Face face = nullptr;                                    // the text font, owned by the caller
  std::function<assets::PixelArt(const std::string&)> icon;  // a text-art picture by name
};

Canvas render_page(const std::string& name, const std::string& layout, int w, int h,
                   const PageServices& services);

}  // namespace assetgen

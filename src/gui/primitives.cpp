/*
 * Turns the widgets' basic shapes into GL core calls, without keeping any state of its own. Lines
 * become plain triangles, while boxes and pictures are textured rectangles tinted by the current
 * colour or by one colour per corner. Functions with a single colour set it first and then draw;
 * those with four hand the colours to the draw call. Large rounded boxes are put together from
 * seven overlapping pieces, small ones are one stretched picture.
 */
#include "gui/primitives.h"

#include <cmath>

#include "core/flofix.h"
#include "glcore/glcore.h"
#include "gui/startup.h"

namespace gui {

namespace {

void image_at(double x, double y, const ImageDescriptor& img, PackedColor color) {
  glcore::glCoreColor(color);
  glcore::glCoreTextureDraw(x, y, img.width, img.height, img.texture, img.u1, img.v1, img.u2,
                            img.v2, 0.0);
}

// The seven-piece rounded box; corner_colour is called before each corner is drawn, edge
// and centre colours are given per piece (empty: the current colour).
template <typename CornerColour>
void rounded_pieces(double x, double y, double w, double h, CornerColour corner_colour,
                    std::span<const PackedColor> left, std::span<const PackedColor> centre,
                    std::span<const PackedColor> right) {
  using glcore::glCoreTextureDraw;
  const glcore::TextureIndex box = textures::glgui_box;
  const glcore::TextureIndex corner = glgui_rounded_corner_raw;
  // The box is put on whole coordinates so that the fixed-size corners and the strips between them
  // line up.
  const double rx = static_cast<double>(core::fix(x)), ry = static_cast<double>(core::fix(y));
  const double rw = static_cast<double>(core::fix(w)), rh = static_cast<double>(core::fix(h));
  // Corners take the current colour, which a strip drawn with its own colours may have changed, so
  // it is set again before each corner. The indices follow CornerColors: 2 is bottom-left, 0
  // top-left, 3 bottom-right, 1 top-right.
  corner_colour(2);
  glCoreTextureDraw(rx, ry, 6, 7, corner, 0.1, 0.1, 0.9, 0.9, 0.0);
  // For a box 100 x 60 at the origin this strip runs from 6.5 to 53, where the top corner starts,
  // and overlaps the bottom corner by half a unit. The centre runs from 6 to 94.5, half a unit
  // into the right column at 94, so no gap shows between pieces.
  glCoreTextureDraw(rx, ry + 6.5, 6, rh - 13.5, box, 0.1, 0.1, 0.9, 0.9, 0.0, left);
  corner_colour(0);
  // One corner picture serves all four corners: swapping v mirrors it for the top, swapping u for
  // the right side.
  glCoreTextureDraw(rx, ry + rh - 7, 6, 7, corner, 0.1, 0.9, 0.9, 0.1, 0.0);
  glCoreTextureDraw(rx + 6, ry + 0.3, rw - 11.5, rh - 0.6, box, 0.1, 0.1, 0.9, 0.9, 0.0, centre);
  corner_colour(3);
  glCoreTextureDraw(rx + rw - 6, ry, 6, 7, corner, 0.9, 0.1, 0.1, 0.9, 0.0);
  glCoreTextureDraw(rx + rw - 6, ry + 6.5, 6, rh - 13.5, box, 0.1, 0.1, 0.9, 0.9, 0.0, right);
  corner_colour(1);
  glCoreTextureDraw(rx + rw - 6, ry + rh - 7, 6, 7, corner, 0.9, 0.9, 0.1, 0.1, 0.0);
}

}  // namespace

void glgui_draw_line(double x1, double y1, double x2, double y2, PackedColor color, double width) {
  const double ht = width * 0.5;
  const double dx = x1 - x2, dy = y1 - y2;
  const double dr = std::sqrt(dx * dx + dy * dy);
  double d1x = 0.0, d1y = 0.0;
  // (d1x, d1y) is perpendicular to the line and half the width long. From (0, 0) to (10, 0) with
  // width 2 it is (0, 1), so the quad spans y from -1 to 1. A line of zero length keeps zero
  // offsets, which avoids the division and gives triangles without area.
  if (dr > 0) {
    d1x = ht * dy / dr;
    d1y = -ht * dx / dr;
  }
  const double d2x = -d1x, d2y = -d1y;
  glcore::glCoreColor(color);
  glcore::glCoreBegin(glcore::GL_TRIANGLES);
  glcore::glCoreVertex2f(x1 + d1x, y1 + d1y);
  glcore::glCoreVertex2f(x1 + d2x, y1 + d2y);
  glcore::glCoreVertex2f(x2 + d2x, y2 + d2y);
  glcore::glCoreVertex2f(x2 + d2x, y2 + d2y);
  glcore::glCoreVertex2f(x2 + d1x, y2 + d1y);
  glcore::glCoreVertex2f(x1 + d1x, y1 + d1y);
  glcore::glCoreEnd();
}

bool glgui_draw_linestrip(std::span<const Point> points, PackedColor color, double width) {
  // Tested before the first segment, so a refused strip leaves no part behind.
  if (points.size() < 2 || points.size() > 199) return false;
  // Each segment is a quad of its own, with no joint filled in at the bends; 4 points give 3
  // quads.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    glgui_draw_line(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], color, width);
  return true;
}

void glgui_draw_box(double x, double y, double w, double h, PackedColor color) {
  glcore::glCoreColor(color);
  // Texture coordinates from 0.1 to 0.9 keep the sampling away from the edge of the texture.
  glcore::glCoreTextureDraw(x, y, w, h, textures::glgui_box, 0.1, 0.1, 0.9, 0.9, 0.0);
}

void glgui_draw_box(double x, double y, double w, double h, const CornerColors& colors) {
  glcore::glCoreTextureDraw(x, y, w, h, textures::glgui_box, 0.1, 0.1, 0.9, 0.9, 0.0, colors);
}

void glgui_draw_rounded_box(double x, double y, double w, double h, PackedColor color) {
  glcore::glCoreColor(color);
  // Both sides must be at most 50 for the single picture: 50 x 50 uses it, 51 x 20 goes to the
  // pieces. The single picture also keeps a fractional position, which the pieces do not.
  if (w <= 50 && h <= 50) {
    glcore::glCoreTextureDraw(x, y, w, h, glgui_rounded_box_raw, 0.01, 0.01, 0.99, 0.99, 0.0);
    return;
  }
  rounded_pieces(x, y, w, h, [](int) {}, {}, {}, {});
}

void glgui_draw_rounded_box(double x, double y, double w, double h, const CornerColors& c) {
  if (w <= 50 && h <= 50) {
    glcore::glCoreTextureDraw(x, y, w, h, glgui_rounded_box_raw, 0.01, 0.01, 0.99, 0.99, 0.0, c);
    return;
  }
  // The side strips change colour only from top to bottom, matching the corners above and below
  // them; the centre gets all four colours.
  const CornerColors left{c[0], c[0], c[2], c[2]};
  const CornerColors right{c[1], c[1], c[3], c[3]};
  rounded_pieces(
      x, y, w, h, [&](int corner) { glcore::glCoreColor(c[corner]); }, left, c, right);
}

void glgui_draw_pixmap_center(double x, double y, double w, double h, const ImageDescriptor& image,
                              PackedColor color) {
  // An image 33 wide in a box 100 wide starts at 33.5. One larger than the box sticks out equally
  // on both sides, as nothing is clipped here.
  image_at(x + (w - image.width) / 2.0, y + (h - image.height) / 2.0, image, color);
}

void glgui_draw_pixmap_left(double x, double y, double w, double h, const ImageDescriptor& image,
                            PackedColor color) {
  (void)w;
  image_at(x, y + (h - image.height) / 2.0, image, color);
}

void glgui_draw_pixmap_right(double x, double y, double w, double h, const ImageDescriptor& image,
                             PackedColor color) {
  image_at(x + w - image.width, y + (h - image.height) / 2.0, image, color);
}

void glgui_draw_pixmap_stretch(double x, double y, double w, double h, const ImageDescriptor& image,
                               PackedColor color) {
  glcore::glCoreColor(color);
  // The image's own width and height play no part; only its texture rectangle is used.
  glcore::glCoreTextureDraw(x, y, w, h, image.texture, image.u1, image.v1, image.u2, image.v2, 0.0);
}

}  // namespace gui

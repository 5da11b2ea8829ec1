#pragma once
// The shapes widgets draw with: thick lines as two triangles, filled boxes as the stretched
// white texture, rounded boxes from the corner picture and white strips, pictures placed in a
// box.  Coordinates are the current drawing coordinates, y upward, (x, y) a box's lower-left
// corner.  Main thread only, after glgui_startup.  Nothing is checked.
#include <array>
#include <span>

#include "core/color.h"
#include "glcore/texture.h"

namespace gui {

using core::PackedColor;
using glcore::ImageDescriptor;
// Per-corner colours: top-left, top-right, bottom-left, bottom-right.
using CornerColors = std::array<PackedColor, 4>;
using Point = std::array<double, 2>;

void glgui_draw_line(double x1, double y1, double x2, double y2, PackedColor color,
                     double width = 1.0);
// A line between each point and the next; false (nothing drawn) for fewer than 2 or more
// than 199 points.
bool glgui_draw_linestrip(std::span<const Point> points, PackedColor color, double width = 1.0);

void glgui_draw_box(double x, double y, double w, double h, PackedColor color);
// Leaves the GL core's current colour at the bottom-right corner's.
void glgui_draw_box(double x, double y, double w, double h, const CornerColors& colors);
void glgui_draw_rounded_box(double x, double y, double w, double h, PackedColor color);
void glgui_draw_rounded_box(double x, double y, double w, double h, const CornerColors& colors);

// The picture at its own size, vertically centred; half pixels stay half pixels.
void glgui_draw_pixmap_center(double x, double y, double w, double h, const ImageDescriptor& image,
                              PackedColor color);
void glgui_draw_pixmap_left(double x, double y, double w, double h, const ImageDescriptor& image,
                            PackedColor color);
void glgui_draw_pixmap_right(double x, double y, double w, double h, const ImageDescriptor& image,
                             PackedColor color);
void glgui_draw_pixmap_stretch(double x, double y, double w, double h, const ImageDescriptor& image,
                               PackedColor color);

}  // namespace gui

#pragma once
// Textured rectangles (rotated about their centre, optional corner colours, clipped by a
// stack of clip rectangles), textured polygons (never clipped) and frame-buffer read-back.
// Main thread only, with the GL context current; never called between a caller's own
// glCoreBegin and glCoreEnd.  A texture index without a texture (or without a valid
// format) is an ERROR line and nothing is drawn.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "glcore/texture.h"

namespace glcore {

struct ClipRect {
  double x1, y1, x2, y2;  // left, bottom, right, top; x1 <= x2, y1 <= y2
};

// The clip stack, newest last; a clip is in force exactly while it is not empty.  It is
// not reset between frames.  The edge variables hold the newest rectangle's edges (after
// the last pop they keep the popped one's, which nothing reads).
extern std::vector<ClipRect> glcore_cliplist;
extern double glcore_clipx1;
extern double glcore_clipy1;
extern double glcore_clipx2;
extern double glcore_clipy2;

// Pushes the rectangle spanned by two opposite corners.  It replaces the clip in force
// rather than being intersected with it.
void glCoreClipPush(double x1, double y1, double x2, double y2);
// Pops the clip in force; on an empty stack nothing happens.
void glCoreClipPush();
void glCoreClipPop();

// Draws texture coordinates (x1, y1)..(x2, y2) of texture t onto the w x h rectangle with
// lower-left corner (x, y), turned r degrees counter-clockwise about its centre.  A w
// (or h) whose integer part is 0 means the texture's own width (height).  Corner colours,
// when given, go to top-left, top-right, bottom-left, bottom-right and each becomes the
// current colour in turn; only the first four count, and with fewer than four the
// remaining corners keep the last one given.  Allocates nothing.
void glCoreTextureDraw(double x, double y, double w, double h, TextureIndex t, double x1, double y1,
                       double x2, double y2, double r, std::span<const uint32_t> colours = {});
void glCoreTextureGradientDraw(double x, double y, double w, double h, TextureIndex t, double x1,
                               double y1, double x2, double y2, double r,
                               std::span<const uint32_t> colours = {});

// The same with the corner colours written in place: ..., r, {c1, c2, c3, c4}).
void glCoreTextureDraw(double x, double y, double w, double h, TextureIndex t, double x1, double y1,
                       double x2, double y2, double r, std::initializer_list<uint32_t> colours);
void glCoreTextureGradientDraw(double x, double y, double w, double h, TextureIndex t, double x1,
                               double y1, double x2, double y2, double r,
                               std::initializer_list<uint32_t> colours);

// The two paths of glCoreTextureDraw, which picks one by the clip stack.
void glCore_TextureDrawUnClipped(double x, double y, double w, double h, TextureIndex t, double x1,
                                 double y1, double x2, double y2, double r,
                                 std::span<const uint32_t> colours = {});
void glCore_TextureDrawClipped(double x, double y, double w, double h, TextureIndex t, double x1,
                               double y1, double x2, double y2, double r,
                               std::span<const uint32_t> colours = {});

struct PolygonPoint {
  double px, py;  // position, in the same coordinates as the centre
  double u, v;    // texture coordinate
};

// Draws texture t over the triangle strip through points (at most 200), in the current
// colour, turned r degrees about (cx, cy).  Ignores the clip stack.
void glCoreTexturePolygonDraw(double cx, double cy, std::span<const PolygonPoint> points,
                              TextureIndex t, double r);

// The frame buffer's pixels of the rectangle as w*h*3 bytes of RGB, bottom row first,
// rows back to back.  Empty when w or h is not positive.
std::vector<uint8_t> glCoreReadPixels(int x, int y, int w, int h);

}  // namespace glcore

/*
 * Draws textured rectangles and polygons through the shared vertex batch, keeps the stack of clip
 * rectangles and reads pixels back. A rectangle draw checks the texture, fills in missing sizes,
 * then takes the clipped or unclipped path depending on whether the clip stack is empty. Both
 * paths move the origin to the centre of what they draw, bind the texture and emit one four-vertex
 * strip. Clipping is arithmetic on positions and texture coordinates, with no OpenGL scissor
 * involved.
 */
#include "glcore/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/log.h"
#include "glcore/batch.h"
#include "glcore/frame.h"
#include "glcore/gl_interface.h"

namespace glcore {

std::vector<ClipRect> glcore_cliplist;
double glcore_clipx1 = 0;
double glcore_clipy1 = 0;
double glcore_clipx2 = 0;
double glcore_clipy2 = 0;

namespace {

// With an empty stack the edges keep their last values; glCoreTextureDraw then takes the unclipped
// path, which does not read them.
void take_clip_edges() {
  if (glcore_cliplist.empty()) return;
  const ClipRect& c = glcore_cliplist.back();
  glcore_clipx1 = c.x1;
  glcore_clipy1 = c.y1;
  glcore_clipx2 = c.x2;
  glcore_clipy2 = c.y2;
}

// The four vertices of a rectangle about its centre: top-left, top-right, bottom-left,
// bottom-right, a GL_TRIANGLE_STRIP.
void emit_quad(double hw, double hh, double x1, double y1, double x2, double y2,
               std::span<const uint32_t> colours) {
  const double dx[4] = {-hw, hw, -hw, hw};
  const double dy[4] = {hh, hh, -hh, -hh};
  const double u[4] = {x1, x2, x1, x2};
  const double v[4] = {y2, y2, y1, y1};
  glCoreBegin(GL_TRIANGLE_STRIP);
  for (size_t i = 0; i < 4; ++i) {
    // With fewer than four colours the remaining corners keep the current one: two colours give
    // the top-left the first and the other three the second. The last colour set stays current
    // after the draw.
    if (i < colours.size()) glCoreColor(colours[i]);
    glCoreVertex2f(dx[i], dy[i], u[i], v[i]);
  }
  glCoreEnd();
}

// A texture that can be drawn: it exists and has a pixel format.  Logs the failure.
const TextureEntry* drawable(TextureIndex t, const char* op) {
  const TextureEntry* e = glcore_texture_entry(t);
  if (!e) {
    core::log_error(op, ": unbound index ", t);
    return nullptr;
  }
  if (!e->format) {
    core::log_error(op, ": no pixel format for index ", t);
    return nullptr;
  }
  return e;
}

}  // namespace

// Opposite corners may come in either order. The new rectangle replaces the enclosing one, without
// being intersected with it, until it is popped.
void glCoreClipPush(double x1, double y1, double x2, double y2) {
  glcore_cliplist.push_back(
      {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  take_clip_edges();
}

// Without arguments this pops: the previous rectangle takes effect again, and an empty stack is
// left alone.
void glCoreClipPush() {
  if (glcore_cliplist.empty()) return;
  glcore_cliplist.pop_back();
  take_clip_edges();
}

void glCoreClipPop() {
  glCoreClipPush();
}

void glCoreTextureDraw(double x, double y, double w, double h, TextureIndex t, double x1, double y1,
                       double x2, double y2, double r, std::span<const uint32_t> colours) {
  const TextureEntry* e = drawable(t, "glCoreTextureDraw");
  if (!e) return;
  // |w| < 1 is a w whose integer part is 0.
  const double width = std::fabs(w) < 1.0 ? static_cast<double>(e->width) : w;
  // A height of 0 or 0.5 takes the texture's own, while -40 is kept and mirrors the image.
  const double height = std::fabs(h) < 1.0 ? static_cast<double>(e->height) : h;
  if (glcore_cliplist.empty()) {
    glCore_TextureDrawUnClipped(x, y, width, height, t, x1, y1, x2, y2, r, colours);
  } else {
    glCore_TextureDrawClipped(x, y, width, height, t, x1, y1, x2, y2, r, colours);
  }
}

void glCoreTextureGradientDraw(double x, double y, double w, double h, TextureIndex t, double x1,
                               double y1, double x2, double y2, double r,
                               std::span<const uint32_t> colours) {
  glCoreTextureDraw(x, y, w, h, t, x1, y1, x2, y2, r, colours);
}

void glCoreTextureDraw(double x, double y, double w, double h, TextureIndex t, double x1, double y1,
                       double x2, double y2, double r, std::initializer_list<uint32_t> colours) {
  glCoreTextureDraw(x, y, w, h, t, x1, y1, x2, y2, r,
                    std::span<const uint32_t>(colours.begin(), colours.size()));
}

void glCoreTextureGradientDraw(double x, double y, double w, double h, TextureIndex t, double x1,
                               double y1, double x2, double y2, double r,
                               std::initializer_list<uint32_t> colours) {
  glCoreTextureDraw(x, y, w, h, t, x1, y1, x2, y2, r, colours);
}

void glCore_TextureDrawUnClipped(double x, double y, double w, double h, TextureIndex t, double x1,
                                 double y1, double x2, double y2, double r,
                                 std::span<const uint32_t> colours) {
  glcore_log(5, "glCoreTextureDrawUnclipped enter");
  const double hw = w / 2;
  const double hh = h / 2;
  glPushMatrix();
  // The origin moves to the centre so that the rotation, in degrees, turns the rectangle in place.
  glTranslatef(x + hw, y + hh, 0);
  glRotatef(r, 0, 0, 1);
  // When the bind reports failure, nothing is drawn but glPopMatrix still runs, which keeps the
  // matrix stack balanced.
  if (_glCoreTextureBind(t)) emit_quad(hw, hh, x1, y1, x2, y2, colours);
  glPopMatrix();
  glcore_log(5, "glCoreTextureDrawUnclipped leave");
}

void glCore_TextureDrawClipped(double x, double y, double w, double h, TextureIndex t, double x1,
                               double y1, double x2, double y2, double r,
                               std::span<const uint32_t> colours) {
  // A negative size is the same rectangle mirrored: make it positive and swap the
  // texture coordinates, so x1 still lands at x and x2 at x + w.
  if (w < 0) {
    x += w;
    w = -w;
    std::swap(x1, x2);
  }
  if (h < 0) {
    y += h;
    h = -h;
    std::swap(y1, y2);
  }
  const double cx1 = glcore_clipx1, cy1 = glcore_clipy1;
  const double cx2 = glcore_clipx2, cy2 = glcore_clipy2;
  // Rectangles that merely touch a clip edge are dropped, and the negated form makes a NaN
  // position or size return here as well.
  if (!(cx2 > x && x + w > cx1 && cy2 > y && y + h > cy1)) return;
  const double L = std::max(x, cx1);
  const double R = std::min(x + w, cx2);
  const double B = std::max(y, cy1);
  const double T = std::min(y + h, cy2);
  // Texture coordinates shrink in step with the visible part: x = 10, w = 100 and a left clip edge
  // of 35 give L = 35, so x1 = 0 and x2 = 1 yield nx1 = 0.25. The divisions need w and h to be
  // nonzero.
  const double nx1 = x1 + ((L - x) / w) * (x2 - x1);
  const double nx2 = x1 + ((R - x) / w) * (x2 - x1);
  const double ny1 = y1 + ((B - y) / h) * (y2 - y1);
  const double ny2 = y1 + ((T - y) / h) * (y2 - y1);
  const double hw = (R - L) / 2;
  const double hh = (T - B) / 2;
  glPushMatrix();
  glTranslatef(L + hw, B + hh, 0);
  glRotatef(r, 0, 0, 1);
  if (_glCoreTextureBind(t)) emit_quad(hw, hh, nx1, ny1, nx2, ny2, colours);
  glPopMatrix();
}

void glCoreTexturePolygonDraw(double cx, double cy, std::span<const PolygonPoint> points,
                              TextureIndex t, double r) {
  glcore_log(5, "glCoreTexturePolygonDraw");
  if (!drawable(t, "glCoreTexturePolygonDraw")) return;
  glPushMatrix();
  glTranslatef(cx, cy, 0);
  glRotatef(r, 0, 0, 1);
  if (_glCoreTextureBind(t)) {
    glCoreBegin(GL_TRIANGLE_STRIP);
    // Points arrive in the same coordinates as (cx, cy) and are made relative to it, so the
    // rotation turns about that point. Their order is strip order, and the clip stack is not
    // consulted.
    for (const PolygonPoint& p : points) glCoreVertex2f(p.px - cx, p.py - cy, p.u, p.v);
    glCoreEnd();
  }
  glPopMatrix();
}

std::vector<uint8_t> glCoreReadPixels(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  const size_t row = 3 * static_cast<size_t>(w);
  std::vector<uint8_t> out(row * static_cast<size_t>(h), 0);
  // Four pixels make a 12-byte row that needs no padding; five make 15 bytes, which OpenGL spaces
  // 16 apart.
  if (row % 4 == 0) {
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
  // OpenGL starts every row it writes on a 4-byte boundary (its default pack alignment,
  // which nothing changes), so read into padded rows and close the gaps.
  const size_t stride = (row + 3) & ~static_cast<size_t>(3);
  static std::vector<uint8_t> padded;  // reused: read-back buffers are not reallocated
  // Zeroing clears the previous read, so a failing glReadPixels yields black and not old pixels.
  padded.assign(stride * static_cast<size_t>(h), 0);
  glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, padded.data());
  for (size_t r = 0; r < static_cast<size_t>(h); ++r)
    std::memcpy(out.data() + r * row, padded.data() + r * stride, row);
  return out;
}

}  // namespace glcore

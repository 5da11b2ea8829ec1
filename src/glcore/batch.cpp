/*
 * Collects vertices into fixed arrays and hands them to OpenGL in one draw call. A batch runs from
 * glCoreBegin, which rewinds the write positions, through the vertex calls, which copy position,
 * texture coordinates and the current colour, to glCoreEnd, which draws what has been written. The
 * colour is shared state that outlives a batch, so a change to it affects later vertices until it
 * is set again.
 */
#include "glcore/batch.h"

#include "core/log.h"
#include "glcore/frame.h"
#include "glcore/gl_interface.h"

namespace glcore {

std::array<float, 2 * glCore_MAX> glCore_varray;
std::array<float, 3 * glCore_MAX> glCore_varray3D;
std::array<float, 2 * glCore_MAX> glCore_tarray;
std::array<uint8_t, 4 * glCore_MAX> glCore_carray;
int glCore_vindex = 0;
int glCore_tindex = 0;
int glCore_cindex = 0;
bool glCore_use3D = false;
std::optional<int> glCore_type;

int glCore_red = 255;
int glCore_green = 255;
int glCore_blue = 255;
int glCore_alpha = 255;

namespace {

bool overflow_reported = false;

// The texture coordinate array always advances by 2 per vertex, so it counts vertices.
bool has_room() {
  // With a capacity of 200 vertices, index 398 still admits the last one and 400 refuses.
  if (glCore_tindex < 2 * glCore_MAX) return true;
  if (!overflow_reported) {
    core::log_error("glCoreVertex: batch full at ", glCore_MAX, " vertices");
    overflow_reported = true;
  }
  return false;
}

void append_rest(double u, double v) {
  glCore_tarray[glCore_tindex] = static_cast<float>(u);
  glCore_tarray[glCore_tindex + 1] = static_cast<float>(v);
  glCore_tindex += 2;
  glCore_carray[glCore_cindex] = static_cast<uint8_t>(glCore_red);
  glCore_carray[glCore_cindex + 1] = static_cast<uint8_t>(glCore_green);
  glCore_carray[glCore_cindex + 2] = static_cast<uint8_t>(glCore_blue);
  glCore_carray[glCore_cindex + 3] = static_cast<uint8_t>(glCore_alpha);
  glCore_cindex += 4;
}

}  // namespace

// 0x80FF4020 gives red 32, green 64, blue 255 and alpha 128.
void glCoreColor(uint32_t c) {
  glCore_red = static_cast<int>(c & 255);
  glCore_green = static_cast<int>((c >> 8) & 255);
  glCore_blue = static_cast<int>((c >> 16) & 255);
  glCore_alpha = static_cast<int>((c >> 24) & 255);
}

// glCore_use3D keeps its value here; the first vertex appended sets it.
void glCoreBegin(int type) {
  glCore_type = type;
  glCore_cindex = 0;
  glCore_vindex = 0;
  glCore_tindex = 0;
  overflow_reported = false;
}

void glCoreVertex2f(double x, double y) {
  glCoreVertex2f(x, y, 0.5, 0.5);
}

// After 130 3D vertices the index is 390, so only five 2D ones fit within the 400 floats.
void glCoreVertex2f(double x, double y, double u, double v) {
  // A batch that switched from 3D to 2D may hold more floats than 2D vertices fit.
  if (!has_room() || glCore_vindex + 2 > 2 * glCore_MAX) return;
  glCore_varray[glCore_vindex] = static_cast<float>(x);
  glCore_varray[glCore_vindex + 1] = static_cast<float>(y);
  glCore_vindex += 2;
  append_rest(u, v);
  glCore_use3D = false;
}

void glCoreVertex3f(double x, double y, double z) {
  glCoreVertex3f(x, y, z, 0.5, 0.5);
}

void glCoreVertex3f(double x, double y, double z, double u, double v) {
  if (!has_room() || glCore_vindex + 3 > 3 * glCore_MAX) return;
  glCore_varray3D[glCore_vindex] = static_cast<float>(x);
  glCore_varray3D[glCore_vindex + 1] = static_cast<float>(y);
  glCore_varray3D[glCore_vindex + 2] = static_cast<float>(z);
  glCore_vindex += 3;
  append_rest(u, v);
  glCore_use3D = true;
}

void glCoreEnd() {
  glcore_log(5, "glCoreEnd");
  if (!glCore_type) return;  // no batch was ever begun
  const int n = glCore_use3D ? 3 : 2;
  // Only the texture coordinate array is switched on or off here; the vertex and colour arrays
  // must already be enabled, or OpenGL does not read through these pointers.
  glVertexPointer(n, GL_FLOAT, 0,
                  glCore_use3D ? static_cast<const void*>(glCore_varray3D.data())
                               : static_cast<const void*>(glCore_varray.data()));
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, glCore_carray.data());
  const int type = *glCore_type;
  if (type == GL_LINES || type == GL_LINE_LOOP || type == GL_LINE_STRIP) {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  } else {
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, glCore_tarray.data());
  }
  // The index counts floats: 8 of them in a 2D batch make 4 vertices, and an empty batch draws
  // none.
  glDrawArrays(type, 0, glCore_vindex / n);
}

}  // namespace glcore

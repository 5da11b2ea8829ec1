#pragma once
// The one process-wide vertex batch (client-side arrays at fixed addresses) and the
// current drawing colour.  Main thread only.  glCoreEnd needs the GL context; the other
// calls make no GL call and allocate nothing.  A vertex past the capacity is refused
// with one ERROR line per batch.  Batches do not nest: every drawing operation of the
// GL core runs a whole batch of its own.
#include <array>
#include <cstdint>
#include <optional>

namespace glcore {

inline constexpr int glCore_MAX = 200;  // vertices per batch

extern std::array<float, 2 * glCore_MAX> glCore_varray;
extern std::array<float, 3 * glCore_MAX> glCore_varray3D;
extern std::array<float, 2 * glCore_MAX> glCore_tarray;
extern std::array<uint8_t, 4 * glCore_MAX> glCore_carray;
// Elements written, not vertices: 2 (or 3) floats, 2 floats and 4 bytes per vertex.
extern int glCore_vindex;
extern int glCore_tindex;
extern int glCore_cindex;
extern bool glCore_use3D;               // the last vertex appended was 3D
extern std::optional<int> glCore_type;  // primitive of the last glCoreBegin

// The current drawing colour, 0 to 255 each, opaque white at start-up.  Every vertex
// appended takes it.  The game reads and writes these directly (it saves them around
// drawing a sprite); a rectangle drawn with corner colours leaves the last corner's.
extern int glCore_red;
extern int glCore_green;
extern int glCore_blue;
extern int glCore_alpha;

// Sets the current colour from a packed colour red | green << 8 | blue << 16 | alpha << 24.
void glCoreColor(uint32_t c);

// Starts an empty batch of the given GL primitive type.
void glCoreBegin(int type);
// Appends a vertex in the current colour; without (u, v) it samples the texture centre
// (0.5, 0.5).
void glCoreVertex2f(double x, double y);
void glCoreVertex2f(double x, double y, double u, double v);
void glCoreVertex3f(double x, double y, double z);
void glCoreVertex3f(double x, double y, double z, double u, double v);
// Draws the batch with one glDrawArrays; lines untextured, every other type textured
// with whatever texture is bound.  The batch stays intact.
void glCoreEnd();

}  // namespace glcore

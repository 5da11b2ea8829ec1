#pragma once
// The OpenGL calls and constants the engine uses, under OpenGL's own names, in namespace
// glcore.  Main thread only, with the GL context current.  Every call checks its arguments
// before anything reaches OpenGL: an integer out of range throws GlArgumentError naming
// the argument's position; a double where an integer is expected (or an integer where a
// float is expected) does not compile.  OpenGL's own error state is never read here.
//
// The constants are plain ints, so this header must not share a translation unit with
// <GL/gl.h>, whose macros carry the same names.  GL_CLAMP is 33071, OpenGL's
// GL_CLAMP_TO_EDGE: every texture that takes the default wrap clamps to its edge texels.
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "glcore/gl_backend.h"

namespace glcore {

inline constexpr int GL_VERTEX_ARRAY = 0x8074;
inline constexpr int GL_COLOR_ARRAY = 0x8076;
inline constexpr int GL_BLEND = 0x0BE2;
inline constexpr int GL_SRC_ALPHA = 0x0302;
inline constexpr int GL_ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr int GL_TRIANGLES = 0x0004;
inline constexpr int GL_TRIANGLE_STRIP = 0x0005;
inline constexpr int GL_TRIANGLE_FAN = 0x0006;
inline constexpr int GL_LINES = 0x0001;
inline constexpr int GL_LINE_STRIP = 0x0003;
inline constexpr int GL_LINE_LOOP = 0x0002;
inline constexpr int GL_POINTS = 0x0000;
inline constexpr int GL_UNSIGNED_BYTE = 0x1401;
inline constexpr int GL_FLOAT = 0x1406;
inline constexpr int GL_PROJECTION = 0x1701;
inline constexpr int GL_MODELVIEW = 0x1700;
inline constexpr int GL_COLOR_BUFFER_BIT = 0x4000;
inline constexpr int GL_TEXTURE_2D = 0x0DE1;
inline constexpr int GL_TEXTURE_COORD_ARRAY = 0x8078;
inline constexpr int GL_SHORT = 0x1402;
inline constexpr int GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr int GL_TEXTURE_MAG_FILTER = 0x2800;
inline constexpr int GL_LINEAR = 0x2601;
inline constexpr int GL_NEAREST = 0x2600;
inline constexpr int GL_LINEAR_MIPMAP_LINEAR = 0x2703;
inline constexpr int GL_RGB = 0x1907;
inline constexpr int GL_RGBA = 0x1908;
inline constexpr int GL_ALPHA = 0x1906;
inline constexpr int GL_SCISSOR_TEST = 0x0C11;
inline constexpr int GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr int GL_TEXTURE_WRAP_T = 0x2803;
inline constexpr int GL_REPEAT = 0x2901;
inline constexpr int GL_CLAMP = 0x812F;  // OpenGL's GL_CLAMP_TO_EDGE, not its GL_CLAMP
inline constexpr int GL_INVALID_VALUE = 0x0501;
inline constexpr int GL_DEPTH_BUFFER_BIT = 0x0100;
inline constexpr int GL_DEPTH_TEST = 0x0B71;
inline constexpr int GL_CULL_FACE = 0x0B44;
inline constexpr int GL_FRONT = 0x0404;
inline constexpr int GL_BACK = 0x0405;
inline constexpr int GL_TRUE = 0x0001;
inline constexpr int GL_LINE_SMOOTH = 0x0B20;

// A GL call refused before it reached OpenGL.
class GlArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

namespace detail {
template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;
template <typename T>
concept Number = (std::integral<T> || std::floating_point<T>)&&!std::same_as<T, bool>;

[[noreturn]] void refuse(const char* op, int position, const char* kind);
}  // namespace detail

// Argument kinds.  Each accepts only the C++ types of its kind; the range is checked by
// the operation so that the error can name the position.
struct GlInt {
  template <detail::Integer I>
  GlInt(I i) : value(static_cast<int32_t>(i)), fits(std::in_range<int32_t>(i)) {}
  int32_t value;
  bool fits;
};
struct GlUint {
  template <detail::Integer I>
  GlUint(I i) : value(static_cast<uint32_t>(i)), fits(std::in_range<uint32_t>(i)) {}
  uint32_t value;
  bool fits;
};
// A float parameter: doubles (and floats) only; an integer does not convert.
struct GlFloat {
  template <std::floating_point F>
  GlFloat(F f) : value(static_cast<float>(f)) {}
  float value;
};
// A real parameter: any number, made a double and then handed over in single precision.
struct GlReal {
  template <detail::Number N>
  GlReal(N n) : value(static_cast<double>(n)) {}
  double value;
  float f() const { return static_cast<float>(value); }
  // glOrtho and glFrustum take doubles: the single-precision value widened back.
  double widened() const { return static_cast<double>(static_cast<float>(value)); }
};

namespace detail {
inline int32_t i(const GlInt& a, const char* op, int pos) {
  if (!a.fits) refuse(op, pos, "an integer from -2147483648 to 2147483647");
  return a.value;
}
inline uint32_t u(const GlUint& a, const char* op, int pos) {
  if (!a.fits) refuse(op, pos, "an integer from 0 to 4294967295");
  return a.value;
}
}  // namespace detail

// Real-argument operations.
inline void glOrtho(GlReal l, GlReal r, GlReal b, GlReal t, GlReal n, GlReal f) {
  gl_backend().ortho(l.widened(), r.widened(), b.widened(), t.widened(), n.widened(), f.widened());
}
inline void glFrustum(GlReal l, GlReal r, GlReal b, GlReal t, GlReal n, GlReal f) {
  gl_backend().frustum(l.widened(), r.widened(), b.widened(), t.widened(), n.widened(),
                       f.widened());
}
inline void glColor4f(GlReal r, GlReal g, GlReal b, GlReal a) {
  gl_backend().color4f(r.f(), g.f(), b.f(), a.f());
}
inline void glTranslatef(GlReal x, GlReal y, GlReal z) {
  gl_backend().translatef(x.f(), y.f(), z.f());
}
inline void glScalef(GlReal x, GlReal y, GlReal z) {
  gl_backend().scalef(x.f(), y.f(), z.f());
}
inline void glRotatef(GlReal angle, GlReal x, GlReal y, GlReal z) {
  gl_backend().rotatef(angle.f(), x.f(), y.f(), z.f());
}

// Array operations: the address is handed over as it is; OpenGL keeps the pointer
// arrays' addresses until the next glDrawArrays.
inline void glVertexPointer(GlInt size, GlInt type, GlInt stride, const void* data) {
  const char* op = "glVertexPointer";
  int32_t a1 = detail::i(size, op, 1), a2 = detail::i(type, op, 2), a3 = detail::i(stride, op, 3);
  gl_backend().vertex_pointer(a1, a2, a3, data);
}
inline void glColorPointer(GlInt size, GlInt type, GlInt stride, const void* data) {
  const char* op = "glColorPointer";
  int32_t a1 = detail::i(size, op, 1), a2 = detail::i(type, op, 2), a3 = detail::i(stride, op, 3);
  gl_backend().color_pointer(a1, a2, a3, data);
}
inline void glTexCoordPointer(GlInt size, GlInt type, GlInt stride, const void* data) {
  const char* op = "glTexCoordPointer";
  int32_t a1 = detail::i(size, op, 1), a2 = detail::i(type, op, 2), a3 = detail::i(stride, op, 3);
  gl_backend().tex_coord_pointer(a1, a2, a3, data);
}
inline void glGenTextures(GlInt n, uint32_t* names) {
  gl_backend().gen_textures(detail::i(n, "glGenTextures", 1), names);
}
inline void glDeleteTextures(GlUint n, const uint32_t* names) {
  gl_backend().delete_textures(detail::u(n, "glDeleteTextures", 1), names);
}
void glTexImage2D(GlInt target, GlInt level, GlInt internal_format, GlInt width, GlInt height,
                  GlInt border, GlInt format, GlInt type, const void* pixels);
void glTexSubImage2D(GlInt target, GlInt level, GlInt xoffset, GlInt yoffset, GlInt width,
                     GlInt height, GlInt format, GlInt type, const void* pixels);
void glReadPixels(GlInt x, GlInt y, GlInt width, GlInt height, GlInt format, GlInt type,
                  void* pixels);

// Direct operations.
inline void glLoadIdentity() {
  gl_backend().load_identity();
}
inline void glClear(GlInt mask) {
  gl_backend().clear(detail::i(mask, "glClear", 1));
}
inline void glClearColor(GlFloat r, GlFloat g, GlFloat b, GlFloat a) {
  gl_backend().clear_color(r.value, g.value, b.value, a.value);
}
inline void glMatrixMode(GlInt mode) {
  gl_backend().matrix_mode(detail::i(mode, "glMatrixMode", 1));
}
inline void glPushMatrix() {
  gl_backend().push_matrix();
}
inline void glPopMatrix() {
  gl_backend().pop_matrix();
}
inline void glEnable(GlInt cap) {
  gl_backend().enable(detail::i(cap, "glEnable", 1));
}
inline void glDisable(GlInt cap) {
  gl_backend().disable(detail::i(cap, "glDisable", 1));
}
inline void glBlendFunc(GlInt s, GlInt d) {
  const char* op = "glBlendFunc";
  int32_t a1 = detail::i(s, op, 1), a2 = detail::i(d, op, 2);
  gl_backend().blend_func(a1, a2);
}
inline void glEnableClientState(GlInt array) {
  gl_backend().enable_client_state(detail::i(array, "glEnableClientState", 1));
}
inline void glDisableClientState(GlInt array) {
  gl_backend().disable_client_state(detail::i(array, "glDisableClientState", 1));
}
inline void glDrawArrays(GlInt mode, GlInt first, GlInt count) {
  const char* op = "glDrawArrays";
  int32_t a1 = detail::i(mode, op, 1), a2 = detail::i(first, op, 2), a3 = detail::i(count, op, 3);
  gl_backend().draw_arrays(a1, a2, a3);
}
inline void glBindTexture(GlUint target, GlUint texture) {
  const char* op = "glBindTexture";
  uint32_t a1 = detail::u(target, op, 1), a2 = detail::u(texture, op, 2);
  gl_backend().bind_texture(a1, a2);
}
inline void glTexParameteri(GlInt target, GlInt pname, GlInt param) {
  const char* op = "glTexParameteri";
  int32_t a1 = detail::i(target, op, 1), a2 = detail::i(pname, op, 2), a3 = detail::i(param, op, 3);
  gl_backend().tex_parameteri(a1, a2, a3);
}
inline void glLineWidth(GlFloat width) {
  gl_backend().line_width(width.value);
}
// Only the low 8 bits of the flag reach OpenGL's boolean.
inline void glDepthMask(GlInt flag) {
  gl_backend().depth_mask(static_cast<uint8_t>(detail::i(flag, "glDepthMask", 1) & 0xFF));
}
inline void glCullFace(GlInt mode) {
  gl_backend().cull_face(detail::i(mode, "glCullFace", 1));
}

}  // namespace glcore

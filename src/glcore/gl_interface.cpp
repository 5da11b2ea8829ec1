/*
 * Holds the GL calls with the longest argument lists, along with the one function that throws for
 * every refused argument. Integers arrive already narrowed to 32 bits with a flag saying whether
 * they fitted. Each call tests those flags through detail::i and reaches the current backend only
 * when all have passed, so a refused call leaves OpenGL untouched.
 */
#include "glcore/gl_interface.h"

namespace glcore {

namespace detail {
// A width of 3000000000 passed to glTexImage2D gives "glTexImage2D: argument 4 must be an integer
// from -2147483648 to 2147483647".
void refuse(const char* op, int position, const char* kind) {
  throw GlArgumentError(std::string(op) + ": argument " + std::to_string(position) + " must be " +
                        kind);
}
}  // namespace detail

void glTexImage2D(GlInt target, GlInt level, GlInt internal_format, GlInt width, GlInt height,
                  GlInt border, GlInt format, GlInt type, const void* pixels) {
  const char* op = "glTexImage2D";
  // Checked first to last, so the first bad argument is the one reported.
  int32_t a1 = detail::i(target, op, 1), a2 = detail::i(level, op, 2),
          a3 = detail::i(internal_format, op, 3), a4 = detail::i(width, op, 4),
          a5 = detail::i(height, op, 5), a6 = detail::i(border, op, 6),
          a7 = detail::i(format, op, 7), a8 = detail::i(type, op, 8);
  gl_backend().tex_image_2d(a1, a2, a3, a4, a5, a6, a7, a8, pixels);
}

void glTexSubImage2D(GlInt target, GlInt level, GlInt xoffset, GlInt yoffset, GlInt width,
                     GlInt height, GlInt format, GlInt type, const void* pixels) {
  const char* op = "glTexSubImage2D";
  int32_t a1 = detail::i(target, op, 1), a2 = detail::i(level, op, 2),
          a3 = detail::i(xoffset, op, 3), a4 = detail::i(yoffset, op, 4),
          a5 = detail::i(width, op, 5), a6 = detail::i(height, op, 6),
          a7 = detail::i(format, op, 7), a8 = detail::i(type, op, 8);
  gl_backend().tex_sub_image_2d(a1, a2, a3, a4, a5, a6, a7, a8, pixels);
}

// OpenGL writes through pixels. At its default pack alignment of 4, RGB rows 5 pixels wide start
// 16 bytes apart, not 15.
void glReadPixels(GlInt x, GlInt y, GlInt width, GlInt height, GlInt format, GlInt type,
                  void* pixels) {
  const char* op = "glReadPixels";
  int32_t a1 = detail::i(x, op, 1), a2 = detail::i(y, op, 2), a3 = detail::i(width, op, 3),
          a4 = detail::i(height, op, 4), a5 = detail::i(format, op, 5), a6 = detail::i(type, op, 6);
  gl_backend().read_pixels(a1, a2, a3, a4, a5, a6, pixels);
}

}  // namespace glcore

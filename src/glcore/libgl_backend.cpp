// The only file of the engine, besides the host's frame set-up, that calls libGL.
#include <GL/gl.h>

#include "glcore/gl_backend.h"

namespace glcore {
namespace {

// Holds no state of its own, so one instance serves the whole program. The leading :: selects
// libGL's functions, as glcore has wrappers with the same names. Casts to GLenum leave the
// non-negative constants unchanged.
class LibGlBackend final : public GlBackend {
 public:
  void ortho(double l, double r, double b, double t, double n, double f) override {
    ::glOrtho(l, r, b, t, n, f);
  }
  void frustum(double l, double r, double b, double t, double n, double f) override {
    ::glFrustum(l, r, b, t, n, f);
  }
  void color4f(float r, float g, float b, float a) override { ::glColor4f(r, g, b, a); }
  void translatef(float x, float y, float z) override { ::glTranslatef(x, y, z); }
  void scalef(float x, float y, float z) override { ::glScalef(x, y, z); }
  void rotatef(float a, float x, float y, float z) override { ::glRotatef(a, x, y, z); }
  // A stride of 0 means tightly packed elements. The data is read at draw time, so it must outlive
  // this call.
  void vertex_pointer(int32_t size, int32_t type, int32_t stride, const void* data) override {
    ::glVertexPointer(size, static_cast<GLenum>(type), stride, data);
  }
  void color_pointer(int32_t size, int32_t type, int32_t stride, const void* data) override {
    ::glColorPointer(size, static_cast<GLenum>(type), stride, data);
  }
  void tex_coord_pointer(int32_t size, int32_t type, int32_t stride, const void* data) override {
    ::glTexCoordPointer(size, static_cast<GLenum>(type), stride, data);
  }
  // Without a usable context names may stay unwritten, which is why _glCoreTextureInit zeroes the
  // name first and tests it afterwards.
  void gen_textures(int32_t n, uint32_t* names) override { ::glGenTextures(n, names); }
  // The count turns signed here: 4294967295 would become -1, which OpenGL rejects without deleting
  // anything. Deleting a bound texture puts the binding back to 0.
  void delete_textures(uint32_t n, const uint32_t* names) override {
    ::glDeleteTextures(static_cast<GLsizei>(n), names);
  }
  void tex_image_2d(int32_t target, int32_t level, int32_t internal_format, int32_t width,
                    int32_t height, int32_t border, int32_t format, int32_t type,
                    const void* pixels) override {
    ::glTexImage2D(static_cast<GLenum>(target), level, internal_format, width, height, border,
                   static_cast<GLenum>(format), static_cast<GLenum>(type), pixels);
  }
  // Replaces texels in storage that tex_image_2d has already allocated for the bound texture.
  void tex_sub_image_2d(int32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                        int32_t width, int32_t height, int32_t format, int32_t type,
                        const void* pixels) override {
    ::glTexSubImage2D(static_cast<GLenum>(target), level, xoffset, yoffset, width, height,
                      static_cast<GLenum>(format), static_cast<GLenum>(type), pixels);
  }
  void read_pixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                   int32_t type, void* pixels) override {
    ::glReadPixels(x, y, width, height, static_cast<GLenum>(format), static_cast<GLenum>(type),
                   pixels);
  }
  void load_identity() override { ::glLoadIdentity(); }
  // The mask is a set of bits: colour and depth together are 0x4000 | 0x0100 = 0x4100.
  void clear(int32_t mask) override { ::glClear(static_cast<GLbitfield>(mask)); }
  void clear_color(float r, float g, float b, float a) override { ::glClearColor(r, g, b, a); }
  void matrix_mode(int32_t mode) override { ::glMatrixMode(static_cast<GLenum>(mode)); }
  void push_matrix() override { ::glPushMatrix(); }
  void pop_matrix() override { ::glPopMatrix(); }
  void enable(int32_t cap) override { ::glEnable(static_cast<GLenum>(cap)); }
  void disable(int32_t cap) override { ::glDisable(static_cast<GLenum>(cap)); }
  void blend_func(int32_t s, int32_t d) override {
    ::glBlendFunc(static_cast<GLenum>(s), static_cast<GLenum>(d));
  }
  void enable_client_state(int32_t a) override { ::glEnableClientState(static_cast<GLenum>(a)); }
  void disable_client_state(int32_t a) override { ::glDisableClientState(static_cast<GLenum>(a)); }
  // Reads elements first to first + count - 1 from every enabled array, so each of them must be
  // that long.
  void draw_arrays(int32_t mode, int32_t first, int32_t count) override {
    ::glDrawArrays(static_cast<GLenum>(mode), first, count);
  }
  void bind_texture(uint32_t target, uint32_t texture) override {
    ::glBindTexture(target, texture);
  }
  void tex_parameteri(int32_t target, int32_t pname, int32_t param) override {
    ::glTexParameteri(static_cast<GLenum>(target), static_cast<GLenum>(pname), param);
  }
  void line_width(float width) override { ::glLineWidth(width); }
  // Zero turns depth writes off. The wrapper keeps the low 8 bits, so a flag of 256 arrives here
  // as 0.
  void depth_mask(uint8_t flag) override { ::glDepthMask(flag); }
  void cull_face(int32_t mode) override { ::glCullFace(static_cast<GLenum>(mode)); }
};

LibGlBackend the_libgl_backend;
// Never null: it starts at the libGL backend, and set_gl_backend replaces a null argument with
// that same address, so gl_backend can dereference it unchecked.
GlBackend* current_backend = &the_libgl_backend;

}  // namespace

GlBackend& gl_backend() {
  return *current_backend;
}
// An installed backend must stay alive until another replaces it. Switching carries no GL state
// across: texture names and enabled arrays recorded by the core belong to the earlier backend, and
// glcore_startup clears those records.
void set_gl_backend(GlBackend* backend) {
  current_backend = backend ? backend : &the_libgl_backend;
}
// Returns the libGL backend even while another one is installed.
GlBackend& libgl_backend() {
  return the_libgl_backend;
}

}  // namespace glcore

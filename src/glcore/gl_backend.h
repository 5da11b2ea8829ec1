#pragma once
// The seam between the GL core and OpenGL: one virtual call per OpenGL function the
// engine uses.  The libGL backend forwards to the current GLX context (main thread only,
// context current); the recording backend of the tests (tests/support/recording_gl.h) stands
// in for it there.
// A backend checks nothing: the GL interface (gl_interface.h) has already converted
// and range-checked every argument.
#include <cstdint>

namespace glcore {

class GlBackend {
 public:
  virtual ~GlBackend() = default;

  virtual void ortho(double l, double r, double b, double t, double n, double f) = 0;
  virtual void frustum(double l, double r, double b, double t, double n, double f) = 0;
  virtual void color4f(float r, float g, float b, float a) = 0;
  virtual void translatef(float x, float y, float z) = 0;
  virtual void scalef(float x, float y, float z) = 0;
  virtual void rotatef(float angle, float x, float y, float z) = 0;
  virtual void vertex_pointer(int32_t size, int32_t type, int32_t stride, const void* data) = 0;
  virtual void color_pointer(int32_t size, int32_t type, int32_t stride, const void* data) = 0;
  virtual void tex_coord_pointer(int32_t size, int32_t type, int32_t stride, const void* data) = 0;
  virtual void gen_textures(int32_t n, uint32_t* names) = 0;
  virtual void delete_textures(uint32_t n, const uint32_t* names) = 0;
  virtual void tex_image_2d(int32_t target, int32_t level, int32_t internal_format, int32_t width,
                            int32_t height, int32_t border, int32_t format, int32_t type,
                            const void* pixels) = 0;
  virtual void tex_sub_image_2d(int32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                                int32_t width, int32_t height, int32_t format, int32_t type,
                                const void* pixels) = 0;
  virtual void read_pixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                           int32_t type, void* pixels) = 0;
  virtual void load_identity() = 0;
  virtual void clear(int32_t mask) = 0;
  virtual void clear_color(float r, float g, float b, float a) = 0;
  virtual void matrix_mode(int32_t mode) = 0;
  virtual void push_matrix() = 0;
  virtual void pop_matrix() = 0;
  virtual void enable(int32_t cap) = 0;
  virtual void disable(int32_t cap) = 0;
  virtual void blend_func(int32_t sfactor, int32_t dfactor) = 0;
  virtual void enable_client_state(int32_t array) = 0;
  virtual void disable_client_state(int32_t array) = 0;
  virtual void draw_arrays(int32_t mode, int32_t first, int32_t count) = 0;
  virtual void bind_texture(uint32_t target, uint32_t texture) = 0;
  virtual void tex_parameteri(int32_t target, int32_t pname, int32_t param) = 0;
  virtual void line_width(float width) = 0;
  virtual void depth_mask(uint8_t flag) = 0;
  virtual void cull_face(int32_t mode) = 0;
};

// The backend every GL call goes to: the libGL one unless a test or benchmark installed
// another.  set_gl_backend(nullptr) restores libGL.  The backend is not owned.
GlBackend& gl_backend();
void set_gl_backend(GlBackend* backend);
GlBackend& libgl_backend();

}  // namespace glcore

#pragma once
// A GL backend that draws nothing and records what it is asked: every call (readable as
// text such as "glEnable(GL_TEXTURE_2D)"), every batch drawn (with its vertices carried
// through the tracked model-view matrix) and every pixel upload.  For tests and
// benchmarks; install it with set_gl_backend.  Not thread-safe, like the GL core.
// With recording off it only counts calls and uploaded bytes and allocates nothing.
// Given a backend to forward to, it passes every call on after noting it (texture names
// and read-back pixels then come from that backend).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "glcore/gl_backend.h"

namespace glcore {

struct RecordedCall {
  const char* name;            // the OpenGL function, e.g. "glBindTexture"
  std::array<double, 9> args;  // the numeric arguments in order (pointers left out)
  int nargs;
  const void* pointer;  // the array argument, if any
};

struct RecordedVertex {
  double x, y;  // after the model-view matrix (z ignored)
  double u, v;
  uint8_t r, g, b, a;
};

struct RecordedDraw {
  int mode;
  bool textured;     // GL_TEXTURE_2D enabled at the draw
  uint32_t texture;  // bound texture name
  std::vector<RecordedVertex> vertices;
};

struct RecordedUpload {
  uint32_t texture;
  int width, height, format;
  bool sub_image;
  std::vector<uint8_t> pixels;  // the image as OpenGL reads it (rows from 4-byte boundaries)
};

class RecordingGl final : public GlBackend {
 public:
  bool recording = true;
  GlBackend* forward = nullptr;
  uint32_t next_name = 1;      // glGenTextures hands out rising names from here
  bool fail_generate = false;  // glGenTextures then writes 0

  std::vector<RecordedCall> calls;
  std::vector<RecordedDraw> draws;
  std::vector<RecordedUpload> uploads;
  int64_t call_count = 0;
  int64_t upload_bytes = 0;  // pixel bytes handed to glTexImage2D / glTexSubImage2D
  int matrix_depth = 0;      // pushes minus pops

  // The calls as text, one per call, e.g. "glBindTexture(GL_TEXTURE_2D, 3)".
  std::vector<std::string> text() const;
  // Only the calls of one function, as text.
  std::vector<std::string> text_of(const std::string& name) const;
  void clear();

  void ortho(double l, double r, double b, double t, double n, double f) override;
  void frustum(double l, double r, double b, double t, double n, double f) override;
  void color4f(float r, float g, float b, float a) override;
  void translatef(float x, float y, float z) override;
  void scalef(float x, float y, float z) override;
  void rotatef(float angle, float x, float y, float z) override;
  void vertex_pointer(int32_t size, int32_t type, int32_t stride, const void* data) override;
  void color_pointer(int32_t size, int32_t type, int32_t stride, const void* data) override;
  void tex_coord_pointer(int32_t size, int32_t type, int32_t stride, const void* data) override;
  void gen_textures(int32_t n, uint32_t* names) override;
  void delete_textures(uint32_t n, const uint32_t* names) override;
  void tex_image_2d(int32_t target, int32_t level, int32_t internal_format, int32_t width,
                    int32_t height, int32_t border, int32_t format, int32_t type,
                    const void* pixels) override;
  void tex_sub_image_2d(int32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                        int32_t width, int32_t height, int32_t format, int32_t type,
                        const void* pixels) override;
  // Writes a known pattern the way OpenGL does under its default pack alignment of 4:
  // byte k of pixel (col, row) is (row * 7 + col * 3 + k) & 255, and each row but the
  // last is padded to a multiple of 4 bytes with 0xEE.
  void read_pixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                   int32_t type, void* pixels) override;
  void load_identity() override;
  void clear(int32_t mask) override;
  void clear_color(float r, float g, float b, float a) override;
  void matrix_mode(int32_t mode) override;
  void push_matrix() override;
  void pop_matrix() override;
  void enable(int32_t cap) override;
  void disable(int32_t cap) override;
  void blend_func(int32_t s, int32_t d) override;
  void enable_client_state(int32_t array) override;
  void disable_client_state(int32_t array) override;
  void draw_arrays(int32_t mode, int32_t first, int32_t count) override;
  void bind_texture(uint32_t target, uint32_t texture) override;
  void tex_parameteri(int32_t target, int32_t pname, int32_t param) override;
  void line_width(float width) override;
  void depth_mask(uint8_t flag) override;
  void cull_face(int32_t mode) override;

 private:
  // 2D affine model-view matrix (a c e / b d f), enough for translate, rotate about z
  // and scale.
  struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  };
  void record(const char* name, std::initializer_list<double> args, const void* pointer = nullptr);
  void upload(uint32_t w, bool sub, int32_t width, int32_t height, int32_t format,
              const void* pixels);

  std::vector<Affine> stack_{Affine{}};
  bool texturing_ = false;
  uint32_t bound_ = 0;
  int vertex_size_ = 2;
  const void* vertex_ptr_ = nullptr;
  const void* color_ptr_ = nullptr;
  const void* tex_ptr_ = nullptr;
};

}  // namespace glcore

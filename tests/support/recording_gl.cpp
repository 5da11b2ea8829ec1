/*
 * Notes GL calls as numbers and follows just enough GL state to explain draws and uploads. A
 * typical override first calls record(), then passes the call to forward if one is set, then
 * updates the tracked state: the matrix stack, the bound texture, the texturing switch or an array
 * pointer. draw_arrays() and upload() use that state, so their records depend on the calls made
 * before them. Text is built only when text() or text_of() asks, by turning the stored numbers
 * back into names.
 */
#include "support/recording_gl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "glcore/batch.h"
#include "glcore/gl_interface.h"

namespace glcore {

namespace {

// Null for a value not listed here, which call_text() then prints as a number.
const char* enum_name(int v) {
  switch (v) {
    case GL_VERTEX_ARRAY:
      return "GL_VERTEX_ARRAY";
    case GL_COLOR_ARRAY:
      return "GL_COLOR_ARRAY";
    case GL_TEXTURE_COORD_ARRAY:
      return "GL_TEXTURE_COORD_ARRAY";
    case GL_BLEND:
      return "GL_BLEND";
    case GL_SRC_ALPHA:
      return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA:
      return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_UNSIGNED_BYTE:
      return "GL_UNSIGNED_BYTE";
    case GL_FLOAT:
      return "GL_FLOAT";
    case GL_SHORT:
      return "GL_SHORT";
    case GL_PROJECTION:
      return "GL_PROJECTION";
    case GL_MODELVIEW:
      return "GL_MODELVIEW";
    case GL_TEXTURE_2D:
      return "GL_TEXTURE_2D";
    case GL_TEXTURE_MIN_FILTER:
      return "GL_TEXTURE_MIN_FILTER";
    case GL_TEXTURE_MAG_FILTER:
      return "GL_TEXTURE_MAG_FILTER";
    case GL_TEXTURE_WRAP_S:
      return "GL_TEXTURE_WRAP_S";
    case GL_TEXTURE_WRAP_T:
      return "GL_TEXTURE_WRAP_T";
    case GL_LINEAR:
      return "GL_LINEAR";
    case GL_NEAREST:
      return "GL_NEAREST";
    case GL_LINEAR_MIPMAP_LINEAR:
      return "GL_LINEAR_MIPMAP_LINEAR";
    case GL_REPEAT:
      return "GL_REPEAT";
    case GL_CLAMP:
      return "GL_CLAMP";
    case GL_RGB:
      return "GL_RGB";
    case GL_RGBA:
      return "GL_RGBA";
    case GL_ALPHA:
      return "GL_ALPHA";
    case GL_SCISSOR_TEST:
      return "GL_SCISSOR_TEST";
    case GL_DEPTH_TEST:
      return "GL_DEPTH_TEST";
    case GL_CULL_FACE:
      return "GL_CULL_FACE";
    case GL_LINE_SMOOTH:
      return "GL_LINE_SMOOTH";
    case GL_FRONT:
      return "GL_FRONT";
    case GL_BACK:
      return "GL_BACK";
    default:
      return nullptr;
  }
}

// Kept apart from enum_name() because the primitive modes are the small numbers 0 to 6, used here
// as the index: 4 gives GL_TRIANGLES.
const char* primitive_name(int v) {
  static const char* names[] = {"GL_POINTS",      "GL_LINES",     "GL_LINE_LOOP",
                                "GL_LINE_STRIP",  "GL_TRIANGLES", "GL_TRIANGLE_STRIP",
                                "GL_TRIANGLE_FAN"};
  return v >= 0 && v <= 6 ? names[v] : nullptr;
}

// Only the start address of a batch array is recognised, so a pointer into its middle reads as
// "data". The comparison is made when the text is built, not when the call was recorded.
const char* pointer_name(const void* p) {
  if (p == glCore_varray.data()) return "varray";
  if (p == glCore_varray3D.data()) return "varray3D";
  if (p == glCore_carray.data()) return "carray";
  if (p == glCore_tarray.data()) return "tarray";
  return "data";
}

// Which arguments of a call are GL enums, as a bit per position.
unsigned enum_positions(const std::string& n) {
  if (n == "glEnable" || n == "glDisable" || n == "glEnableClientState" ||
      n == "glDisableClientState" || n == "glMatrixMode" || n == "glBindTexture" ||
      n == "glCullFace")
    return 1u << 0;
  if (n == "glBlendFunc") return 3u;
  if (n == "glVertexPointer" || n == "glColorPointer" || n == "glTexCoordPointer") return 1u << 1;
  if (n == "glTexParameteri") return 7u;
  // Target, internal format, format and type. Level, sizes and border stay numbers, so a width
  // that happens to equal an enum is not given its name.
  if (n == "glTexImage2D") return 1u << 0 | 1u << 2 | 1u << 6 | 1u << 7;
  if (n == "glTexSubImage2D") return 1u << 0 | 1u << 6 | 1u << 7;
  if (n == "glReadPixels") return 1u << 4 | 1u << 5;
  return 0;
}

std::string number(double v) {
  char buf[32];
  // Nine significant digits are enough to tell any two floats apart: a float 0.1 shows as
  // 0.100000001, while a whole 3 stays 3.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string call_text(const RecordedCall& c) {
  const std::string name = c.name;
  const unsigned enums = enum_positions(name);
  std::string out = name + "(";
  for (int i = 0; i < c.nargs; ++i) {
    if (i) out += ", ";
    const double v = c.args[static_cast<size_t>(i)];
    const char* sym = nullptr;
    if (name == "glDrawArrays" && i == 0) sym = primitive_name(static_cast<int>(v));
    if ((enums >> i) & 1u) sym = enum_name(static_cast<int>(v));
    // The mask is a set of bits, so it is matched as a whole; a mask outside these two, such as
    // depth alone, is printed as a number.
    if (name == "glClear" && i == 0) {
      const int m = static_cast<int>(v);
      if (m == GL_COLOR_BUFFER_BIT) sym = "GL_COLOR_BUFFER_BIT";
      if (m == (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT))
        sym = "GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT";
    }
    out += sym ? std::string(sym) : number(v);
  }
  // A null pointer is left out, so glTexImage2D without pixels ends at its type.
  if (c.pointer) out += std::string(c.nargs ? ", " : "") + pointer_name(c.pointer);
  return out + ")";
}

// 0 for an unlisted format, so upload() counts no bytes and copies no pixels for it.
int bytes_per_pixel(int format) {
  return format == GL_ALPHA ? 1 : format == GL_RGB ? 3 : format == GL_RGBA ? 4 : 0;
}

}  // namespace

std::vector<std::string> RecordingGl::text() const {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(call_text(c));
  return out;
}

std::vector<std::string> RecordingGl::text_of(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (name == c.name) out.push_back(call_text(c));
  return out;
}

// Empties the records and the two counters only. The matrix stack, matrix_depth, bound texture,
// array pointers and next_name carry on, so clearing between frames does not upset the tracked
// state.
void RecordingGl::clear() {
  calls.clear();
  draws.clear();
  uploads.clear();
  call_count = 0;
  upload_bytes = 0;
}

// The name pointer is kept as given, not copied, so it must outlive the record; the callers here
// pass literals.
void RecordingGl::record(const char* name, std::initializer_list<double> args,
                         const void* pointer) {
  ++call_count;
  if (!recording) return;
  RecordedCall c{name, {}, static_cast<int>(args.size()), pointer};
  // args has nine places, so a call with more numbers would need a larger array; glTexImage2D uses
  // eight. Unused places stay zero.
  std::copy(args.begin(), args.end(), c.args.begin());
  calls.push_back(c);
}

void RecordingGl::upload(uint32_t texture, bool sub, int32_t width, int32_t height, int32_t format,
                         const void* pixels) {
  // Row padding is not counted: a 5 x 2 GL_RGB image has rows of 15 bytes and adds 30 to
  // upload_bytes.
  const int64_t row = static_cast<int64_t>(width) * bytes_per_pixel(format);
  const int64_t bytes = row * height;
  upload_bytes += bytes;
  if (!recording) return;
  RecordedUpload u{texture, width, height, format, sub, {}};
  const auto* p = static_cast<const uint8_t*>(pixels);
  // Rows are read the way OpenGL reads them: each from a 4-byte boundary.
  const int64_t stride = (row + 3) & ~int64_t{3};
  // With 15-byte rows the stride is 16, so row 1 is copied from bytes 16 to 30 and byte 15 is
  // skipped. Null pixels, which in glTexImage2D only reserve storage, leave u.pixels empty though
  // their bytes were counted.
  if (p && bytes > 0)
    for (int64_t r = 0; r < height; ++r)
      u.pixels.insert(u.pixels.end(), p + r * stride, p + r * stride + row);
  uploads.push_back(std::move(u));
}

void RecordingGl::ortho(double l, double r, double b, double t, double n, double f) {
  record("glOrtho", {l, r, b, t, n, f});
  if (forward) forward->ortho(l, r, b, t, n, f);
}
void RecordingGl::frustum(double l, double r, double b, double t, double n, double f) {
  record("glFrustum", {l, r, b, t, n, f});
  if (forward) forward->frustum(l, r, b, t, n, f);
}
void RecordingGl::color4f(float r, float g, float b, float a) {
  record("glColor4f", {r, g, b, a});
  if (forward) forward->color4f(r, g, b, a);
}
void RecordingGl::translatef(float x, float y, float z) {
  record("glTranslatef", {x, y, z});
  if (forward) forward->translatef(x, y, z);
  // The move is multiplied in from the right, as in OpenGL, so the scale and turn already there
  // apply to it: after scalef(2, 2, 1) on the identity, translatef(3, 0, 0) adds 6 to e.
  Affine& m = stack_.back();
  m.e += m.a * x + m.c * y;
  m.f += m.b * x + m.d * y;
}
void RecordingGl::scalef(float x, float y, float z) {
  record("glScalef", {x, y, z});
  if (forward) forward->scalef(x, y, z);
  Affine& m = stack_.back();
  m.a *= x;
  m.b *= x;
  m.c *= y;
  m.d *= y;
}
void RecordingGl::rotatef(float angle, float x, float y, float z) {
  record("glRotatef", {angle, x, y, z});
  if (forward) forward->rotatef(angle, x, y, z);
  if (x != 0 || y != 0 || z == 0) return;  // only turns about z are tracked
  // With x and y zero only the sign of z matters, since OpenGL normalises the axis; a negative z
  // turns the other way.
  const double rad = static_cast<double>(angle) * M_PI / 180.0 * (z > 0 ? 1 : -1);
  const double cs = std::cos(rad), sn = std::sin(rad);
  Affine& m = stack_.back();
  // The old values are needed because a and b are overwritten before c and d are worked out from
  // them. From the identity, 90 degrees about +z gives a = 0, b = 1, c = -1, d = 0 up to rounding,
  // which takes (1, 0) to (0, 1).
  const Affine o = m;
  m.a = o.a * cs + o.c * sn;
  m.b = o.b * cs + o.d * sn;
  m.c = -o.a * sn + o.c * cs;
  m.d = -o.b * sn + o.d * cs;
}
void RecordingGl::vertex_pointer(int32_t size, int32_t type, int32_t stride, const void* data) {
  record("glVertexPointer", {double(size), double(type), double(stride)}, data);
  if (forward) forward->vertex_pointer(size, type, stride, data);
  // The array itself is read only in draw_arrays(), so it must still be valid and filled by then.
  vertex_size_ = size;
  vertex_ptr_ = data;
}
void RecordingGl::color_pointer(int32_t size, int32_t type, int32_t stride, const void* data) {
  record("glColorPointer", {double(size), double(type), double(stride)}, data);
  if (forward) forward->color_pointer(size, type, stride, data);
  color_ptr_ = data;
}
void RecordingGl::tex_coord_pointer(int32_t size, int32_t type, int32_t stride, const void* data) {
  record("glTexCoordPointer", {double(size), double(type), double(stride)}, data);
  if (forward) forward->tex_coord_pointer(size, type, stride, data);
  tex_ptr_ = data;
}
void RecordingGl::gen_textures(int32_t n, uint32_t* names) {
  record("glGenTextures", {double(n)});
  // next_name and fail_generate play no part when forwarding.
  if (forward) return forward->gen_textures(n, names);
  for (int32_t i = 0; i < n; ++i) names[i] = fail_generate ? 0 : next_name++;
}
void RecordingGl::delete_textures(uint32_t n, const uint32_t* names) {
  // Only the first name is noted beside the count; names is not read when n is 0.
  record("glDeleteTextures", {double(n), n > 0 ? double(names[0]) : 0.0});
  if (forward) forward->delete_textures(n, names);
}
void RecordingGl::tex_image_2d(int32_t target, int32_t level, int32_t internal_format,
                               int32_t width, int32_t height, int32_t border, int32_t format,
                               int32_t type, const void* pixels) {
  record("glTexImage2D",
         {double(target), double(level), double(internal_format), double(width), double(height),
          double(border), double(format), double(type)},
         pixels);
  if (forward)
    forward->tex_image_2d(target, level, internal_format, width, height, border, format, type,
                          pixels);
  // The image is credited to the texture last bound through this object.
  upload(bound_, false, width, height, format, pixels);
}
void RecordingGl::tex_sub_image_2d(int32_t target, int32_t level, int32_t xoffset, int32_t yoffset,
                                   int32_t width, int32_t height, int32_t format, int32_t type,
                                   const void* pixels) {
  record("glTexSubImage2D",
         {double(target), double(level), double(xoffset), double(yoffset), double(width),
          double(height), double(format), double(type)},
         pixels);
  if (forward)
    forward->tex_sub_image_2d(target, level, xoffset, yoffset, width, height, format, type, pixels);
  // The offsets are found only in the call record, not in the upload record.
  upload(bound_, true, width, height, format, pixels);
}
void RecordingGl::read_pixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                              int32_t type, void* pixels) {
  record("glReadPixels",
         {double(x), double(y), double(width), double(height), double(format), double(type)},
         pixels);
  if (forward) return forward->read_pixels(x, y, width, height, format, type, pixels);
  // The buffer needs (height - 1) * stride + row bytes, as the last row gets no padding: 5 x 2
  // pixels take 16 + 15 = 31.
  const size_t row = 3 * static_cast<size_t>(width);
  const size_t stride = (row + 3) & ~size_t{3};
  auto* out = static_cast<uint8_t*>(pixels);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* line = out + static_cast<size_t>(r) * stride;
    for (int32_t c = 0; c < width; ++c)
      for (int k = 0; k < 3; ++k) line[3 * c + k] = static_cast<uint8_t>((r * 7 + c * 3 + k) & 255);
    if (r + 1 < height) std::memset(line + row, 0xEE, stride - row);
  }
}
void RecordingGl::load_identity() {
  record("glLoadIdentity", {});
  if (forward) forward->load_identity();
  // Replaces only the top entry, so matrices saved by push_matrix() survive.
  stack_.back() = Affine{};
}
void RecordingGl::clear(int32_t mask) {
  record("glClear", {double(mask)});
  if (forward) forward->clear(mask);
}
void RecordingGl::clear_color(float r, float g, float b, float a) {
  record("glClearColor", {r, g, b, a});
  if (forward) forward->clear_color(r, g, b, a);
}
void RecordingGl::matrix_mode(int32_t mode) {
  record("glMatrixMode", {double(mode)});
  if (forward) forward->matrix_mode(mode);
}
void RecordingGl::push_matrix() {
  record("glPushMatrix", {});
  if (forward) forward->push_matrix();
  ++matrix_depth;
  stack_.push_back(stack_.back());
}
void RecordingGl::pop_matrix() {
  record("glPopMatrix", {});
  if (forward) forward->pop_matrix();
  // Counted even when the stack is down to its last entry, so a surplus pop shows as a negative
  // depth, while stack_.back() still has an entry to return.
  --matrix_depth;
  if (stack_.size() > 1) stack_.pop_back();
}
void RecordingGl::enable(int32_t cap) {
  record("glEnable", {double(cap)});
  if (forward) forward->enable(cap);
  // Of the capabilities only texturing is followed, for the textured flag of later draws.
  if (cap == GL_TEXTURE_2D) texturing_ = true;
}
void RecordingGl::disable(int32_t cap) {
  record("glDisable", {double(cap)});
  if (forward) forward->disable(cap);
  if (cap == GL_TEXTURE_2D) texturing_ = false;
}
void RecordingGl::blend_func(int32_t s, int32_t d) {
  record("glBlendFunc", {double(s), double(d)});
  if (forward) forward->blend_func(s, d);
}
void RecordingGl::enable_client_state(int32_t a) {
  record("glEnableClientState", {double(a)});
  if (forward) forward->enable_client_state(a);
}
void RecordingGl::disable_client_state(int32_t a) {
  record("glDisableClientState", {double(a)});
  if (forward) forward->disable_client_state(a);
}
void RecordingGl::draw_arrays(int32_t mode, int32_t first, int32_t count) {
  record("glDrawArrays", {double(mode), double(first), double(count)});
  if (forward) forward->draw_arrays(mode, first, count);
  if (!recording) return;
  RecordedDraw d{mode, texturing_, bound_, {}};
  const auto* pos = static_cast<const float*>(vertex_ptr_);
  const auto* tex = static_cast<const float*>(tex_ptr_);
  const auto* col = static_cast<const uint8_t*>(color_ptr_);
  const Affine& m = stack_.back();
  // Without a position or colour pointer the draw is still recorded, with no vertices. Positions
  // are read as floats and colours as four bytes, both tightly packed.
  for (int32_t i = first; i < first + count && pos && col; ++i) {
    const double x = pos[i * vertex_size_], y = pos[i * vertex_size_ + 1];
    // With a = 2, c = 0 and e = 6, an x of 1 is stored as 8.
    RecordedVertex v{
        m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f, 0, 0, col[4 * i], col[4 * i + 1],
        col[4 * i + 2],          col[4 * i + 3]};
    if (tex) {
      v.u = tex[2 * i];
      v.v = tex[2 * i + 1];
    }
    d.vertices.push_back(v);
  }
  draws.push_back(std::move(d));
}
void RecordingGl::bind_texture(uint32_t target, uint32_t texture) {
  record("glBindTexture", {double(target), double(texture)});
  if (forward) forward->bind_texture(target, texture);
  // Later draws and uploads are recorded under this name.
  bound_ = texture;
}
void RecordingGl::tex_parameteri(int32_t target, int32_t pname, int32_t param) {
  record("glTexParameteri", {double(target), double(pname), double(param)});
  if (forward) forward->tex_parameteri(target, pname, param);
}
void RecordingGl::line_width(float width) {
  record("glLineWidth", {width});
  if (forward) forward->line_width(width);
}
void RecordingGl::depth_mask(uint8_t flag) {
  record("glDepthMask", {double(flag)});
  if (forward) forward->depth_mask(flag);
}
void RecordingGl::cull_face(int32_t mode) {
  record("glCullFace", {double(mode)});
  if (forward) forward->cull_face(mode);
}

}  // namespace glcore

#include "glcore/texture.h"

#include <cstring>

#include "core/assert.h"
#include "core/log.h"
#include "glcore/frame.h"

namespace glcore {

std::deque<TextureEntry> glCore_textures;
TextureIndex glCore_tidx = 0;
int64_t glCore_curtexture = -1;

namespace {

// The pixels as OpenGL reads them: every row from a 4-byte boundary (its default unpack
// alignment, which nothing changes).  Blocks whose rows are a multiple of 4 bytes, every
// compiled-in one, go as they are; others (a narrow trace plot) through a padded copy,
// since OpenGL would otherwise read past the block's end.  The copy is reused.
const uint8_t* unpack_rows(const TextureEntry& e) {
  const size_t bpp = *e.format == GL_ALPHA ? 1 : *e.format == GL_RGB ? 3 : 4;
  const size_t row = bpp * static_cast<size_t>(e.width);
  if (row % 4 == 0) return e.pixels.data();
  const size_t stride = (row + 3) & ~static_cast<size_t>(3);
  static std::vector<uint8_t> padded;
  padded.assign(stride * static_cast<size_t>(e.height), 0);
  for (size_t r = 0; r < static_cast<size_t>(e.height); ++r)
    std::memcpy(padded.data() + r * stride, e.pixels.data() + r * row, row);
  return padded.data();
}

// Appends the entry of the next index (glCore_textures.back()), without pixels yet; its format
// comes from the block's length.
TextureIndex create_entry(int w, int h, size_t length, int filter, int wrap) {
  glcore_log(5, "glCoreTextureCreate");
  const int64_t n = static_cast<int64_t>(length);
  const int64_t area = static_cast<int64_t>(w) * h;
  std::optional<int> format;
  // Negative sizes match no length: such a block cannot be uploaded.
  const bool sized = w >= 0 && h >= 0;
  if (sized && n == area) {
    format = GL_ALPHA;
  } else if (sized && n == 3 * area) {
    format = GL_RGB;
  } else if (sized && n == 4 * area) {
    format = GL_RGBA;
  } else {
    core::log_error("glCoreTextureCreate: Invalid data range");
  }
  TextureEntry& entry = glCore_textures.emplace_back();
  entry.format = format;
  entry.width = w;
  entry.height = h;
  entry.filter = filter;
  entry.wrap = wrap;
  return glCore_tidx++;
}

}  // namespace

TextureEntry* glcore_texture_entry(TextureIndex t) {
  if (t < 0 || static_cast<size_t>(t) >= glCore_textures.size()) return nullptr;
  return &glCore_textures[static_cast<size_t>(t)];
}

TextureIndex glCoreTextureCreate(int w, int h, std::span<const uint8_t> data, int filter,
                                 int wrap) {
  return glCoreTextureCreate(w, h, std::vector<uint8_t>(data.begin(), data.end()), filter, wrap);
}

TextureIndex glCoreTextureCreate(int w, int h, std::vector<uint8_t>&& data, int filter, int wrap) {
  const TextureIndex index = create_entry(w, h, data.size(), filter, wrap);
  TextureEntry& e = glCore_textures.back();
  e.owned = std::move(data);
  e.pixels = e.owned;
  return index;
}

TextureIndex glcore_texture_create_in_place(int w, int h, std::span<uint8_t> pixels, int filter,
                                            int wrap) {
  const TextureIndex index = create_entry(w, h, pixels.size(), filter, wrap);
  glCore_textures.back().pixels = pixels;
  return index;
}

std::optional<int> glCoreTextureWidth(TextureIndex t) {
  glcore_log(5, "glCoreTextureWidth");
  if (const TextureEntry* e = glcore_texture_entry(t)) return e->width;
  core::log_error("glCoreTextureWidth: unbound index ", t);
  return std::nullopt;
}

std::optional<int> glCoreTextureHeight(TextureIndex t) {
  glcore_log(5, "glCoreTextureHeight");
  if (const TextureEntry* e = glcore_texture_entry(t)) return e->height;
  core::log_error("glCoreTextureHeight: unbound index ", t);
  return std::nullopt;
}

std::optional<std::span<uint8_t>> glCoreTextureData(TextureIndex t) {
  glcore_log(5, "glCoreTextureData");
  if (TextureEntry* e = glcore_texture_entry(t)) return std::span<uint8_t>(e->pixels);
  core::log_error("glCoreTextureData: unbound index ", t);
  return std::nullopt;
}

void _glCoreTextureInit(TextureIndex t) {
  glcore_log(5, "_glCoreTextureInit");
  TextureEntry* entry = glcore_texture_entry(t);
  MG_ASSERT(entry && entry->format,
            "upload only through _glCoreTextureBind, which checks the index");
  TextureEntry& e = *entry;
  e.name = 0;
  glGenTextures(1, &e.name);
  // Name 0 is never a texture: generation failed (no context, or OpenGL refused).
  // Any other name is valid, whatever its value (Mesa hands out rising names).  After a
  // failure the bind step binds 0, the default texture, rather than an old deleted name,
  // which OpenGL would bring back to life as an empty texture.
  if (e.name == 0) {
    core::log_error("_glCoreTextureInit: failed to generate texture");
    return;
  }
  e.uploaded = true;
  glBindTexture(GL_TEXTURE_2D, e.name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, e.filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, e.filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, e.wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, e.wrap);
  glTexImage2D(GL_TEXTURE_2D, 0, *e.format, e.width, e.height, 0, *e.format, GL_UNSIGNED_BYTE,
               unpack_rows(e));
}

bool _glCoreTextureBind(TextureIndex t) {
  glcore_log(5, "_glCoreTextureBind");
  TextureEntry* e = glcore_texture_entry(t);
  if (!e) {
    core::log_error("glCoreTextureBind: unbound index ", t);
    return false;
  }
  if (!e->format) {
    core::log_error("glCoreTextureBind: no pixel format for index ", t);
    return false;
  }
  if (!e->uploaded) _glCoreTextureInit(t);
  if (static_cast<int64_t>(e->name) == glCore_curtexture) return true;
  glBindTexture(GL_TEXTURE_2D, e->name);
  glCore_curtexture = e->name;
  return true;
}

void glCoreTextureUpdate(TextureIndex t) {
  glcore_log(5, "glCoreTextureUpdate");
  if (!_glCoreTextureBind(t)) return;
  const TextureEntry* entry = glcore_texture_entry(t);
  MG_ASSERT(entry && entry->format, "a bound texture has an entry with a pixel format");
  const TextureEntry& e = *entry;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e.width, e.height, *e.format, GL_UNSIGNED_BYTE,
                  unpack_rows(e));
}

void _glCoreTextureReset(TextureIndex t) {
  glcore_log(5, "_glCoreTextureReset");
  TextureEntry* entry = glcore_texture_entry(t);
  MG_ASSERT(entry, "reset only indexes below glCore_tidx, which the table handed out");
  TextureEntry& e = *entry;
  if (!e.uploaded) return;
  glDeleteTextures(1, &e.name);
  e.uploaded = false;
}

void glCoreTextureReset() {
  glcore_log(5, "glCoreTextureReset");
  for (TextureIndex t = 0; t < glCore_tidx; ++t) _glCoreTextureReset(t);
}

}  // namespace glcore

#pragma once
// The texture table: every texture of the process under a TextureIndex handed out in call
// order from 0 and never reused.  The table keeps its own copy of the pixels (or, for blocks
// registered in place, memory that lives until exit); OpenGL gets a copy when the texture is
// bound without one, and the frame entry drops every GPU copy.
// Main thread only.  Create and the queries make no GL call; bind, update and reset need
// the GL context.  A bad index is an ERROR line and a false / empty result.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "glcore/gl_interface.h"

namespace glcore {

using TextureIndex = int;

struct TextureEntry {
  TextureEntry() = default;
  TextureEntry(TextureEntry&&) = default;
  TextureEntry& operator=(TextureEntry&&) = default;
  // A copy would share the original's block: entries are never copied.
  TextureEntry(const TextureEntry&) = delete;
  TextureEntry& operator=(const TextureEntry&) = delete;

  bool uploaded = false;
  uint32_t name = 0;  // GL name; kept after a delete, never reused
  int width = 0;
  int height = 0;
  // The pixel block, never resized: the bytes of `owned`, or memory registered in place that
  // outlives the table.
  std::span<uint8_t> pixels;
  std::vector<uint8_t> owned;
  std::optional<int> format;  // GL_ALPHA, GL_RGB or GL_RGBA; none for a bad block length
  int filter = GL_LINEAR;
  int wrap = GL_CLAMP;
};

// A picture inside a texture: (u1, v1) lands on the lower-left corner when drawn.
struct ImageDescriptor {
  double width = 0;
  double height = 0;
  TextureIndex texture = 0;
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  bool operator==(const ImageDescriptor&) const = default;
};

// Index -> entry; a deque so that entries and their pixel blocks never move.
extern std::deque<TextureEntry> glCore_textures;
extern TextureIndex glCore_tidx;  // the next index
// The GL name the bind step bound last, -1 when unknown.
extern int64_t glCore_curtexture;

// Registers a copy of data as a texture.  The format comes from data.size(): w*h bytes
// give GL_ALPHA, 3*w*h GL_RGB, 4*w*h GL_RGBA; any other length writes the ERROR line
// "glCoreTextureCreate: Invalid data range" and still uses up an index.
TextureIndex glCoreTextureCreate(int w, int h, std::span<const uint8_t> data,
                                 int filter = GL_LINEAR, int wrap = GL_CLAMP);
// The same, taking over a block the caller no longer needs instead of copying it.
TextureIndex glCoreTextureCreate(int w, int h, std::vector<uint8_t>&& data, int filter = GL_LINEAR,
                                 int wrap = GL_CLAMP);
// The same for a block that stays where it is, without a copy: the caller keeps the memory
// alive until exit and leaves its bytes to the texture's users from then on (the compiled-in
// pictures, decoded straight into their final place at start-up).
TextureIndex glcore_texture_create_in_place(int w, int h, std::span<uint8_t> pixels,
                                            int filter = GL_LINEAR, int wrap = GL_CLAMP);

std::optional<int> glCoreTextureWidth(TextureIndex t);
std::optional<int> glCoreTextureHeight(TextureIndex t);
// The entry's own pixels (not a copy): changes reach OpenGL at the next upload or update.
std::optional<std::span<uint8_t>> glCoreTextureData(TextureIndex t);

// Replaces the GPU image with the current pixels, uploading first when there is no copy.
void glCoreTextureUpdate(TextureIndex t);

// Binds t, uploading it first when it has no GPU copy.  False (with an ERROR line) when t
// names no texture or has no valid format; nothing is bound then.
bool _glCoreTextureBind(TextureIndex t);
void _glCoreTextureInit(TextureIndex t);
void _glCoreTextureReset(TextureIndex t);
// Drops every GPU copy; leaves glCore_curtexture alone.
void glCoreTextureReset();

// The entry of t, or null.
TextureEntry* glcore_texture_entry(TextureIndex t);

}  // namespace glcore

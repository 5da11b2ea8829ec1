#pragma once
// The records the asset generator writes at build time: one per image in start-up order,
// one per glyph of each font table, and the blob that holds every stored block.
// Read-only data; start-up (assets.h) turns them into textures, descriptors and font tables.
#include <cstddef>
#include <cstdint>

#include "glcore/texture.h"

namespace assets::generated {

struct ImageRecord {
  const char* name;
  int iw, ih;           // picture size in pixels
  int tw, th;           // texture size (powers of two)
  int bytes_per_pixel;  // 4 RGBA, 3 RGB, 1 ALPHA
  std::size_t offset;   // of the stored block in the blob
  std::size_t z;        // length of the stored block
  double u2, v2;        // iw/tw and ih/th rounded to six places
};

struct GlyphRecord {
  int code;
  int w, h;  // box size; 0 x 0 for the space
  double u1, v1, u2, v2;
  int offsetx;
  double advancex;
  int offsety;
};

struct FontTableRecord {
  const char* name;  // "ascii_12" ...
  int line_height;
  const GlyphRecord* glyphs;  // every code but 0, ascending
  std::size_t count;
};

struct FontRecord {
  const char* name;  // "ascii", "deva"
  int tw, th;
  std::size_t offset, z;  // stored block of the atlas in the blob
  const FontTableRecord* tables;
  std::size_t table_count;
};

extern const ImageRecord image_records[];
extern const std::size_t image_record_count;
extern const FontRecord font_records[];
extern const std::size_t font_record_count;
const unsigned char* blob();

// Filled by assets_init in start-up order; the named descriptors of images.h refer into it.
extern glcore::ImageDescriptor image_descriptors[];

}  // namespace assets::generated

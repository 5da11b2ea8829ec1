// Build-time generator of the compiled-in assets.
//
//   assetgen <catalogue.tsv> <images-dir> <ascii.ttf> <deva.ttf> <out-dir>
//
// Checks the image catalogue against its known figures, orders the images by their sort key,
// turns each source picture (<name>.txt pixel art over the palette, a <name>.page layout, a
// procedural recipe or <name>.png) into its stored block (texture-sized, bottom row first, zero
// fill, compressed with the method byte in front), renders the two fonts into glyph atlases with
// FreeType, and writes <out-dir>/asset_blob.bin, <out-dir>/asset_data.cpp and
// <out-dir>/include/assets/images.h.  Any mismatch or failure ends with a message and status 1.
// The output depends only on the inputs: two runs give identical bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "assets/naming.h"
#include "assets/pixel_art.h"
#include "assets/pixel_block.h"
#include "core/compress.h"
#include "pages.h"
#include "procedural.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WRITE
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

[[noreturn]] void fail(const std::string& why) {
  throw std::runtime_error(why);
}

struct CatalogueRow {
  std::string name;
  int iw = 0, ih = 0;
  std::string format;
  bool read = false;
  int tw = 0, th = 0, bpp = 0;
};

std::string fmt_double(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  std::string s = buf;
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::vector<CatalogueRow> read_catalogue(const fs::path& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path.string());
  std::vector<CatalogueRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    CatalogueRow r;
    std::string read;
    if (!(fields >> r.name >> r.iw >> r.ih >> r.format >> read))
      fail("malformed catalogue line: " + line);
    r.read = read == "yes";
    if (!r.read && read != "no") fail("read_by_game must be yes or no: " + line);
    r.tw = assets::pow2_at_least(r.iw);
    r.th = assets::pow2_at_least(r.ih);
    if (r.format == "RGBA")
      r.bpp = 4;
    else if (r.format == "RGB")
      r.bpp = 3;
    else if (r.format == "ALPHA")
      r.bpp = 1;
    else
      fail("unknown format in: " + line);
    if (!assets::valid_image_name(r.name)) fail("invalid image name: " + r.name);
    rows.push_back(r);
  }
  return rows;
}

// The catalogue's known figures: 395 images in 24 classes of picture size, texture size
// and format, 186 of them read by the game.
void check_catalogue(const std::vector<CatalogueRow>& rows) {
  struct Class {
    int iw, ih, tw, th;
    const char* format;
    int images, read;
  };
  static const Class classes[] = {
      {16, 24, 16, 32, "RGBA", 134, 57},    {16, 16, 16, 16, "RGBA", 109, 65},
      {320, 480, 512, 512, "RGBA", 57, 19}, {64, 64, 64, 64, "RGBA", 41, 11},
      {128, 64, 128, 64, "RGBA", 8, 4},     {24, 24, 32, 32, "RGBA", 7, 6},
      {64, 64, 64, 64, "RGB", 7, 7},        {8, 8, 8, 8, "RGBA", 5, 4},
      {15, 22, 16, 32, "RGBA", 3, 3},       {48, 24, 64, 32, "RGBA", 3, 0},
      {288, 24, 512, 32, "RGBA", 3, 2},     {4, 14, 4, 16, "RGBA", 2, 0},
      {8, 14, 8, 16, "RGBA", 2, 0},         {18, 288, 32, 512, "RGBA", 2, 2},
      {64, 64, 64, 64, "ALPHA", 2, 2},      {65, 64, 128, 64, "RGBA", 2, 2},
      {3, 3, 4, 4, "RGBA", 1, 0},           {13, 17, 16, 32, "RGBA", 1, 0},
      {15, 24, 16, 32, "RGBA", 1, 0},       {20, 24, 32, 32, "RGBA", 1, 1},
      {64, 24, 64, 32, "RGBA", 1, 0},       {128, 128, 128, 128, "ALPHA", 1, 0},
      {288, 288, 512, 512, "RGBA", 1, 1},   {319, 480, 512, 512, "RGBA", 1, 0},
  };
  if (rows.size() != 395) fail("catalogue has " + std::to_string(rows.size()) + " rows, not 395");
  std::map<std::string, int> by_format;
  std::map<std::tuple<int, int, int, int, std::string>, std::pair<int, int>> by_class;
  int read = 0;
  std::map<std::string, int> names;
  for (const auto& r : rows) {
    if (names[r.name]++) fail("duplicate image name " + r.name);
    ++by_format[r.format];
    auto& c = by_class[{r.iw, r.ih, r.tw, r.th, r.format}];
    ++c.first;
    c.second += r.read;
    read += r.read;
  }
  if (by_format["RGBA"] != 385 || by_format["RGB"] != 7 || by_format["ALPHA"] != 3)
    fail("catalogue format counts differ from RGBA 385, RGB 7, ALPHA 3");
  if (read != 186) fail("catalogue marks " + std::to_string(read) + " images read, not 186");
  if (by_class.size() != std::size(classes)) fail("catalogue has an unexpected size class");
  for (const auto& c : classes) {
    auto it = by_class.find({c.iw, c.ih, c.tw, c.th, c.format});
    if (it == by_class.end() || it->second.first != c.images || it->second.second != c.read)
      fail("size class " + std::to_string(c.iw) + "x" + std::to_string(c.ih) + " " + c.format +
           " does not hold " + std::to_string(c.images) + " images of which " +
           std::to_string(c.read) + " read");
  }
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where a picture comes from, first match wins: <name>.txt (text pixel art over the palette),
// <name>.page (a page layout, pages.h), a procedural recipe for the name (procedural.h), or
// else <name>.png.
struct PictureSources {
  fs::path images;
  const assets::Palette* palette = nullptr;
  assetgen::PageServices pages;
  fs::path preview;  // when not empty, every picture is also written there as <name>.png
};

assets::PixelArt load_art(const fs::path& file, const assets::Palette& palette) {
  try {
    return assets::parse_pixel_art(slurp(file), palette);
  } catch (const std::exception& e) {
    fail(file.string() + ": " + e.what());
  }
}

// A small picture that a page layout places: icons/<name>.txt, <name>.txt or <name>.png.
assets::PixelArt load_icon(const std::string& name, const fs::path& images,
                           const assets::Palette& palette) {
  for (const auto& file : {images / "icons" / (name + ".txt"), images / (name + ".txt")})
    if (fs::exists(file)) return load_art(file, palette);
  fs::path png = images / (name + ".png");
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
  if (!px) fail("no icon " + name);
  assets::PixelArt art{w, h,
                       std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(px);
  return art;
}

// The picture's pixels as a texture-sized block: bottom row first, zero fill.
Bytes texture_block(const CatalogueRow& r, const PictureSources& src) {
  fs::path art_file = src.images / (r.name + ".txt");
  fs::path page_file = src.images / (r.name + ".page");
  fs::path png_file = src.images / (r.name + ".png");
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  if (fs::exists(art_file)) {
    assets::PixelArt art = load_art(art_file, *src.palette);
    w = art.width;
    h = art.height;
    rgba = std::move(art.rgba);
  } else if (fs::exists(page_file)) {
    try {
      rgba = assetgen::render_page(r.name, slurp(page_file), r.iw, r.ih, src.pages).bytes();
    } catch (const std::exception& e) {
      fail(page_file.string() + ": " + e.what());
    }
    w = r.iw;
    h = r.ih;
  } else if (auto made = assetgen::procedural_picture(r.name, r.iw, r.ih, *src.palette)) {
    w = made->w;
    h = made->h;
    rgba = made->bytes();
  } else {
    int n = 0;
    unsigned char* px = stbi_load(png_file.c_str(), &w, &h, &n, 4);
    if (!px)
      fail("no picture for " + r.name + ": " + png_file.string() + ": " + stbi_failure_reason());
    rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
  }
  if (w != r.iw || h != r.ih)
    fail("the picture of " + r.name + " is " + std::to_string(w) + "x" + std::to_string(h) +
         ", the catalogue says " + std::to_string(r.iw) + "x" + std::to_string(r.ih));
  if (!src.preview.empty()) {
    // The preview shows what the texture keeps: RGB pictures opaque, ALPHA ones as white.
    std::vector<std::uint8_t> shown = rgba;
    for (std::size_t i = 0; i < shown.size(); i += 4) {
      if (r.bpp == 3) shown[i + 3] = 255;
      if (r.bpp == 1) shown[i] = shown[i + 1] = shown[i + 2] = 255;
    }
    fs::path out = src.preview / (r.name + ".png");
    if (!stbi_write_png(out.c_str(), w, h, 4, shown.data(), w * 4))
      fail("cannot write " + out.string());
  }
  return assets::texture_block(rgba.data(), w, h, r.bpp);
}

Bytes stored_block(const Bytes& pixels) {
  auto z = core::u8vector_compress(pixels);
  if (z.empty() || z[0] != 1) fail("compression did not give a FastLZ block");
  return z;
}

// ---------------------------------------------------------------- fonts

struct Glyph {
  int code = 0;
  int w = 0, h = 0, left = 0, top = 0;
  long advance64 = 0;
  Bytes bitmap;  // w * h coverage, top row first
  int x = 0, y = 0;
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

struct FontTableSpec {
  std::string name;
  int pixel_size;
  int line_height;
  std::vector<Glyph> glyphs;
};

struct FontSpec {
  std::string name;
  fs::path file;
  int tw, th;
  std::vector<FontTableSpec> tables;
  Bytes atlas;
  Bytes stored;
};

std::vector<int> font_codes(const std::string& font) {
  std::vector<int> codes;
  if (font == "ascii") {
    for (int c = 32; c <= 126; ++c) codes.push_back(c);
  } else {
    codes.push_back(32);
    for (int c = 0x900; c <= 0x97F; ++c)
      if (c != 0x978) codes.push_back(c);
  }
  return codes;
}

void render_table(FT_Face face, const std::string& font, FontTableSpec& t) {
  if (FT_Set_Pixel_Sizes(face, 0, t.pixel_size)) fail("cannot set pixel size for " + t.name);
  for (int code : font_codes(font)) {
    // Unhinted, so that advances keep their 1/64 fractions.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
      fail("cannot render code " + std::to_string(code) + " of " + t.name);
    FT_GlyphSlot s = face->glyph;
    Glyph g;
    g.code = code;
    g.advance64 = s->advance.x;
    if (code != 32) {
      g.w = static_cast<int>(s->bitmap.width);
      g.h = static_cast<int>(s->bitmap.rows);
      g.left = s->bitmap_left;
      g.top = s->bitmap_top;
      if (s->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) fail("unexpected bitmap mode in " + t.name);
      g.bitmap.resize(static_cast<std::size_t>(g.w) * g.h);
      for (int row = 0; row < g.h; ++row)
        for (int col = 0; col < g.w; ++col)
          g.bitmap[static_cast<std::size_t>(row) * g.w + col] =
              s->bitmap.buffer[row * s->bitmap.pitch + col];
    }
    t.glyphs.push_back(std::move(g));
  }
}

// Bottom-left skyline packing.  Each box is padded by one empty column on its right and one
// empty row below it, so boxes stay a pixel apart and clear of the atlas's last column and row.
void pack(FontSpec& f) {
  std::vector<Glyph*> order;
  for (auto& t : f.tables)
    for (auto& g : t.glyphs) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
    return a->h != b->h ? a->h > b->h : a->w > b->w;
  });
  std::vector<int> sky(f.tw, 0);
  for (Glyph* g : order) {
    int w = g->w + 1, h = g->h + 1;
    int best_y = f.th + 1, best_x = -1;
    for (int x = 0; x + w <= f.tw; ++x) {
      int y = *std::max_element(sky.begin() + x, sky.begin() + x + w);
      if (y < best_y) {
        best_y = y;
        best_x = x;
      }
    }
    if (best_x < 0 || best_y + h > f.th)
      fail("the glyphs of " + f.name + " do not fit its " + std::to_string(f.tw) + "x" +
           std::to_string(f.th) + " atlas");
    g->x = best_x;
    g->y = best_y;
    std::fill(sky.begin() + best_x, sky.begin() + best_x + w, best_y + h);
  }
  f.atlas.assign(static_cast<std::size_t>(f.tw) * f.th, 0);
  for (Glyph* g : order) {
    for (int row = 0; row < g->h; ++row)
      std::copy_n(g->bitmap.begin() + static_cast<std::ptrdiff_t>(row) * g->w, g->w,
                  f.atlas.begin() + static_cast<std::ptrdiff_t>(g->y + row) * f.tw + g->x);
    g->u1 = assets::round6(g->x, f.tw);
    g->v1 = assets::round6(2LL * (g->y + g->h) + 1, 2LL * f.th);
    g->u2 = assets::round6(2LL * (g->x + g->w) + 1, 2LL * f.tw);
    g->v2 = assets::round6(g->y, f.th);
  }
}

FontSpec make_font(const std::string& name, const fs::path& file, int tw,
                   const std::vector<std::tuple<int, int>>& sizes, FT_Library lib) {
  FontSpec f{name, file, tw, 64, {}, {}, {}};
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) fail("cannot open font " + file.string());
  for (auto [size, line_height] : sizes) {
    FontTableSpec t{name + "_" + std::to_string(size), size, line_height, {}};
    render_table(face, name, t);
    f.tables.push_back(std::move(t));
  }
  FT_Done_Face(face);
  pack(f);
  f.stored = stored_block(f.atlas);
  return f;
}

// ---------------------------------------------------------------- output

void write_if_changed(const fs::path& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  if (old) {
    std::stringstream s;
    s << old.rdbuf();
    if (s.str() == text) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) fail("cannot write " + path.string());
}

void run(int argc, char** argv) {
  if (argc != 6 && !(argc == 7 && std::string(argv[6]).starts_with("--preview=")))
    fail(
        "usage: assetgen <catalogue.tsv> <images-dir> <ascii.ttf> <deva.ttf> <out-dir> "
        "[--preview=<dir>]");
  fs::path catalogue = argv[1], images = argv[2], ascii_ttf = argv[3], deva_ttf = argv[4],
           out = argv[5];
  auto rows = read_catalogue(catalogue);
  // The one palette of the picture set may be kept in several files, palette*.txt.
  assets::Palette palette;
  std::vector<fs::path> palette_files;
  for (const auto& entry : fs::directory_iterator(images)) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with("palette") && file.ends_with(".txt"))
      palette_files.push_back(entry.path());
  }
  std::sort(palette_files.begin(), palette_files.end());
  for (const auto& file : palette_files) {
    try {
      for (const auto& [name, colour] : assets::parse_palette(slurp(file))) {
        if (!palette.emplace(name, colour).second) fail("colour " + name + " is defined twice");
      }
    } catch (const std::exception& e) {
      fail(file.string() + ": " + e.what());
    }
  }
  check_catalogue(rows);
  std::stable_sort(rows.begin(), rows.end(), [](const CatalogueRow& a, const CatalogueRow& b) {
    return assets::sort_key(a.name) < assets::sort_key(b.name);
  });
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (assets::sort_key(rows[i - 1].name) == assets::sort_key(rows[i].name))
      fail("images " + rows[i - 1].name + " and " + rows[i].name + " share a sort key");

  FT_Library lib;
  if (FT_Init_FreeType(&lib)) fail("cannot start FreeType");
  // Released on every way out, a failure included.
  std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)> lib_guard(lib, FT_Done_FreeType);
  FT_Face page_face;
  if (FT_New_Face(lib, ascii_ttf.c_str(), 0, &page_face))
    fail("cannot open font " + ascii_ttf.string());
  PictureSources sources;
  sources.images = images;
  sources.palette = &palette;
  sources.pages.palette = &palette;
  sources.pages.face = page_face;
  sources.pages.icon = [&](const std::string& name) { return load_icon(name, images, palette); };
  if (argc == 7) {
    sources.preview = std::string(argv[6]).substr(10);
    fs::create_directories(sources.preview);
  }

  Bytes blob;
  std::ostringstream data;
  data << "// Generated by assetgen from assets/catalogue.tsv, assets/images and the fonts; do not "
          "edit.\n#include \"assets/asset_records.h\"\n#include \"assets/images.h\"\n\n"
       << "__asm__(\".section .rodata\\n.balign 16\\nmorrowgast_asset_blob:\\n.incbin \\\""
       << fs::absolute(out / "asset_blob.bin").string() << "\\\"\\n.byte 0\\n.previous\\n\");\n"
       << "extern \"C\" const unsigned char morrowgast_asset_blob[] "
          "__asm__(\"morrowgast_asset_blob\");\n\n"
       << "namespace assets::generated {\n\nconst unsigned char* blob() { return "
          "morrowgast_asset_blob; }\n\n"
       << "const ImageRecord image_records[] = {\n";
  std::ostringstream names_h;
  names_h << "#pragma once\n// Generated by assetgen from assets/catalogue.tsv; do not edit.\n"
          << "// The descriptors of the images the game reads, by name (valid after assets_init).\n"
          << "#include \"assets/assets.h\"\n\nnamespace assets {\n\n";
  std::ostringstream names_cpp;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    Bytes z = stored_block(texture_block(r, sources));
    data << "    {\"" << r.name << "\", " << r.iw << ", " << r.ih << ", " << r.tw << ", " << r.th
         << ", " << r.bpp << ", " << blob.size() << "u, " << z.size() << "u, "
         << fmt_double(assets::round6(r.iw, r.tw)) << ", " << fmt_double(assets::round6(r.ih, r.th))
         << "},\n";
    blob.insert(blob.end(), z.begin(), z.end());
    if (r.read) {
      std::string id = assets::identifier(r.name) + "_img";
      names_h << "extern const ImageDescriptor& " << id << ";\n";
      names_cpp << "const ImageDescriptor& " << id << " = generated::image_descriptors[" << i
                << "];\n";
    }
  }
  data << "};\nconst std::size_t image_record_count = " << rows.size() << ";\n\n";
  names_h << "\n}  // namespace assets\n";

  FT_Done_Face(page_face);
  std::vector<FontSpec> fonts;
  fonts.push_back(
      make_font("ascii", ascii_ttf, 1024, {{12, 12}, {14, 13}, {16, 15}, {18, 17}}, lib));
  fonts.push_back(make_font("deva", deva_ttf, 512, {{18, 26}}, lib));

  std::ostringstream font_list;
  for (auto& f : fonts) {
    std::size_t offset = blob.size();
    blob.insert(blob.end(), f.stored.begin(), f.stored.end());
    for (auto& t : f.tables) {
      data << "static const GlyphRecord " << t.name << "_glyphs[] = {\n";
      for (const auto& g : t.glyphs)
        data << "    {" << g.code << ", " << g.w << ", " << g.h << ", " << fmt_double(g.u1) << ", "
             << fmt_double(g.v1) << ", " << fmt_double(g.u2) << ", " << fmt_double(g.v2) << ", "
             << g.left << ", " << fmt_double(static_cast<double>(g.advance64) / 64.0) << ", "
             << g.top << "},\n";
      data << "};\n";
    }
    data << "static const FontTableRecord " << f.name << "_tables[] = {\n";
    for (auto& t : f.tables)
      data << "    {\"" << t.name << "\", " << t.line_height << ", " << t.name << "_glyphs, "
           << t.glyphs.size() << "u},\n";
    data << "};\n\n";
    font_list << "    {\"" << f.name << "\", " << f.tw << ", " << f.th << ", " << offset << "u, "
              << f.stored.size() << "u, " << f.name << "_tables, " << f.tables.size() << "u},\n";
  }
  data << "const FontRecord font_records[] = {\n"
       << font_list.str() << "};\n"
       << "const std::size_t font_record_count = " << fonts.size() << ";\n\n"
       << "glcore::ImageDescriptor image_descriptors[" << rows.size() << "];\n\n"
       << "}  // namespace assets::generated\n\nnamespace assets {\n\n"
       << names_cpp.str() << "\n}  // namespace assets\n";

  fs::create_directories(out / "include" / "assets");
  std::string blob_text(blob.begin(), blob.end());
  write_if_changed(out / "asset_blob.bin", blob_text);
  write_if_changed(out / "asset_data.cpp", "#include \"assets/assets.h\"\n" + data.str());
  write_if_changed(out / "include" / "assets" / "images.h", names_h.str());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    run(argc, argv);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}

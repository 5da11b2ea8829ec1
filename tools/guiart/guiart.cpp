// guiart OUT.cpp SOURCE.txt...
// Draws each source into an alpha picture and writes the texture-sized blocks, in the order
// given, as gui::generated::builtin_pixels.  A source reads (one command a line, '#' starts a
// comment; coordinates in picture pixels, origin top-left, y downward; alpha 0 to 255):
//
//   name glgui_button            the picture's name
//   texture 256 64               texture size
//   picture 198 40               picture size (the drawing area)
//   rows last                    "last": top row of the picture in texture row th - ih, going
//                                down (drawn with v1 = 1.0); "first": bottom row of the
//                                picture in texture row 0, going up (drawn with v1 = 0.0)
//   compress                     store the block as CompressedBytes
//   fill A
//   rect X Y W H A
//   roundrect X Y W H R A
//   disc CX CY R A
//   ring CX CY R T A             a circle line of thickness T centred on radius R
//   polygon A X1 Y1 X2 Y2 ...    filled (non-zero winding)
//   line X1 Y1 X2 Y2 W A         a thick line with square ends
//   vgradient X Y W H A0 A1      A0 on the top row to A1 on the bottom row
//   hgradient X Y W H A0 A1      A0 on the left column to A1 on the right column
//   pixels X Y                   pixel art until "end": '.' 0, '-' 64, '+' 128, 'o' 192, '#' 255
//
// Shapes are sampled 4 x 4 per pixel; each paints over what is there with its coverage
// (alpha 0 cuts holes).  Any error ends the program with a message and status 1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/compress.h"

namespace {

struct Picture {
  std::string name;
  int tw = 0, th = 0, iw = 0, ih = 0;
  bool last_rows = true;
  bool compress = false;
  std::vector<double> alpha;  // iw * ih, top row first
};

using Inside = std::function<double(double x, double y)>;  // > 0: inside

void paint(Picture& p, double a, const Inside& inside) {
  constexpr int kSub = 4;
  for (int y = 0; y < p.ih; ++y)
    for (int x = 0; x < p.iw; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx)
          if (inside(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub) > 0) ++hits;
      if (hits == 0) continue;
      const double c = static_cast<double>(hits) / (kSub * kSub);
      double& px = p.alpha[static_cast<std::size_t>(y * p.iw + x)];
      px = px * (1 - c) + a * c;
    }
}

double in_rect(double x, double y, double rx, double ry, double rw, double rh) {
  return x >= rx && x < rx + rw && y >= ry && y < ry + rh ? 1 : 0;
}

double in_roundrect(double x, double y, double rx, double ry, double rw, double rh, double r) {
  if (in_rect(x, y, rx, ry, rw, rh) == 0) return 0;
  const double cx = std::clamp(x, rx + r, rx + rw - r);
  const double cy = std::clamp(y, ry + r, ry + rh - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? 1 : 0;
}

double in_polygon(double x, double y, const std::vector<double>& pts) {
  int winding = 0;
  const std::size_t n = pts.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const double x1 = pts[2 * i], y1 = pts[2 * i + 1];
    const double x2 = pts[2 * ((i + 1) % n)], y2 = pts[2 * ((i + 1) % n) + 1];
    const double cross = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
    if (y1 <= y && y2 > y && cross > 0) ++winding;
    if (y2 <= y && y1 > y && cross < 0) --winding;
  }
  return winding != 0 ? 1 : 0;
}

double in_line(double x, double y, double x1, double y1, double x2, double y2, double w) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) return 0;
  const double along = ((x - x1) * dx + (y - y1) * dy) / len;
  const double across = ((x - x1) * dy - (y - y1) * dx) / len;
  return along >= 0 && along <= len && std::abs(across) <= w / 2 ? 1 : 0;
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& why) {
  std::cerr << "guiart: " << file << ":" << line << ": " << why << "\n";
  std::exit(1);
}

Picture read_source(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot read");
  Picture p;
  std::string line;
  int n = 0;
  auto need_area = [&]() {
    if (p.iw <= 0 || p.ih <= 0) fail(path, n, "picture size must come before drawing");
  };
  while (std::getline(in, line)) {
    ++n;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream f(line);
    std::string cmd;
    if (!(f >> cmd)) continue;
    std::vector<double> v;
    double d;
    auto numbers = [&](std::size_t count) {
      while (f >> d) v.push_back(d);
      if (count && v.size() != count)
        fail(path, n, cmd + " takes " + std::to_string(count) + " numbers");
    };
    if (cmd == "name") {
      f >> p.name;
    } else if (cmd == "texture") {
      numbers(2);
      p.tw = static_cast<int>(v[0]);
      p.th = static_cast<int>(v[1]);
    } else if (cmd == "picture") {
      numbers(2);
      p.iw = static_cast<int>(v[0]);
      p.ih = static_cast<int>(v[1]);
      if (p.iw > p.tw || p.ih > p.th) fail(path, n, "picture larger than its texture");
      p.alpha.assign(static_cast<std::size_t>(p.iw * p.ih), 0.0);
    } else if (cmd == "rows") {
      std::string r;
      f >> r;
      if (r != "last" && r != "first") fail(path, n, "rows is last or first");
      p.last_rows = r == "last";
    } else if (cmd == "compress") {
      p.compress = true;
    } else if (cmd == "fill") {
      need_area();
      numbers(1);
      paint(p, v[0], [](double, double) { return 1.0; });
    } else if (cmd == "rect") {
      need_area();
      numbers(5);
      paint(p, v[4], [&](double x, double y) { return in_rect(x, y, v[0], v[1], v[2], v[3]); });
    } else if (cmd == "roundrect") {
      need_area();
      numbers(6);
      paint(p, v[5],
            [&](double x, double y) { return in_roundrect(x, y, v[0], v[1], v[2], v[3], v[4]); });
    } else if (cmd == "disc") {
      need_area();
      numbers(4);
      paint(p, v[3], [&](double x, double y) {
        return (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= v[2] * v[2] ? 1.0 : 0.0;
      });
    } else if (cmd == "ring") {
      need_area();
      numbers(5);
      paint(p, v[4], [&](double x, double y) {
        const double r = std::sqrt((x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]));
        return std::abs(r - v[2]) <= v[3] / 2 ? 1.0 : 0.0;
      });
    } else if (cmd == "polygon") {
      need_area();
      numbers(0);
      if (v.size() < 7 || v.size() % 2 == 0)
        fail(path, n, "polygon takes A and three or more points");
      const double a = v[0];
      std::vector<double> pts(v.begin() + 1, v.end());
      paint(p, a, [&](double x, double y) { return in_polygon(x, y, pts); });
    } else if (cmd == "line") {
      need_area();
      numbers(6);
      paint(p, v[5],
            [&](double x, double y) { return in_line(x, y, v[0], v[1], v[2], v[3], v[4]); });
    } else if (cmd == "vgradient" || cmd == "hgradient") {
      need_area();
      numbers(6);
      const bool vertical = cmd == "vgradient";
      for (int y = 0; y < p.ih; ++y)
        for (int x = 0; x < p.iw; ++x) {
          if (in_rect(x + 0.5, y + 0.5, v[0], v[1], v[2], v[3]) == 0) continue;
          const double t = vertical ? (v[3] > 1 ? (y - v[1]) / (v[3] - 1) : 0)
                                    : (v[2] > 1 ? (x - v[0]) / (v[2] - 1) : 0);
          p.alpha[static_cast<std::size_t>(y * p.iw + x)] = v[4] + (v[5] - v[4]) * t;
        }
    } else if (cmd == "pixels") {
      need_area();
      numbers(2);
      int row = static_cast<int>(v[1]);
      while (std::getline(in, line)) {
        ++n;
        if (line == "end") break;
        for (std::size_t c = 0; c < line.size(); ++c) {
          const int x = static_cast<int>(v[0]) + static_cast<int>(c);
          double a;
          switch (line[c]) {
            case '.':
              a = 0;
              break;
            case '-':
              a = 64;
              break;
            case '+':
              a = 128;
              break;
            case 'o':
              a = 192;
              break;
            case '#':
              a = 255;
              break;
            default:
              fail(path, n, std::string("unknown pixel '") + line[c] + "'");
          }
          if (x < 0 || x >= p.iw || row < 0 || row >= p.ih)
            fail(path, n, "pixel outside the picture");
          p.alpha[static_cast<std::size_t>(row * p.iw + x)] = a;
        }
        ++row;
      }
      if (line != "end") fail(path, n, "pixels without end");
    } else {
      fail(path, n, "unknown command " + cmd);
    }
  }
  if (p.name.empty() || p.tw <= 0 || p.th <= 0 || p.iw <= 0)
    fail(path, n, "name, texture and picture are required");
  return p;
}

std::vector<std::uint8_t> block_of(const Picture& p) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(p.tw * p.th), 0);
  for (int r = 0; r < p.ih; ++r) {
    const int trow = p.last_rows ? p.th - p.ih + r : p.ih - 1 - r;
    for (int c = 0; c < p.iw; ++c) {
      const double a = std::clamp(p.alpha[static_cast<std::size_t>(r * p.iw + c)], 0.0, 255.0);
      block[static_cast<std::size_t>(trow * p.tw + c)] =
          static_cast<std::uint8_t>(std::nearbyint(a));
    }
  }
  return block;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: guiart OUT.cpp SOURCE.txt...\n";
    return 1;
  }
  std::ostringstream out;
  out << "// Generated by tools/guiart from assets/gui; do not edit.\n"
      << "#include \"gui/builtin_pixels.h\"\n\nnamespace gui::generated {\n\nnamespace {\n";
  std::vector<Picture> pictures;
  for (int i = 2; i < argc; ++i) {
    Picture p = read_source(argv[i]);
    std::vector<std::uint8_t> block = block_of(p);
    if (p.compress) block = core::u8vector_compress(block);
    out << "\n// " << p.name << ": " << p.iw << " x " << p.ih << " in " << p.tw << " x " << p.th
        << (p.compress ? ", compressed" : "") << "\nconst std::uint8_t b" << (i - 2) << "[] = {";
    for (std::size_t k = 0; k < block.size(); ++k)
      out << (k % 24 == 0 ? "\n    " : " ") << static_cast<int>(block[k]) << ",";
    out << "\n};\n";
    pictures.push_back(std::move(p));
  }
  out << "\n}  // namespace\n\nconst BuiltinPixels builtin_pixels[" << pictures.size() << "] = {\n";
  for (std::size_t i = 0; i < pictures.size(); ++i)
    out << "    {\"" << pictures[i].name << "\", b" << i << ", sizeof b" << i << ", "
        << (pictures[i].compress ? "true" : "false") << "},\n";
  out << "};\n\n}  // namespace gui::generated\n";
  std::ofstream file(argv[1]);
  file << out.str();
  if (!file) {
    std::cerr << "guiart: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

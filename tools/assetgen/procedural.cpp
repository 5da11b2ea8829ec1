#include "procedural.h"

#include <array>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool name_frame(const std::string& name, const std::string& prefix, int& frame) {
  if (name.size() != prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0) return false;
  char a = name[prefix.size()], b = name[prefix.size() + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  frame = (a - '0') * 10 + (b - '0');
  return frame < 16;
}

// A quantised shade of the ramp: v in 0..1 from deep to light.
Rgba shade(const Ramp& r, double v) {
  if (v < 0.2) return r.deep;
  if (v < 0.5) return r.dark;
  if (v < 0.82) return r.base;
  return r.light;
}

// ---- pulse marks: frame 0 is the quietest, 15 the brightest; played forward then back.
Canvas pulse_frame(Rgba tint, int frame) {
  Canvas c(16, 16);
  double t = frame / 15.0;
  double e = t * t * (3 - 2 * t);
  // The inner glow grows from a small core to nearly the whole cell.
  int inset = 5 - static_cast<int>(std::lround(3 * e));
  int fill_a = static_cast<int>(std::lround(34 + 56 * e));
  for (int y = inset; y < 16 - inset; ++y)
    for (int x = inset; x < 16 - inset; ++x) c.blend(x, y, with_alpha(tint, fill_a));
  // The frame: one pixel ring inside the cell, lit on the top and left edges, corners cut.
  Rgba lit = mix(tint, Rgba{255, 255, 255, 255}, 0.45);
  int ring_a = static_cast<int>(std::lround(110 + 120 * e));
  for (int i = 2; i <= 13; ++i) {
    c.blend(i, 1, with_alpha(lit, ring_a));
    c.blend(1, i, with_alpha(lit, ring_a));
    c.blend(i, 14, with_alpha(tint, ring_a * 3 / 4));
    c.blend(14, i, with_alpha(tint, ring_a * 3 / 4));
  }
  // Corner brackets, strongest at the peak.
  int br_a = static_cast<int>(std::lround(150 + 105 * e));
  const std::array<std::array<int, 2>, 12> bracket = {{{0, 2},
                                                       {0, 3},
                                                       {2, 0},
                                                       {3, 0},
                                                       {15, 2},
                                                       {15, 3},
                                                       {13, 0},
                                                       {12, 0},
                                                       {0, 12},
                                                       {0, 13},
                                                       {2, 15},
                                                       {3, 15}}};
  for (auto [x, y] : bracket) c.blend(x, y, with_alpha(x == 0 || y == 0 ? lit : tint, br_a));
  c.blend(15, 12, with_alpha(tint, br_a * 3 / 4));
  c.blend(15, 13, with_alpha(tint, br_a * 3 / 4));
  c.blend(12, 15, with_alpha(tint, br_a * 3 / 4));
  c.blend(13, 15, with_alpha(tint, br_a * 3 / 4));
  c.blend(1, 1, with_alpha(lit, br_a));
  c.blend(14, 14, with_alpha(tint, br_a * 3 / 4));
  c.blend(14, 1, with_alpha(tint, br_a * 3 / 4));
  c.blend(1, 14, with_alpha(tint, br_a * 3 / 4));
  return c;
}

// ---- the dust mark: a ring of bone dust that turns and breathes; frame 15 leads into frame 0.
Canvas circle_frame(const assets::Palette& p, int frame) {
  Canvas c(16, 16);
  Rgba light = colour(p, "bone-light"), mid = colour(p, "bone"), dark = colour(p, "bone-dark");
  double phase = 2 * kPi * frame / 16.0;
  double radius = 5.2 + 0.6 * std::sin(phase);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
      double cover = 1.0 - std::abs(d - radius);
      if (cover > 0) c.blend(x, y, with_alpha(dark, 150), cover);
    }
  // Eight specks, advancing by one speck spacing over the sixteen frames.
  for (int i = 0; i < 8; ++i) {
    double a = 2 * kPi * i / 8 + (2 * kPi / 8) * frame / 16.0;
    int x = static_cast<int>(std::floor(8 + radius * std::cos(a)));
    int y = static_cast<int>(std::floor(8 + radius * std::sin(a)));
    c.blend(x + 1, y + 1, with_alpha(colour(p, "outline"), 140));
    c.set(x, y, (x + y) % 2 ? light : mid);
  }
  // A faint heart of dust that swells with the ring.
  int core_a = static_cast<int>(std::lround(60 + 50 * (0.5 + 0.5 * std::sin(phase))));
  for (int y = 7; y <= 8; ++y)
    for (int x = 7; x <= 8; ++x) c.blend(x, y, with_alpha(mid, core_a));
  return c;
}

// ---- dressed stone in courses: bricks of bw x bh with a running bond.
struct WallStyle {
  int bw, bh, offset;
  Ramp ramp;
  double moss, blood, cracks;
  bool cobble;
  unsigned seed;
};

void crack(Canvas& c, int x, int y, int len, Rgba col, unsigned seed, int x0, int y0, int x1,
           int y1) {
  for (int i = 0; i < len; ++i) {
    if (x < x0 || y < y0 || x >= x1 || y >= y1) return;
    c.set(x, y, col);
    unsigned h = hash3(x, y, seed + i);
    if (h % 3 == 0)
      ++x;
    else if (h % 3 == 1)
      --x;
    ++y;
  }
}

void brick_wall(Canvas& c, const WallStyle& s) {
  const Ramp& r = s.ramp;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.set(x, y, r.edge);
  int rows = (c.h + s.bh - 1) / s.bh + 1;
  for (int row = 0; row < rows; ++row) {
    int shift = (row % 2) ? s.offset : 0;
    for (int bx = -s.bw; bx < c.w + s.bw; bx += s.bw) {
      int x0 = bx + shift, y0 = row * s.bh;
      unsigned seed = hash3(x0 + 1000, y0 + 1000, s.seed);
      // Slightly irregular stones: trim a pixel here and there.
      int w = s.bw - 1 - static_cast<int>(seed % 2), h = s.bh - 1;
      stone_block(c, x0, y0, w, h, r, seed, 1);
      if (noise01(x0, y0, s.seed + 7) < s.cracks)
        crack(c, x0 + 3 + static_cast<int>(seed % std::max(1, w - 6)), y0 + 1, h - 2, r.edge, seed,
              x0 + 1, y0 + 1, x0 + w - 1, y0 + h - 1);
    }
  }
}

void cobble_wall(Canvas& c, const WallStyle& s) {
  // Voronoi stones on a jittered grid; the border between two stones is mortar.
  const Ramp& r = s.ramp;
  int cell = s.bw;
  auto site = [&](int gx, int gy, double& sx, double& sy) {
    sx = (gx + 0.2 + 0.6 * noise01(gx, gy, s.seed)) * cell;
    sy = (gy + 0.2 + 0.6 * noise01(gx, gy, s.seed + 1)) * cell;
  };
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      int gx = x / cell, gy = y / cell;
      double best = 1e9, second = 1e9, bx = 0, by = 0;
      int bi = 0, bj = 0;
      for (int j = gy - 1; j <= gy + 1; ++j)
        for (int i = gx - 1; i <= gx + 1; ++i) {
          double sx, sy;
          site(i, j, sx, sy);
          double d = std::hypot(x - sx, y - sy);
          if (d < best) {
            second = best;
            best = d;
            bx = sx;
            by = sy;
            bi = i;
            bj = j;
          } else if (d < second) {
            second = d;
          }
        }
      if (second - best < 1.6) {
        c.set(x, y, r.edge);
        continue;
      }
      // Rounded stones lit from the top-left: brighter where the offset from the centre points
      // up-left, near the rim.
      double dx = (x - bx) / cell, dy = (y - by) / cell;
      double rim = std::min(1.0, (second - best) / 4.0);
      double light = 0.55 - 0.9 * (dx + dy) * (1.2 - rim);
      double grain = noise01(x, y, s.seed + 3) * 0.25 - 0.12;
      double base = 0.1 * (noise01(bi, bj, s.seed + 5) - 0.5);
      c.set(x, y, shade(r, light + grain + base));
    }
}

void stains(Canvas& c, const WallStyle& s, const assets::Palette& p) {
  Rgba moss = colour(p, "moss"), moss_light = colour(p, "moss-light"),
       blood = colour(p, "blood-dark");
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      // Moss gathers low on the wall and in the joints.
      if (s.moss > 0) {
        double m =
            value_noise(x, y, 24, s.seed + 11) * 0.7 + value_noise(x, y, 6, s.seed + 12) * 0.3;
        m += 0.6 * s.moss * (static_cast<double>(y) / c.h) - 0.5;
        if (m > 0.45 && noise01(x, y, s.seed + 13) < 0.7)
          c.set(x, y, (x + y) % 5 ? moss : moss_light);
      }
      // Old blood runs down from a few splashes.
      if (s.blood > 0) {
        double b = value_noise(x, y * 0.35, 18, s.seed + 21);
        if (b > 1.0 - s.blood && noise01(x, y, s.seed + 22) < 0.8)
          c.blend(x, y, with_alpha(blood, 200));
      }
    }
}

Canvas wall_picture(int index, const assets::Palette& p) {
  static const char* families[] = {"wall", "stone", "basalt", "floor"};
  unsigned seed = 0x5EED0000u + static_cast<unsigned>(index) * 7919u;
  WallStyle s;
  s.seed = seed;
  s.ramp = ramp(p, families[index % 4]);
  int kind = (index / 4) % 7;
  s.cobble = kind == 3 || kind == 6;
  s.bw = s.cobble ? 22 + 6 * (index % 3) : 24 + 8 * ((index / 2) % 4);
  s.bh = 12 + 4 * ((index / 3) % 3);
  s.offset = (kind == 5) ? s.bw / 3 : s.bw / 2;
  s.moss = (kind == 2 || kind == 6) ? 0.9 : (index % 5 == 0 ? 0.5 : 0.0);
  s.blood = (kind == 4) ? 0.12 : 0.0;
  s.cracks = 0.15 + 0.1 * (index % 3);
  Canvas c(320, 480);
  if (s.cobble)
    cobble_wall(c, s);
  else
    brick_wall(c, s);
  stains(c, s, p);
  // Torchlight from the top-left: a soft falloff toward the bottom-right.
  Rgba dark = colour(p, "outline");
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      double d = std::hypot(x / 320.0, y / 480.0) / std::sqrt(2.0);
      int a = static_cast<int>(std::lround(std::max(0.0, d - 0.35) * 150));
      if (a > 0 && (x + y) % 2 == 0) c.blend(x, y, with_alpha(dark, a));
    }
  return c;
}

// ---- the arena floor: 18 x 18 flagstones, one per board cell.  The floor sits one row above
// the cells' grid on the screen, so each stone spans picture rows 16i+1 to 16i+16 and row 0 is
// mortar.
Canvas floor_picture(const assets::Palette& p) {
  Canvas c(288, 288);
  Ramp r = ramp(p, "floor");
  for (auto& px : c.px) px = r.edge;
  for (int gy = 0; gy < 18; ++gy)
    for (int gx = 0; gx < 18; ++gx) {
      unsigned seed = hash3(gx, gy, 0xF100Eu);
      int x0 = gx * 16, y0 = gy * 16 + 1;
      int h = gy == 17 ? 15 : 15;
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + 15; ++x) {
          double v =
              0.62 + 0.22 * (value_noise(x, y, 5, seed) - 0.5) + 0.18 * (noise01(x, y, seed) - 0.5);
          // A pale lit lip at the top and left, a shadowed one at the bottom and right.
          if (y == y0 || x == x0) v += 0.35;
          if (y == y0 + h - 1 || x == x0 + 14) v -= 0.4;
          // The centre of the arena is better lit than its rim.
          double cx = (x - 144) / 144.0, cy = (y - 144) / 144.0;
          v -= 0.22 * (cx * cx + cy * cy);
          c.set(x, y, shade(r, v));
        }
      // Some flags are cracked, a few chipped at a corner.
      if (seed % 7 == 0)
        crack(c, x0 + 2 + static_cast<int>(seed % 10), y0 + 1, 12, r.deep, seed, x0 + 1, y0 + 1,
              x0 + 14, y0 + 14);
      if (seed % 11 == 3) {
        c.set(x0 + 13, y0 + 13, r.edge);
        c.set(x0 + 12, y0 + 13, r.deep);
        c.set(x0 + 13, y0 + 12, r.deep);
      }
    }
  return c;
}

// ---- the four walls around the arena.
void wall_bricks(Canvas& c, int x0, int y0, int w, int h, int bw, int bh, const Ramp& r,
                 unsigned seed) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) c.set(x, y, r.edge);
  for (int row = 0; row * bh < h; ++row) {
    int shift = (row % 2) ? bw / 2 : 0;
    for (int bx = -bw; bx < w + bw; bx += bw) {
      int sx = x0 + bx + shift, sy = y0 + row * bh;
      int ex = std::min(sx + bw - 1, x0 + w), ey = std::min(sy + bh - 1, y0 + h);
      sx = std::max(sx, x0);
      if (ex - sx < 2) continue;
      Canvas tmp(ex - sx, ey - sy);
      stone_block(tmp, 0, 0, tmp.w, tmp.h, r, hash3(sx, sy, seed), 0);
      for (int y = 0; y < tmp.h; ++y)
        for (int x = 0; x < tmp.w; ++x) c.set(sx + x, sy + y, tmp.get(x, y));
    }
  }
}

// The top face of a wall seen from above: coping slabs, one per board cell.
void coping(Canvas& c, int x0, int y0, int w, int h, bool horizontal, const Ramp& r,
            unsigned seed) {
  int n = (horizontal ? w : h) / 16;
  for (int i = 0; i < n; ++i) {
    int sx = horizontal ? x0 + i * 16 : x0, sy = horizontal ? y0 : y0 + i * 16;
    int bw = horizontal ? 16 : w, bh = horizontal ? h : 16;
    for (int y = sy; y < sy + bh; ++y)
      for (int x = sx; x < sx + bw; ++x) c.set(x, y, r.edge);
    stone_block(c, sx, sy, bw - (horizontal ? 1 : 0), bh - (horizontal ? 0 : 1), r,
                hash3(i, 77, seed), 0);
  }
}

Canvas gate_wall(const std::string& side, const assets::Palette& p) {
  Ramp r = ramp(p, "wall");
  Ramp top = r;
  top.light = colour(p, "stone-light");
  top.base = colour(p, "wall-light");
  top.dark = colour(p, "wall");
  top.deep = colour(p, "wall-dark");
  Rgba shadow = colour(p, "outline");
  if (side == "top") {
    // Along the bottom edge of the arena: the coping (rows 0-7, over the floor's last rows),
    // then the wall's front face, facing the player.
    Canvas c(288, 24);
    coping(c, 0, 0, 288, 8, true, top, 0x70Fu);
    wall_bricks(c, 0, 8, 288, 15, 16, 5, r, 0x70F1u);
    for (int x = 0; x < 288; ++x) {
      c.set(x, 8, r.deep);
      c.set(x, 23, shadow);
    }
    return c;
  }
  if (side == "bottom") {
    // Along the top edge: only rows 8-23 show on the screen; the face of the far wall in
    // courses, its foot in shadow on the floor.
    Canvas c(288, 24);
    coping(c, 0, 0, 288, 8, true, top, 0xB07u);
    wall_bricks(c, 0, 8, 288, 14, 16, 5, r, 0xB071u);
    for (int x = 0; x < 288; ++x) {
      c.set(x, 22, r.edge);
      c.set(x, 23, with_alpha(shadow, 255));
      c.set(x, 8, top.light);
    }
    return c;
  }
  // Left and right: seen from above; the inner face is a narrow strip toward the floor, lit on
  // the right wall (it faces the light) and shaded on the left one.
  Canvas c(18, 288);
  bool left = side == "left";
  int face_x = left ? 14 : 0, top_x = left ? 0 : 4;
  coping(c, top_x, 0, 14, 288, false, top, left ? 0x1EF7u : 0x816Du);
  Ramp face = r;
  if (!left) {
    face.base = colour(p, "wall-light");
    face.dark = colour(p, "wall");
  } else {
    face.light = colour(p, "wall");
    face.base = colour(p, "wall-dark");
    face.dark = colour(p, "wall-deep");
  }
  wall_bricks(c, face_x, 0, 4, 288, 4, 16, face, left ? 0x1EF8u : 0x816Eu);
  for (int y = 0; y < 288; ++y) c.set(left ? 17 : 0, y, shadow);
  return c;
}

// ---- a 128 x 128 ball as an alpha mask: the leather solid, the seams and patches half clear.
Canvas soccer_mask() {
  Canvas c(128, 128);
  auto pentagon_cover = [](double x, double y, double cx, double cy, double rad, double rot) {
    double dx = x - cx, dy = y - cy;
    for (int k = 0; k < 5; ++k) {
      double a = rot + 2 * kPi * k / 5;
      if (dx * std::cos(a) + dy * std::sin(a) > rad * std::cos(kPi / 5)) return false;
    }
    return true;
  };
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double d = std::hypot(px - 64, py - 64);
      if (d > 61) continue;
      int a = d > 59 ? 255 : 235;
      bool patch = pentagon_cover(px, py, 64, 64, 17, -kPi / 2);
      for (int k = 0; k < 5 && !patch; ++k) {
        double ang = -kPi / 2 + kPi / 5 + 2 * kPi * k / 5;
        patch =
            pentagon_cover(px, py, 64 + 48 * std::cos(ang), 64 + 48 * std::sin(ang), 15, ang + kPi);
      }
      if (patch) a = 70;
      // Light from the top-left: the lit side of the ball reads a little more solid.
      if (!patch && (px - 64) + (py - 64) > 60) a = 200;
      c.set(x, y, Rgba{255, 255, 255, static_cast<std::uint8_t>(a)});
    }
  return c;
}

}  // namespace

Rgba colour(const assets::Palette& palette, const std::string& name) {
  auto it = palette.find(name);
  if (it == palette.end()) throw std::runtime_error("colour " + name + " is not in the palette");
  return rgba_of(it->second);
}

Ramp ramp(const assets::Palette& p, const std::string& family) {
  Rgba edge = colour(p, family == "floor"   ? "floor-mortar"
                        : family == "paper" ? "paper-deep"
                                            : "outline");
  return {colour(p, family + "-light"), colour(p, family), colour(p, family + "-dark"),
          colour(p, family == "paper" ? "paper-deep" : family + "-deep"), edge};
}

void stone_block(Canvas& c, int x, int y, int w, int h, const Ramp& r, unsigned seed, int corner) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      bool cut = (i < corner || i >= w - corner) && (j < corner || j >= h - corner);
      if (cut) continue;
      double v = 0.64 + 0.2 * (value_noise(x + i, y + j, 4, seed) - 0.5) +
                 0.16 * (noise01(x + i, y + j, seed) - 0.5);
      if (j == 0 || i == 0)
        v += 0.35;
      else if (j == 1 || i == 1)
        v += 0.08;
      if (j == h - 1 || i == w - 1)
        v -= 0.45;
      else if (j == h - 2 || i == w - 2)
        v -= 0.12;
      c.set(x + i, y + j, shade(r, v));
    }
}

void paper_sheet(Canvas& c, int x, int y, int w, int h, const assets::Palette& p, unsigned seed) {
  Rgba light = colour(p, "paper-light"), base = colour(p, "paper"), dark = colour(p, "paper-dark"),
       deep = colour(p, "paper-deep");
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int px = x + i, py = y + j;
      double edge = std::min({i, j, w - 1 - i, h - 1 - j}) / 14.0;
      double v =
          0.58 + 0.25 * (value_noise(px, py, 40, seed) - 0.5) + 0.1 * (noise01(px, py, seed) - 0.5);
      v -= std::max(0.0, 1.0 - edge) * 0.5;
      // Foxing: a few brown spots.
      if (value_noise(px, py, 9, seed + 3) > 0.87) v -= 0.2;
      Rgba col = v > 0.72 ? light : v > 0.38 ? base : v > 0.12 ? dark : deep;
      if (i == 0 || j == 0 || i == w - 1 || j == h - 1) col = deep;
      c.set(px, py, col);
    }
}

std::optional<Canvas> procedural_picture(const std::string& name, int w, int h,
                                         const assets::Palette& p) {
  int frame = 0;
  std::optional<Canvas> out;
  if (name_frame(name, "gray-highlight-", frame))
    out = pulse_frame(colour(p, "pulse-gray"), frame);
  else if (name_frame(name, "red-highlight-", frame))
    out = pulse_frame(colour(p, "eye-red"), frame);
  else if (name_frame(name, "blue-highlight-", frame))
    out = pulse_frame(colour(p, "magic"), frame);
  else if (name_frame(name, "highlight-", frame))
    out = pulse_frame(colour(p, "gold-light"), frame);
  else if (name_frame(name, "circle-", frame))
    out = circle_frame(p, frame);
  else if (name.size() == 7 && name.compare(0, 5, "wall-") == 0 &&
           std::isdigit(static_cast<unsigned char>(name[5])) &&
           std::isdigit(static_cast<unsigned char>(name[6])))
    out = wall_picture((name[5] - '0') * 10 + (name[6] - '0'), p);
  else if (name == "floor")
    out = floor_picture(p);
  else if (name == "gates-top-monolithic")
    out = gate_wall("top", p);
  else if (name == "gates-bottom-monolithic")
    out = gate_wall("bottom", p);
  else if (name == "gates-left-monolithic")
    out = gate_wall("left", p);
  else if (name == "gates-right-monolithic")
    out = gate_wall("right", p);
  else if (name == "soccer")
    out = soccer_mask();
  else if (name == "empty-screen" || name == "test-image")
    out = Canvas(w, h);
  if (out && (out->w != w || out->h != h))
    throw std::runtime_error("the recipe of " + name + " makes " + std::to_string(out->w) + "x" +
                             std::to_string(out->h) + ", not " + std::to_string(w) + "x" +
                             std::to_string(h));
  return out;
}

}  // namespace assetgen

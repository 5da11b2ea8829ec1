#include "window_shot.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/gl_context.h"

namespace game_testing {

WindowShot grab_window(_XDisplay* display, unsigned long window) {
  WindowShot shot;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return shot;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.width = a.width;
  shot.height = a.height;
  shot.rgb.reserve(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 3);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      shot.rgb.push_back(static_cast<std::uint8_t>((p & image->red_mask) >> 16));
      shot.rgb.push_back(static_cast<std::uint8_t>((p & image->green_mask) >> 8));
      shot.rgb.push_back(static_cast<std::uint8_t>(p & image->blue_mask));
    }
  XDestroyImage(image);
  return shot;
}

double WindowShot::bright_share(int y0, int y1, int level) const {
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, y0, height);
  if (y1 == y0) return 0.0;
  std::size_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) * 3;
      if (rgb[i] > level && rgb[i + 1] > level && rgb[i + 2] > level) ++n;
    }
  return static_cast<double>(n) / (static_cast<double>(y1 - y0) * width);
}

double WindowShot::lit_share(int y0, int y1) const {
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, y0, height);
  if (y1 == y0) return 0.0;
  std::size_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) * 3;
      if (rgb[i] > 8 || rgb[i + 1] > 8 || rgb[i + 2] > 8) ++n;
    }
  return static_cast<double>(n) / (static_cast<double>(y1 - y0) * width);
}

bool write_png(const WindowShot& shot, const std::string& path) {
  if (!shot.ok()) return false;
  // The writer takes rows from the bottom.
  std::vector<std::uint8_t> bottom_up;
  bottom_up.reserve(shot.rgb.size());
  const std::size_t row = static_cast<std::size_t>(shot.width) * 3;
  for (int y = shot.height - 1; y >= 0; --y) {
    const auto* start = shot.rgb.data() + static_cast<std::size_t>(y) * row;
    bottom_up.insert(bottom_up.end(), start, start + row);
  }
  return testing_support::write_png_bottom_up(path, bottom_up, shot.width, shot.height);
}

}  // namespace game_testing

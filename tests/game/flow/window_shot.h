#pragma once
// Reading back a window of an X server (for the play-through of the real program): its
// pixels as RGB rows from the top, and writing them as a PNG.  Xlib stays out of this header.
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace game_testing {

struct WindowShot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, 3 bytes a pixel
  bool ok() const { return width > 0 && height > 0; }
  // The share of pixels in rows [y0, y1) (from the top) brighter than level in every channel.
  double bright_share(int y0, int y1, int level = 200) const;
  // The share of pixels in rows [y0, y1) that are not black.
  double lit_share(int y0, int y1) const;
};

WindowShot grab_window(_XDisplay* display, unsigned long window);
bool write_png(const WindowShot& shot, const std::string& path);

}  // namespace game_testing

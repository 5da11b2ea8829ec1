#pragma once
// A GLX context for pixel tests: opens the display named by $DISPLAY and makes a context
// current on an off-screen pbuffer of the given size, then does what the host does before
// each redraw (viewport, orthographic projection over the area, modelview identity).
// Main thread only.  When there is no display or no GLX, ok() is false and reason() says
// why; tests then skip with GL_CONTEXT_OR_SKIP.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class GlContext {
 public:
  GlContext(int width, int height);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool ok() const { return ok_; }
  const std::string& reason() const { return reason_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The host's set-up of a redraw: projection over the whole area, modelview identity,
  // clear to opaque black.
  void host_frame_setup();
  void finish();
  // OpenGL's error state (reading it also resets it).
  unsigned gl_error();
  // The renderer string, e.g. "llvmpipe (LLVM ...)".
  std::string renderer();

 private:
  struct Impl;
  Impl* impl_ = nullptr;
  bool ok_ = false;
  std::string reason_;
  int width_;
  int height_;
};

// Writes w x h RGB pixels, bottom row first (as read back from OpenGL), to a PNG file.
bool write_png_bottom_up(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h);

}  // namespace testing_support

#define GL_CONTEXT_OR_SKIP(ctx) \
  if (!(ctx).ok()) GTEST_SKIP() << "no GL display: " << (ctx).reason()

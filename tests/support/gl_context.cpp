/*
 * Makes an off-screen OpenGL context current for pixel tests and saves pixels as PNG. The
 * constructor goes from the shared display through a frame-buffer configuration to a pbuffer and a
 * context; a step that fails leaves its text in reason_ and ok_ false, and the GL methods then
 * return without touching OpenGL. What was made before the failure stays in impl_ for the
 * destructor.
 */
#include "support/gl_context.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace testing_support {

struct GlContext::Impl {
  Display* display = nullptr;
  GLXPbuffer pbuffer = 0;
  GLXContext context = nullptr;
};

namespace {

// One connection for the whole test process, never closed: closing it unloads Mesa's
// driver, and opening one per test soon runs into connection trouble under Xvfb.
Display* shared_display(std::string& reason) {
  static Display* display = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    // Set before the attempt, so a failure is remembered too and later contexts get the same
    // reason without trying again.
    tried = true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
      failure = "DISPLAY is not set";
    } else if (!(display = XOpenDisplay(name))) {
      failure = std::string("cannot open display ") + name;
    } else {
      int error_base = 0, event_base = 0;
      if (!glXQueryExtension(display, &error_base, &event_base)) {
        failure = "the display has no GLX";
        display = nullptr;
      }
    }
  }
  reason = failure;
  return display;
}

}  // namespace

GlContext::GlContext(int width, int height) : width_(width), height_(height) {
  Display* display = shared_display(reason_);
  // impl_ stays null here, which tells the destructor that there is nothing to release.
  if (!display) return;
  impl_ = new Impl;
  impl_->display = display;
  // Double-buffered, so drawing stays in the back buffer in client memory and read-back
  // never goes through the X server.
  const int attributes[] = {GLX_DRAWABLE_TYPE,
                            GLX_PBUFFER_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_DOUBLEBUFFER,
                            True,
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (!configs || count == 0) {
    reason_ = "no GLX frame-buffer configuration with a pbuffer";
    if (configs) XFree(configs);
    return;
  }
  const int pbuffer_attributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
  impl_->pbuffer = glXCreatePbuffer(display, configs[0], pbuffer_attributes);
  impl_->context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
  // Both the pbuffer and the context are made from configs[0], so the list is freed only after
  // them.
  XFree(configs);
  if (!impl_->pbuffer || !impl_->context ||
      !glXMakeContextCurrent(display, impl_->pbuffer, impl_->pbuffer, impl_->context)) {
    reason_ = "cannot make a GLX context current";
    return;
  }
  // Must come first, because host_frame_setup() returns at once while ok_ is false.
  ok_ = true;
  host_frame_setup();
}

GlContext::~GlContext() {
  if (!impl_) return;
  // The context is released from the thread first; GLX would otherwise put off its destruction
  // until it is no longer current.
  glXMakeContextCurrent(impl_->display, None, None, nullptr);
  if (impl_->context) glXDestroyContext(impl_->display, impl_->context);
  if (impl_->pbuffer) glXDestroyPbuffer(impl_->display, impl_->pbuffer);
  delete impl_;
}

void GlContext::host_frame_setup() {
  if (!ok_) return;
  glViewport(0, 0, width_, height_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel, with the origin at the bottom left.
  glOrtho(0, width_, 0, height_, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GlContext::finish() {
  if (ok_) glFinish();
}

unsigned GlContext::gl_error() {
  return ok_ ? glGetError() : 0;
}

std::string GlContext::renderer() {
  if (!ok_) return "";
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return s ? s : "";
}

bool write_png_bottom_up(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
  // The buffer must be exactly w * h * 3 bytes, with no row padding: 5 x 2 pixels need 30.
  if (w <= 0 || h <= 0 || rgb.size() != static_cast<size_t>(w) * h * 3) return false;
  // PNG stores the top row first, so the rows are flipped while writing.
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

}  // namespace testing_support

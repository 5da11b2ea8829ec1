#pragma once
// A fresh GL core drawing into the recording backend, with the application size known.
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "glcore/glcore.h"
#include "support/log_capture.h"
#include "support/recording_gl.h"

namespace glcore_testing {

class FakeGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glcore::set_gl_backend(&gl);
    glcore::glcore_startup();
    core::app_width = 320.0;
    core::app_height = 480.0;
  }
  void TearDown() override {
    glcore::set_gl_backend(nullptr);
    glcore::glcore_startup();
    core::app_width.reset();
    core::app_height.reset();
  }
  // A w x h RGBA texture of solid bytes.
  static glcore::TextureIndex rgba_texture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 200);
    return glcore::glCoreTextureCreate(w, h, px);
  }

  glcore::RecordingGl gl;
  testing_support::LogCapture log;
};

}  // namespace glcore_testing

#pragma once
// The toolkit started once per process on the recording GL backend (GL core, compiled-in
// assets, toolkit), and a fixture that gives each test fresh module state, a 320 x 480
// application and a cleared recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/app_state.h"
#include "glcore/glcore.h"
#include "gui/render.h"
#include "gui/startup.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "support/log_capture.h"
#include "support/recording_gl.h"

namespace gui_testing {

inline glcore::RecordingGl& recorder() {
  static auto* gl = new glcore::RecordingGl();
  return *gl;
}

inline void start_once() {
  static bool started = false;
  glcore::set_gl_backend(&recorder());
  if (started) return;
  started = true;
  glcore::glcore_startup();
  assets::assets_init();
  gui::glgui_startup();
}

struct Box {
  double x1, y1, x2, y2;
};

// The screen rectangle a recorded draw covers.
inline Box bounds(const glcore::RecordedDraw& d) {
  Box b{1e9, 1e9, -1e9, -1e9};
  for (const auto& v : d.vertices) {
    b.x1 = std::min(b.x1, v.x);
    b.y1 = std::min(b.y1, v.y);
    b.x2 = std::max(b.x2, v.x);
    b.y2 = std::max(b.y2, v.y);
  }
  return b;
}

#define EXPECT_BOX(b, ex1, ey1, ex2, ey2) \
  do {                                    \
    EXPECT_NEAR((b).x1, (ex1), 1e-4);     \
    EXPECT_NEAR((b).y1, (ey1), 1e-4);     \
    EXPECT_NEAR((b).x2, (ex2), 1e-4);     \
    EXPECT_NEAR((b).y2, (ey2), 1e-4);     \
  } while (0)

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_once();
    core::app_width = 320.0;
    core::app_height = 480.0;
    gui::glgui_state_init();
    glcore::glCore_registerhook(nullptr);
    glcore::glCore_needsinit = true;
    glcore::glcore_cliplist.clear();
    glcore::glCoreColor(core::White);
    gl.clear();
  }
  void TearDown() override {
    core::app_width.reset();
    core::app_height.reset();
    glcore::glCore_registerhook(nullptr);
    gui::glgui_state_init();
  }

  // A widget whose input handle records "name type x y" into log_ and answers consume.
  gui::TablePtr recording_widget(gui::Gui& g, const std::string& name, bool consume = true) {
    return gui::glgui_widget_add(
        g, {{gui::prop::input_handle,
             gui::input_handle([this, name, consume](gui::Gui&, gui::Widget&, int type, double x,
                                                     double y) {
               events.push_back(name + " " + std::to_string(type) + " " + num(x) + " " + num(y));
               return consume;
             })},
            {gui::prop::draw_handle,
             gui::draw_handle([this, name](gui::Gui&, gui::Widget&) { drawn.push_back(name); })}});
  }
  static std::string num(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }

  glcore::RecordingGl& gl = recorder();
  testing_support::LogCapture log;
  std::vector<std::string> events;
  std::vector<std::string> drawn;
};

}  // namespace gui_testing

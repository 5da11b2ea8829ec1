// A small application on the real host for the toolkit's tests: a 320 x 480 window whose gui
// holds a red box "A" at gui (20, 20, 100, 60) and a labelled blue box "B" at (150, 20, 100,
// 60).  It writes "READY" after its first frame, "PRESS name x y" when a widget takes a press
// (gui coordinates) and "SHOT path" once it saved a screenshot.  Options:
//   --landscape   GUI_LANDSCAPE instead of GUI_PORTRAIT
//   --shot PATH   after the third frame, save the frame buffer as a PNG file
#include <unistd.h>

#include <memory>
#include <string>

#include "assets/assets.h"
#include "core/events.h"
#include "core/system_info.h"
#include "glcore/glcore.h"
#include "gui/primitives.h"
#include "gui/render.h"
#include "gui/startup.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "host/eventloop.h"
#include "host/x11_host.h"
#include "support/gl_context.h"

namespace {

bool landscape = false;
std::string shot_path;
gui::TablePtr the_gui;
int frames = 0;

void say(const std::string& line) {
  std::string text = line + "\n";
  ssize_t unused = write(1, text.data(), text.size());
  (void)unused;
}

gui::TablePtr add_box(const std::string& name, double x, double y, double w, double h,
                      core::PackedColor colour, const std::string& label) {
  return gui::glgui_widget_add(
      *the_gui, {{gui::prop::draw_handle, gui::draw_handle([=](gui::Gui&, gui::Widget&) {
                    gui::glgui_draw_box(x, y, w, h, colour);
                    if (!label.empty())
                      gui::glgui_draw_text_center(x, y, w, h, label, assets::ascii_16_fnt,
                                                  core::White);
                  })},
                 {gui::prop::input_handle,
                  gui::input_handle([=](gui::Gui&, gui::Widget&, int type, double px, double py) {
                    const bool inside = x < px && px < x + w && y < py && py < y + h;
                    if (inside && type == core::EVENT_BUTTON1DOWN)
                      say("PRESS " + name + " " + std::to_string(static_cast<int>(px)) + " " +
                          std::to_string(static_cast<int>(py)));
                    return inside;
                  })}});
}

void probe_init(int, int) {
  host::make_window(320, 480);
  gui::glgui_orientation_set(landscape ? core::GUI_LANDSCAPE : core::GUI_PORTRAIT);
  the_gui = gui::make_glgui();
  add_box("A", 20, 20, 100, 60, core::Red, "");
  add_box("B", 150, 20, 100, 60, core::Blue, "Label");
}

void probe_event(int t, int x, int y) {
  if (!the_gui) return;
  gui::glgui_event(*the_gui, t, x, y);
  if (t != core::EVENT_REDRAW) return;
  ++frames;
  if (frames == 1) say("READY");
  if (frames == 3 && !shot_path.empty()) {
    const auto rgb = glcore::glCoreReadPixels(0, 0, 320, 480);
    if (testing_support::write_png_bottom_up(shot_path, rgb, 320, 480)) say("SHOT " + shot_path);
  }
}

void probe_terminate() {}

void probe_startup() {
  for (int i = 1; i < core::system_cmdargc(); ++i) {
    const std::string a = *core::system_cmdargv(i);
    if (a == "--landscape") landscape = true;
    if (a == "--shot") shot_path = core::system_cmdargv(++i).value_or("");
  }
  glcore::glcore_startup();
  assets::assets_init();
  gui::glgui_startup();
  host::main(probe_init, probe_event, probe_terminate);
}

}  // namespace

int main(int argc, char** argv) {
  return host::host_main(argc, argv, probe_startup);
}

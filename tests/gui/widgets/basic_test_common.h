#pragma once
// What the tests of the basic widgets (buttons, boxes, pictures, labels) share on top of the
// toolkit fixture: a callback that records its calls and the name of a texture.
#include "../fixture.h"
#include "gui/values.h"

namespace gui_testing {

class BasicWidgetTest : public GuiTest {
 protected:
  // A callback that records "type x y" into events.
  core::Value recorder() {
    return gui::input_handle([this](gui::Gui&, gui::Widget&, int type, double x, double y) {
      events.push_back(std::to_string(type) + " " + num(x) + " " + num(y));
      return true;
    });
  }
  // The built-in picture name a texture was registered under.
  std::uint32_t name_of(glcore::TextureIndex t) { return glcore::glcore_texture_entry(t)->name; }
};

}  // namespace gui_testing

#pragma once
// Helpers shared by the list, drop-down, chat, slider and chart widget tests: a gui made per
// test, a call of a widget's draw handle, lists of numbers, and row drawers that log what they
// draw.
#include <initializer_list>
#include <string>
#include <vector>

#include "../fixture.h"
#include "gui/values.h"
#include "gui/widgets/list.h"

namespace gui_testing {

inline core::Value nums(std::initializer_list<double> xs) {
  std::vector<core::Value> v;
  for (double x : xs) v.emplace_back(x);
  return core::Value::list(std::move(v));
}

class WidgetTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    g = gui::make_glgui();
  }
  void draw(gui::Widget& w) { gui::call_draw(w.get(gui::prop::draw_handle), *g, w); }

  // count row drawers; row i logs "i x y w h" into drawn, with " *" when selected.
  core::Value rows(int count) {
    std::vector<core::Value> v;
    for (int i = 0; i < count; ++i) {
      v.push_back(gui::row_drawer(
          [this, i](gui::Gui&, gui::Widget&, double x, double y, double w, double h, bool sel) {
            drawn.push_back(std::to_string(i) + " " + num(x) + " " + num(y) + " " + num(w) + " " +
                            num(h) + (sel ? " *" : ""));
          }));
    }
    return core::Value::list(v);
  }

  gui::TablePtr g;
};

}  // namespace gui_testing

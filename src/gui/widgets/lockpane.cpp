/*
 * Assembles the PIN screen from boxes, a keypad, a label and possibly an image, all in one new
 * gui. When the PIN is complete, the label's callback runs the application's check, recolours and
 * empties the field and clears the keypad's highlight. lockpane_startup must run before a pane is
 * made, since lockpane_keypad is empty until then.
 */
#include "gui/widgets/lockpane.h"

#include "core/color_mix.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/box.h"
#include "gui/widgets/image.h"
#include "gui/widgets/label.h"

namespace gui {

KeypadLayout lockpane_keypad;

namespace prop {
Prop LockPane_keypadw() {
  static const Prop p("LockPane_keypadw");
  return p;
}
}  // namespace prop

void lockpane_startup() {
  auto digits = [](std::string_view s) {
    KeypadRow row;
    for (char c : s) row.push_back(keypad_key(c));
    return row;
  };
  lockpane_keypad = {{digits("123"),
                      digits("456"),
                      digits("789"),
                      {keypad_key(keypad_char(delchar), glgui_keypad_delete_img), keypad_key('0'),
                       keypad_key(keypad_char(' '), std::string(" "))}}};
}

core::Value lockpane_callback(core::Value check) {
  return input_handle([check](Gui& gui, Widget& field, int type, double x, double y) {
    // The check runs before the label is cleared, so it can still read the PIN from the field.
    bool res = is_procedure(check) && call_input(check, gui, field, type, x, y).value_or(false);
    TablePtr keypad = as_table(glgui_get(gui, prop::LockPane_keypadw()));
    glgui_widget_set(gui, field, prop::bgcolor,
                     color_value(res ? lockpane_focuscolor : core::color_shade(core::Red, 0.7)));
    glgui_widget_set(gui, field, prop::label(), false);
    if (keypad) glgui_widget_set(gui, *keypad, prop::highlight(), false);
    return res;
  });
}

// The keypad takes the lowest 160 units and the splash area the rest: 320 of an h of 480. The
// field lies over the splash from 168 to 200, so h should be at least 200.
TablePtr make_glgui_lockpane(double x0, double y0, double w, double h, const LockpaneSplash& splash,
                             const FontTable& fnt, core::Value check) {
  TablePtr g = make_glgui(x0, y0);
  glgui_box(*g, 0, 0, w, h, core::color_shade(core::White, 0.2));
  TablePtr keypad = glgui_keypad(*g, 0, 0, w, 160, fnt, lockpane_keypad);
  TablePtr area =
      std::holds_alternative<ImageDescriptor>(splash)
          ? glgui_image(*g, 0, 160, w, h - 160, std::get<ImageDescriptor>(splash), core::White)
          : glgui_box(*g, 0, 160, w, h - 160, core::Black);
  TablePtr field =
      glgui_label(*g, 8, 168, w - 16, 32, "", fnt, core::White, color_value(lockpane_focuscolor));
  // The callback is handed the gui and the field but no keypad, so it finds the keypad through
  // this property.
  glgui_set(*g, prop::LockPane_keypadw(), table_value(keypad));
  if (const DrawHandle* draw = std::get_if<DrawHandle>(&splash)) {
    // The black box made above keeps its rectangle and gets the application's drawing in place of
    // its own.
    glgui_widget_set(*g, *area, prop::draw_handle, draw_handle(*draw));
    glgui_widget_set(*g, *area, prop::input_handle, false);
  }
  glgui_widget_set(*g, *field, prop::focus, true);
  glgui_widget_set(*g, *field, prop::password(), 4);
  glgui_widget_set(*g, *field, prop::callback, lockpane_callback(std::move(check)));
  glgui_widget_set(*g, *field, prop::align, GUI_ALIGNCENTER);
  glgui_widget_set(*g, *keypad, prop::floatinghighlight(), false);
  glgui_widget_set(*g, *keypad, prop::rounded, false);
  glgui_widget_set(*g, *keypad, prop::bgcolor, false);
  glgui_widget_set(*g, *keypad, prop::btcolor(), color_value(core::color_shade(core::White, 0.15)));
  return g;
}

}  // namespace gui

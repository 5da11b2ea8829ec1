#pragma once
// The on-screen keypad: draws a layout of keys and turns taps into the key events a physical
// keyboard would produce (a press queues EVENT_KEYPRESS, the release EVENT_KEYRELEASE, both
// through glgui_event_push), so the focused input label edits its text from either.  It keeps
// its own shift, caps-lock and symbol-page state.  Main thread only; nothing is checked (the
// page in use must exist in the layout; a missing page draws and hits nothing).
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/color.h"
#include "gui/text.h"
#include "gui/widget.h"

namespace gui {

// Where the keypad queues its key events: the event loop's queue (host::event_push), set by
// the program at start-up.  Unset, the keypad queues nothing.
extern std::function<void(int type, int x, int y)> glgui_event_push;

enum class KeyCommand { Character, Shift, Toggle, None };

// What a key does: send a character code, switch a page, or nothing.
struct KeypadCommand {
  KeyCommand kind = KeyCommand::None;
  int code = 0;  // the character code, for KeyCommand::Character
  bool operator==(const KeypadCommand&) const = default;
};

using KeyLegend = std::variant<std::string, ImageDescriptor>;

struct KeypadKey {
  KeypadCommand command;
  KeyLegend legend;
  double width = 1.0;                      // in column units
  std::optional<core::PackedColor> color;  // the face; the keypad's btcolor when absent
};
using KeypadRow = std::vector<KeypadKey>;
using KeypadPage = std::vector<KeypadRow>;  // top row first
// Page 0 normal, 1 shifted, 2 symbols, 3 shifted symbols.
using KeypadLayout = std::vector<KeypadPage>;

// A character key: sends c, shows c, width 1.
KeypadKey keypad_key(char c);
KeypadKey keypad_key(KeypadCommand command, KeyLegend legend, double width = 1.0,
                     std::optional<core::PackedColor> color = std::nullopt);
inline KeypadCommand keypad_char(char c) {
  return {KeyCommand::Character, static_cast<unsigned char>(c)};
}

KeypadCommand keypad_keycmd(const KeypadKey& key);
const KeyLegend& keypad_keyimage(const KeypadKey& key);
double keypad_keywidth(const KeypadKey& key);
core::PackedColor keypad_keycolor(const KeypadKey& key, core::PackedColor btcolor);
double keypad_rowwidth(const KeypadRow& row);

// The built-in layouts, filled by keypad_startup (they hold built-in pictures).
extern KeypadLayout keypad_numeric, keypad_numfloat, keypad_numcolon, keypad_numdash,
    keypad_calculator, keypad_default, keypad_simplified, keypad_email;
void keypad_startup();

// Layouts travel in the widget's `keypad` property as values.
core::Value keypad_layout_value(const KeypadLayout& layout);
const KeypadLayout* as_keypad_layout(const core::Value& v);

namespace prop {
Prop fnt();
Prop toggle();
Prop shift();
Prop highlight();
Prop floatinghighlight();
Prop removehighlight();
Prop hideonreturn();
Prop shiftstarttime();
Prop persistcap();
Prop keypad();
Prop btcolor();
Prop fgcolor();
}  // namespace prop

// Without a layout, keypad_default.
TablePtr glgui_keypad(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                      const core::Value& h, const FontTable& fnt);
TablePtr glgui_keypad(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                      const core::Value& h, const FontTable& fnt, const KeypadLayout& layout);

void glgui_keypad_draw(Gui& gui, Widget& widget);
bool glgui_keypad_input(Gui& gui, Widget& widget, int type, double x, double y);

// highlight: the highlighted character code, if any.
void keypad_render(double x, double y, double w, double h, const KeypadPage& page,
                   const FontTable& fnt, std::optional<int> highlight, bool floatinghighlight,
                   bool rounded, core::PackedColor btcolor, core::PackedColor fgcolor,
                   bool persistcap);
double keypad_renderkey(double x, double y, double wchar, double h, const KeypadKey& key,
                        const FontTable& fnt, std::optional<int> highlight, bool floatinghighlight,
                        bool rounded, core::PackedColor btcolor, core::PackedColor fgcolor,
                        bool persistcap);
// The key under (px, py), or null.
const KeypadKey* keypad_lookup(double px, double py, double x, double y, double w, double h,
                               const KeypadPage& page);

}  // namespace gui

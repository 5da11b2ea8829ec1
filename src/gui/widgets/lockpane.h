#pragma once
// The lock pane: a ready-made PIN entry screen, a gui of its own holding a background box, a
// splash area, a four-character PIN field (an input label used as PIN field) and a numeric
// keypad.  When the fourth character is in, the application's check runs; the field turns
// dark red on a rejected PIN, back to its normal colour on an accepted one, and is emptied.
// Main thread only; nothing is checked.
#include <variant>

#include "gui/text.h"
#include "gui/widget.h"
#include "gui/widgets/keypad.h"

namespace gui {

// The pane's keypad: digits, delete, 0 and space (set by lockpane_startup).
extern KeypadLayout lockpane_keypad;
void lockpane_startup();

namespace prop {
Prop LockPane_keypadw();
}  // namespace prop

// The splash area: a picture, a drawing procedure (which then draws the area and lets taps
// through), or nothing for a plain black area.
using LockpaneSplash = std::variant<std::monostate, ImageDescriptor, DrawHandle>;

// check: called as (gui widget type x y), the PIN field as widget, when four characters are
// in; a true answer accepts the PIN.  An input handle or a core procedure; anything else
// rejects every PIN.
TablePtr make_glgui_lockpane(double x0, double y0, double w, double h, const LockpaneSplash& splash,
                             const FontTable& fnt, core::Value check);

// The PIN field's callback around check.
core::Value lockpane_callback(core::Value check);

}  // namespace gui
